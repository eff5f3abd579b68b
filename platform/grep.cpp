// TGrep over the regular-expression library, and the class widening its patterns get.
#include "platform/grep.h"

#include "platform/regexp_library.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <optional>

namespace orv {

namespace {

// The library's errors become exceptions once it has returned to us.
void RegErrorProc(const QString &text)
{
    throw ERegErr(QStringLiteral("ERegErr: %1").arg(text));
}

void installErrorProc()
{
    static const bool installed = [] {
        registerregerrproc(RegErrorProc);
        return true;
    }();
    Q_UNUSED(installed);
}

int hexValue(QChar c)
{
    return c.unicode() < 0x80 ? int(QLatin1String("0123456789abcdef").indexOf(c.toLower())) : -1;
}

// Reads the members of bracket classes closely enough to tell which of them list
// U+00FF; anything it cannot place leaves the class as it is, for the library to judge.
class ClassScanner {
public:
    explicit ClassScanner(const QString &pattern) : p(pattern) {}

    QString widened()
    {
        QList<qsizetype> insertAt;
        qsizetype i = 0;
        while (i < p.size()) {
            const QChar c = p[i];
            if (c == u'\\') {
                if (at(i + 1) == u'Q') {
                    i = endOfQuote(i + 2);
                } else if (at(i + 1) == u'c') {
                    i += 3;
                } else {
                    i += 2;
                }
            } else if (c == u'(' && at(i + 1) == u'?' && at(i + 2) == u'#') {
                const qsizetype close = p.indexOf(u')', i + 3);
                i = close < 0 ? p.size() : close + 1;
            } else if (c == u'[') {
                const std::optional<qsizetype> place = scanClass(i);
                if (!place)
                    break; // unterminated: the library reports it
                if (*place >= 0)
                    insertAt.append(*place);
                i = closeOfLastClass + 1;
            } else {
                ++i;
            }
        }
        if (insertAt.isEmpty())
            return p;
        QString out = p;
        static const QString range = QStringLiteral("\\x{ff}-\\x{10ffff}");
        for (qsizetype k = insertAt.size() - 1; k >= 0; --k)
            out.insert(insertAt[k], range);
        return out;
    }

private:
    struct Member {
        bool isChar = false;  // a single character (else a class escape or a POSIX class)
        char32_t value = 0;
        bool rawHyphen = false; // an unescaped, unquoted "-"
    };

    QChar at(qsizetype i) const { return i < p.size() ? p[i] : QChar(); }

    // Index after the "\E" that ends a quote starting at i (or the end).
    qsizetype endOfQuote(qsizetype i) const
    {
        const qsizetype e = p.indexOf(QLatin1String("\\E"), i);
        return e < 0 ? p.size() : e + 2;
    }

    char32_t literalAt(qsizetype &i) const
    {
        const QChar c = p[i];
        if (c.isHighSurrogate() && i + 1 < p.size() && p[i + 1].isLowSurrogate()) {
            const char32_t v = QChar::surrogateToUcs4(c, p[i + 1]);
            i += 2;
            return v;
        }
        ++i;
        return c.unicode();
    }

    // One member at i (not the closing "]"); i moves past it. Inside a quote,
    // inQuote stays set until its "\E".
    std::optional<Member> member(qsizetype &i)
    {
        Member m;
        if (inQuote) {
            if (p[i] == u'\\' && at(i + 1) == u'E') {
                inQuote = false;
                i += 2;
                return std::nullopt; // nothing listed
            }
            m.isChar = true;
            m.value = literalAt(i);
            return m;
        }
        const QChar c = p[i];
        if (c == u'[' && (at(i + 1) == u':' || at(i + 1) == u'.' || at(i + 1) == u'=')) {
            const QString close = QString(at(i + 1)) + QLatin1Char(']');
            const qsizetype e = p.indexOf(close, i + 2);
            if (e >= 0) {
                i = e + 2;
                return m; // a POSIX class: no single character
            }
        }
        if (c != u'\\') {
            m.isChar = true;
            m.rawHyphen = c == u'-';
            m.value = literalAt(i);
            return m;
        }
        // An escape.
        const QChar e = at(i + 1);
        i += 2;
        switch (e.unicode()) {
        case 'Q':
            inQuote = true;
            return std::nullopt;
        case 'E':
            return std::nullopt;
        case 'd': case 'D': case 'w': case 'W': case 's': case 'S':
        case 'h': case 'H': case 'v': case 'V': case 'R': case 'X':
            return m;
        case 'p': case 'P':
            if (at(i) == u'{') {
                const qsizetype close = p.indexOf(u'}', i);
                i = close < 0 ? p.size() : close + 1;
            } else {
                ++i;
            }
            return m;
        case 'N':
            if (at(i) == u'{' && at(i + 1) == u'U' && at(i + 2) == u'+') {
                i += 3;
                return braced(i, 16, m);
            }
            return m;
        case 'x':
            if (at(i) == u'{') {
                ++i;
                return braced(i, 16, m);
            }
            m.isChar = true;
            for (int n = 0; n < 2 && hexValue(at(i)) >= 0; ++n, ++i)
                m.value = m.value * 16 + char32_t(hexValue(at(i)));
            return m;
        case 'o':
            if (at(i) == u'{') {
                ++i;
                return braced(i, 8, m);
            }
            m.isChar = true;
            m.value = 'o';
            return m;
        case 'c':
            m.isChar = true;
            m.value = char32_t(at(i).toUpper().unicode()) ^ 0x40;
            ++i;
            return m;
        case 'n': m.isChar = true; m.value = '\n'; return m;
        case 'r': m.isChar = true; m.value = '\r'; return m;
        case 't': m.isChar = true; m.value = '\t'; return m;
        case 'f': m.isChar = true; m.value = '\f'; return m;
        case 'e': m.isChar = true; m.value = 0x1B; return m;
        case 'a': m.isChar = true; m.value = 0x07; return m;
        case 'b': m.isChar = true; m.value = 0x08; return m;
        default:
            break;
        }
        m.isChar = true;
        if (e >= u'0' && e <= u'7') {
            m.value = e.unicode() - '0';
            for (int n = 0; n < 2 && at(i) >= u'0' && at(i) <= u'7'; ++n, ++i)
                m.value = m.value * 8 + (at(i).unicode() - '0');
            return m;
        }
        // Any other escaped character stands for itself.
        i -= 1;
        m.value = i < p.size() ? literalAt(i) : 0;
        return m;
    }

    // The value in braces from i up to "}"; i moves past the "}".
    Member braced(qsizetype &i, int base, Member m)
    {
        m.isChar = true;
        const qsizetype close = p.indexOf(u'}', i);
        for (qsizetype k = i; k < close; ++k) {
            const int d = hexValue(p[k]);
            if (d >= 0 && d < base && m.value <= 0x10FFFF)
                m.value = m.value * char32_t(base) + char32_t(d);
        }
        i = close < 0 ? p.size() : close + 1;
        return m;
    }

    // Scans the class opening at i. nullopt when it is not closed; else the place
    // to insert the upper range, or -1 when the class does not list U+00FF.
    // closeOfLastClass is set to its "]".
    std::optional<qsizetype> scanClass(qsizetype i)
    {
        inQuote = false;
        qsizetype j = i + 1;
        if (at(j) == u'^')
            ++j;
        bool first = true;
        bool holdsFF = false;
        qsizetype lastStart = -1;
        bool lastRawHyphen = false;
        while (j < p.size()) {
            if (!inQuote && p[j] == u']' && !first) {
                closeOfLastClass = j;
                if (!holdsFF)
                    return qsizetype(-1);
                // A "-" just before "]" is a character; a range put after it would join it.
                return lastRawHyphen ? lastStart : j;
            }
            const qsizetype start = j;
            std::optional<Member> m = member(j);
            if (!m)
                continue;
            first = false;
            lastStart = start;
            lastRawHyphen = m->rawHyphen;
            if (!m->isChar)
                continue;
            char32_t lo = m->value;
            char32_t hi = m->value;
            // A range: "-" and a character that is not the closing "]".
            if (!inQuote && at(j) == u'-' && j + 1 < p.size() && p[j + 1] != u']') {
                qsizetype k = j + 1;
                std::optional<Member> end = member(k);
                if (end && end->isChar) {
                    hi = end->value;
                    j = k;
                    lastRawHyphen = false;
                }
            }
            if (lo <= 0xFF && hi >= 0xFF)
                holdsFF = true;
        }
        return std::nullopt;
    }

    const QString &p;
    bool inQuote = false;
    qsizetype closeOfLastClass = 0;
};

const char16_t *units(const QString &s)
{
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// The text with each lone surrogate as U+FFFD: the library takes valid UTF-16 only.
QString validUtf16(const QString &text)
{
    const char16_t *units16 = units(text);
    const qsizetype n = text.size();
    // Blocks without any surrogate, nearly all of them, are passed over four
    // units at a time: a lane is a surrogate when its top five bits are 11011.
    constexpr qsizetype kBlock = 64;
    QString out = text;
    for (qsizetype block = 0; block < n; block += kBlock) {
        const qsizetype end = std::min(n, block + kBlock);
        bool any = false;
        qsizetype i = block;
        for (; i + 4 <= end; i += 4) {
            quint64 word;
            std::memcpy(&word, units16 + i, sizeof word);
            // Lanes equal to 0xD800 after masking become 0; find a zero lane.
            const quint64 v = (word & 0xF800F800F800F800ull) ^ 0xD800D800D800D800ull;
            any |= ((v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull) != 0;
        }
        for (; i < end; ++i)
            any |= (units16[i] & 0xF800) == 0xD800;
        if (!any)
            continue;
        // A pair may straddle the block's end: look one unit on.
        for (i = block; i < end; ++i) {
            const QChar c(units16[i]);
            if (c.isHighSurrogate() && i + 1 < n && QChar(units16[i + 1]).isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate() && !(c.isLowSurrogate() && i > 0 && QChar(units16[i - 1]).isHighSurrogate()))
                out[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

} // namespace

QString WidenLatin1Classes(const QString &pattern)
{
    return ClassScanner(pattern).widened();
}

TGrep::TGrep()
{
    installErrorProc();
}

TGrep::~TGrep()
{
    freeProgram();
}

void TGrep::freeProgram()
{
    regdestroy(FProgram);
    FProgram = nullptr;
}

void TGrep::SetRegExp(const QString &pattern)
{
    // The same pattern again keeps its program; callers set it before every search.
    if (FProgram && pattern == FRegExp) {
        Reset();
        return;
    }
    freeProgram();
    FRegExp = pattern;
    Reset();
    const QString widened = WidenLatin1Classes(pattern);
    try {
        FProgram = regcomp(units(widened), widened.size());
    } catch (const ERegErr &) {
        if (widened == pattern)
            throw;
        // Report the offset in the caller's pattern, not in the widened one.
        regexp *plain = regcomp(units(pattern), pattern.size());
        regdestroy(plain);
        throw;
    }
}

void TGrep::SetText(const QString &text)
{
    FText = text;
    FSubject = validUtf16(text);
    Reset();
}

void TGrep::Reset()
{
    FPosition = FText.isEmpty() ? -1 : 0;
    FFound = false;
    FSubsValid = 0;
}

bool TGrep::Find()
{
    const qsizetype size = FSubject.size();
    const qsizetype from = FPosition;
    FPosition = -1;
    FFound = false;
    FSubsValid = 0;
    bool result = false;
    if (from >= 0 && from < size && FProgram) {
        const char16_t *base = units(FSubject);
        // A match error raises here and leaves the search ended.
        if (regexec(FProgram, base + from, size - from, true)) {
            result = true;
            const qsizetype start = FProgram->startp[0] - base;
            const qsizetype end = FProgram->endp[0] - base;
            if (end > start) {
                FPosition = end;
            } else {
                // One character on, a surrogate pair being one character to the library.
                const bool pair = start + 1 < size && QChar(base[start]).isHighSurrogate();
                FPosition = std::min(size, start + (pair ? 2 : 1));
            }
        }
    }
    FFound = result;
    if (OnGrep)
        OnGrep(*this);
    return result;
}

const TSubRegExp &TGrep::GetSub(int index)
{
    if (index < 0 || index > 9)
        throw ERegErr(QStringLiteral("ERegErr: group %1 is out of range 0..9").arg(index));
    TSubRegExp &sub = FSubs[index];
    if (!(FSubsValid & (1u << index))) {
        if (FFound && FProgram && FProgram->startp[index]) {
            const char16_t *base = units(FSubject);
            const qsizetype start = FProgram->startp[index] - base;
            const qsizetype end = FProgram->endp[index] - base;
            sub.StartPos = start + 1;
            sub.EndPos = end + 1;
            sub.Text = FText.mid(start, end - start);
        } else {
            sub = TSubRegExp();
        }
        FSubsValid |= quint16(1u << index);
    }
    return sub;
}

} // namespace orv
