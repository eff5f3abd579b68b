// Words for the spell checker and the editor control's word parser.
#include "platform/spell_word_parser.h"

#include "platform/entity_names.h"

namespace orv {

namespace {

bool isApostrophe(QChar c) { return c == u'\'' || c == u'\u2019'; }

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// The letter an entity at pos stands for ("&uuml;"), and the index after its ";".
bool entityLetterAt(QStringView text, int pos, QChar &letter, int &end)
{
    if (pos >= text.size() || text[pos] != u'&')
        return false;
    const int limit = std::min<int>(int(text.size()), pos + 10);
    for (int i = pos + 1; i < limit; ++i) {
        const QChar c = text[i];
        if (c == u';') {
            char16_t ch = 0;
            if (i > pos + 2 && text[pos + 1] == u'#') {
                // A numeric entity: decimal, or hexadecimal after "x".
                const bool hex = text[pos + 2] == u'x' || text[pos + 2] == u'X';
                bool ok = false;
                const uint value = text.mid(pos + (hex ? 3 : 2), i - pos - (hex ? 3 : 2)).toUInt(&ok, hex ? 16 : 10);
                ch = ok && value < 0xd800 ? char16_t(value) : 0;
            } else {
                ch = CharOfEntity(text.mid(pos, i - pos));
            }
            if (ch == 0 || !QChar(ch).isLetter())
                return false;
            letter = QChar(ch);
            end = i + 1;
            return true;
        }
        if (!(c.isLetterOrNumber() || c == u'#') || c.unicode() > 0x7f)
            return false;
    }
    return false;
}

// The index after an entity's ";" at pos ("&nbsp;", "&#160;"), 0 when none starts there.
int entityEnd(QStringView text, int pos)
{
    const int limit = std::min<int>(int(text.size()), pos + 10);
    for (int i = pos + 1; i < limit; ++i) {
        const QChar c = text[i];
        if (c == u';')
            return i > pos + 1 ? i + 1 : 0;
        if (c.unicode() > 0x7f || !(c.isLetterOrNumber() || c == u'#'))
            return 0;
    }
    return 0;
}

} // namespace

bool NextSpellWord(QStringView text, int &pos, bool &inTag, TSpellWord &word)
{
    const int n = int(text.size());
    int i = std::max(0, pos);
    while (i < n) {
        const QChar c = text[i];
        if (inTag) {
            if (c == u'>')
                inTag = false;
            ++i;
            continue;
        }
        if (c == u'<') {
            inTag = true;
            ++i;
            continue;
        }
        QChar letter;
        int after = 0;
        const bool entity = c == u'&' && entityLetterAt(text, i, letter, after);
        if (!entity && !isWordChar(c)) {
            // Another entity is no word, nor a part of one.
            const int skip = c == u'&' ? entityEnd(text, i) : 0;
            i = skip > 0 ? skip : i + 1;
            continue;
        }
        word = TSpellWord();
        word.Position = i;
        // The word is the written text unless an entity or a curly apostrophe
        // makes it differ; only then is it built character by character.
        bool built = false;
        const auto build = [&](int upTo) {
            if (!built) {
                word.Word = text.mid(i, upTo - i).toString();
                built = true;
            }
        };
        int j = i;
        while (j < n) {
            const QChar d = text[j];
            if (d == u'&' && entityLetterAt(text, j, letter, after)) {
                build(j);
                word.Word += letter;
                j = after;
            } else if (isWordChar(d)) {
                if (!d.isLetter() && !d.isMark())
                    word.Skip = true;
                if (built)
                    word.Word += d;
                ++j;
            } else if (d.isHighSurrogate() && j + 1 < n && text[j + 1].isLowSurrogate()) {
                // Letters beyond the first plane are letters too.
                const char32_t u = QChar::surrogateToUcs4(d, text[j + 1]);
                if (!QChar::isLetter(u))
                    break;
                if (built) {
                    word.Word += d;
                    word.Word += text[j + 1];
                }
                j += 2;
            } else if (isApostrophe(d) && j > i && j + 1 < n
                       && (text[j + 1].isLetter() || (text[j + 1] == u'&' && entityLetterAt(text, j + 1, letter, after)))) {
                if (d != u'\'') {
                    build(j);
                    word.Word += u'\'';
                } else if (built) {
                    word.Word += d;
                }
                ++j;
            } else {
                break;
            }
        }
        if (!built)
            word.Word = text.mid(i, j - i).toString();
        word.Length = j - i;
        pos = j;
        return true;
    }
    pos = n;
    return false;
}

TEditorSpellParser::TEditorSpellParser(TRowText rowText, TSend send)
    : FRowText(std::move(rowText)), FSend(std::move(send))
{
}

void TEditorSpellParser::SetRange(qint64 start, qint64 end)
{
    FRangeStart = start;
    FRangeEnd = end;
}

void TEditorSpellParser::Start()
{
    FRow = std::max(0, FStartRow);
    FLoadedRow = -1;
    FPos = 0;
    FStopped = false;
    FInTag = false;
    FWord = TSpellWord();
    FInTag = TagOpenAt(FRow);
}

bool TEditorSpellParser::TagOpenAt(int row)
{
    // The nearest "<" or ">" above the row decides; a long way up counts as none.
    QString text;
    for (int r = row - 1, looked = 0; r >= 0 && looked < 50; --r, ++looked) {
        if (!FRowText(r, text))
            break;
        const qsizetype open = text.lastIndexOf(u'<');
        const qsizetype close = text.lastIndexOf(u'>');
        if (open >= 0 || close >= 0)
            return open > close;
    }
    return false;
}

bool TEditorSpellParser::LoadRow()
{
    if (FLoadedRow == FRow)
        return true;
    if (!FRowText(FRow, FText))
        return false;
    FLoadedRow = FRow;
    FPos = 0;
    return true;
}

QString TEditorSpellParser::NextWord()
{
    while (!FStopped && LoadRow()) {
        if (NextSpellWord(FText, FPos, FInTag, FWord)) {
            FSend(SpellWordAtMessage, quintptr(FWord.Position + 1));
            if (FStopped)
                break;
            return FWord.Word;
        }
        const int next = ++FRow;
        FSend(SpellNextRowMessage, 0);
        // Rows the control passed over may have opened or closed a tag.
        if (FRow != next && !FStopped)
            FInTag = TagOpenAt(FRow);
    }
    FStopped = true;
    FWord = TSpellWord();
    return QString();
}

} // namespace orv
