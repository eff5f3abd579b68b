// Character groups, their shared store and the parser of character descriptions.
#include "editor/scheme/char_group.h"

#include "editor/scheme/scheme_stream.h"
#include "editor/scheme/scheme_strings.h"
#include "editor/text/syntax_editor_error.h"
#include "editor/text/escape_digits.h"
#include "platform/delphi_format.h"

void TSM_CharGroup::Clear()
{
    Chars.Clear();
    Negate = 0;
}

// IncludeRange cuts both ends to 0 to 255 and adds nothing when from lies above to, so
// ParseCharGroup checks the order itself.
void TSM_CharGroup::AddRange(int from, int to)
{
    Chars.IncludeRange(from, to);
}

std::unique_ptr<TSM_Base> TSM_CharGroup::NewInstance() const
{
    return std::make_unique<TSM_CharGroup>();
}

void TSM_CharGroup::SaveToStream(QIODevice &stream) const
{
    WriteSet(stream, Chars);
    // Chars already holds the characters of the ranges, so the count of ranges that LoadFromStream
    // expects here is 0.
    WriteI32(stream, 0);
    WriteU8(stream, Negate);
}

void TSM_CharGroup::LoadFromStream(QIODevice &stream)
{
    Chars = ReadSet(stream);
    qint32 ranges = ReadI32(stream);
    Negate = ReadU8(stream);
    // The pairs take 4 bytes each, so a count the stream cannot hold fails here, before the loop.
    if (!StreamCanHold(stream, ranges, 4))
        throw EReadError(QString::fromUtf8(SStreamReadError));
    for (qint32 i = 0; i < ranges; ++i) {
        quint16 from = ReadU16(stream);
        quint16 to = ReadU16(stream);
        // The ends are stored as 16 bits and only the low byte counts: 0x0141 becomes 0x41.
        AddRange(from & 0xFF, to & 0xFF);
    }
}

std::unique_ptr<TSM_Base> TSM_CharGroupManager::NewInstance() const
{
    return std::make_unique<TSM_CharGroupManager>();
}

// Equal groups share one id, the group's index in the store. New groups go at the end, so ids
// given out earlier keep their meaning as the store grows.
int TSM_CharGroupManager::AddGroup(const TSM_CharGroup &group)
{
    for (size_t i = 0; i < FGroups.size(); ++i)
        if (FGroups[i]->Equals(group))
            return int(i);
    auto copy = std::make_unique<TSM_CharGroup>();
    copy->Chars = group.Chars;
    copy->Negate = group.Negate;
    FGroups.push_back(std::move(copy));
    return int(FGroups.size() - 1);
}

const TSM_CharGroup &TSM_CharGroupManager::GetGroup(int id) const
{
    if (id < 0 || id >= Count())
        throw ESyntaxEditor(orv::Format(QString::fromUtf8(SInvalidSetId), {id}));
    return *FGroups[size_t(id)];
}

void TSM_CharGroupManager::SaveToStream(QIODevice &stream) const
{
    WriteI32(stream, Count());
    for (const auto &group : FGroups)
        group->SaveToStream(stream);
}

void TSM_CharGroupManager::LoadFromStream(QIODevice &stream)
{
    Clear();
    qint32 count = ReadI32(stream);
    // A group's stream form is at least 37 bytes.
    if (!StreamCanHold(stream, count, 37))
        throw EReadError(QString::fromUtf8(SStreamReadError));
    for (qint32 i = 0; i < count; ++i) {
        TSM_CharGroup group;
        group.LoadFromStream(stream);
        // Ids follow the order of arrival, with equal groups sharing one: A, A, B load as ids 0,
        // 0, 1.
        AddGroup(group);
    }
}

namespace {

// One character of a group description, with its escape resolved.
struct SpecChar {
    quint8 value = 0;
    // Set for any backslash form, so that ParseCharGroup can tell a literal \] from the one that
    // closes the group.
    bool escaped = false;
};

// Takes and returns positions counted from 1, while QString indexes from 0. It refers to the text
// without copying it, so the text must outlive the reader.
class SpecReader {
public:
    SpecReader(const QString &text, int position) : FText(text), FPos(position - 1) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    // The character at the position as written, 0 past the end.
    char16_t Peek() const { return AtEnd() ? char16_t(0) : FText[FPos].unicode(); }
    void Skip()
    {
        if (!AtEnd())
            ++FPos;
    }
    int Position() const { return FPos + 1; }

    // Past the end this gives character 0.
    SpecChar Read()
    {
        SpecChar result;
        if (AtEnd())
            return result;
        char16_t c = FText[FPos++].unicode();
        if (c != u'\\') {
            result.value = CharByte(c);
            return result;
        }
        result.escaped = true;
        char16_t e = Peek();
        Skip();
        switch (e) {
        case u't': case u'T': result.value = 9; return result;
        case u'b': case u'B': result.value = 8; return result;
        case u'r': case u'R': result.value = 10; return result;
        case u'n': case u'N': result.value = 13; return result;
        case u's': case u'S': result.value = 32; return result;
        case u'e': case u'E': result.value = 27; return result;
        case u'x': case u'X': case u'u': case u'U': {
            unsigned v = 0;
            // Takes every hex digit that follows and keeps the low 8 bits: \x41b reads as 0x1B,
            // not as 0x41 and a b.
            for (int d; !AtEnd() && (d = HexDigitValue(Peek())) >= 0; Skip())
                v = (v * 16 + unsigned(d)) & 0xFF;
            result.value = quint8(v);
            return result;
        }
        default:
            break;
        }
        if (IsOctalDigit(e)) {
            unsigned v = unsigned(e - u'0');
            // \101 goes 1, 8, 65, the letter A.
            for (; !AtEnd() && IsOctalDigit(Peek()); Skip())
                v = (v * 8 + unsigned(Peek() - u'0')) & 0xFF;
            result.value = quint8(v);
            return result;
        }
        result.value = CharByte(e);
        return result;
    }

private:
    const QString &FText;
    qsizetype FPos;
};

} // namespace

// Reads one character, one range or a bracketed group, and moves position, counted from 1, past
// what it took. From 1, [^a-c]x sets Negate, adds a to c and leaves position at 7, on the x. Chars
// keeps the characters as written; negation is only recorded.
void ParseCharGroup(const QString &text, int &position, TSM_CharGroup &group)
{
    group.Clear();
    SpecReader reader(text, qMax(position, 1));
    bool inBrackets = false;
    while (!reader.AtEnd()) {
        SpecChar c = reader.Read();
        if (c.value == '[') {
            if (!c.escaped) {
                inBrackets = true;
                if (reader.Peek() == u'^') {
                    group.Negate = 1;
                    reader.Skip();
                }
                continue;
            }
            if (!inBrackets)
                break;
            group.AddChar(c.value);
            continue;
        }
        if (c.value == ']') {
            if (inBrackets && !c.escaped)
                break;
            group.AddChar(c.value);
            if (!inBrackets)
                break;
            continue;
        }
        // Peek sees the raw text, so a\-z has no range: the backslash stands where the hyphen
        // would.
        if (reader.Peek() == u'-') {
            reader.Skip();
            SpecChar d = reader.Read();
            // Equal ends pass: a-a adds one character. On a throw position is unchanged, but group
            // has already been cleared.
            if (d.value < c.value)
                throw ESyntaxEditor(QString::fromUtf8(SRangeOrder));
            group.AddRange(c.value, d.value);
        } else {
            group.AddChar(c.value);
        }
        if (!inBrackets)
            break;
    }
    position = reader.Position();
}
