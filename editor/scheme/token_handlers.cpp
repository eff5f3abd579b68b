// The tokenizer's built-in token handlers.
#include "editor/scheme/token_handlers.h"

#include "editor/text/edit_streams.h"

namespace {

// Reads the built-in token shapes off a character cursor, one function per shape, chosen by number
// in runHandler. Each function moves through a Reader, which keeps the stream position and the
// caller's running length in step. They may return false with the stream already moved, because
// the cursor form of RunBuiltInHandler saves position and length first and puts both back on
// failure. The stream form wraps its stream in a cursor and goes the same way.
constexpr char16_t LineEnd = u'\r';

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isIdentifierStart(char16_t c) { return IsIdentifierStartChar(c); }
bool isIdentifierChar(char16_t c) { return IsIdentifierChar(c); }

bool isWebChar(char16_t c)
{
    if (isLetter(c) || isDigit(c))
        return true;
    switch (c) {
    case u'#': case u'%': case u'&': case u',': case u'-': case u'.': case u'/':
    case u':': case u'=': case u'?': case u'@': case u'\\': case u'_': case u'|': case u'~':
        return true;
    default:
        return false;
    }
}

bool isMailChar(char16_t c)
{
    if (isLetter(c) || isDigit(c))
        return true;
    switch (c) {
    case u'~': case u'.': case u'@': case u'-': case u'=': case u'#': case u'+':
    case u'%': case u'$': case u'_':
        return true;
    default:
        return false;
    }
}

// The stream and the running length of one handler call. The current character
// is only looked at before the end of the text, so a NUL in the text is a
// character like any other.
class Reader {
public:
    Reader(TStreamCursor &stream, qint64 &length) : FStream(stream), FLength(length) {}

    // Makes no end check of its own, so callers ask IsA first.
    char16_t Current() { return FStream.CurrentChar(); }

    bool AtEnd() { return FStream.AtEnd(); }
    bool Is(char16_t c) { return !FStream.AtEnd() && FStream.CurrentChar() == c; }
    template <class Test>
    bool IsA(Test test) { return !FStream.AtEnd() && test(FStream.CurrentChar()); }
    // Unless at the end of the text: one character on, length + 1.
    void Step()
    {
        if (FStream.AtEnd())
            return;
        FStream.NextChar();
        ++FLength;
    }
    // Has no lower bound: call it only after a Step that really moved, or length falls below what
    // the call was given.
    void StepBack()
    {
        FStream.PrevChar();
        --FLength;
    }
    // By pointer inside the cursor's window; a full step at its end.
    template <class Test>
    qint64 StepWhile(Test test)
    {
        qint64 n = 0;
        for (;;) {
            qint64 count = 0;
            const char16_t *chars = FStream.WindowChars(count);
            qint64 i = 0;
            while (i < count && test(chars[i]))
                ++i;
            FStream.Skip(i);
            FLength += i;
            n += i;
            // Stopping inside the window means the test failed there. At the window's edge only
            // the cursor can tell the end of the text from more characters to come, so IsA
            // decides.
            if (i < count || !IsA(test))
                return n;
            Step();
            ++n;
        }
    }

    TStreamCursor &Stream() { return FStream; }

private:
    TStreamCursor &FStream;
    qint64 &FLength;
};

// Takes one character of a literal's body, with a doubled quote counting as one: two characters at
// "''", none at a lone quote, which fails.
bool pascalChar(Reader &r)
{
    if (r.AtEnd() || r.Is(LineEnd))
        return false;
    if (!r.Is(u'\'')) {
        r.Step();
        return true;
    }
    r.Step();
    if (r.Is(u'\'')) {
        r.Step();
        return true;
    }
    r.StepBack();
    return false;
}

bool webChar(Reader &r)
{
    char16_t last = 0;
    qint64 run = 0;
    while (r.IsA(isWebChar)) {
        last = r.Current();
        r.Step();
        ++run;
    }
    if (run == 0)
        return false;
    // Gives back one final point only: "a.b." takes three characters. A lone "." succeeds with
    // nothing taken, so a looping caller must check for progress.
    if (last == u'.')
        r.StepBack();
    return true;
}

bool originalChar(Reader &r, qint64 tokenStart)
{
    // Looks before the token, not before the current position; a token at 0 counts as following a
    // line end. These moves bypass Step, so length stays unchanged.
    if (tokenStart > 0) {
        TStreamCursor &s = r.Stream();
        const qint64 position = s.GetCharPos();
        s.SetCharPos(tokenStart - 1);
        const bool afterLineEnd = s.CurrentChar() == LineEnd;
        s.SetCharPos(position);
        if (!afterLineEnd)
            return false;
    }
    r.StepWhile([](char16_t c) { return c != LineEnd; });
    return true;
}

bool identifier(Reader &r)
{
    if (!r.IsA(isIdentifierStart))
        return false;
    r.Step();
    r.StepWhile(isIdentifierChar);
    return true;
}

// Digits, an optional fraction, an optional exponent; the stream is at a digit.
void numberBody(Reader &r)
{
    r.StepWhile(isDigit);
    if (r.Is(u'.')) {
        r.Step();
        if (!r.IsA(isDigit)) {
            // The point is given back and the exponent never tried: "1..5" and "1.e5" both read as
            // "1".
            r.StepBack();
            return;
        }
        r.StepWhile(isDigit);
    }
    // Unlike the point, the letter stays taken when no digit follows: "2e+" is read whole.
    if (r.Is(u'e') || r.Is(u'E')) {
        r.Step();
        if (r.Is(u'+') || r.Is(u'-'))
            r.Step();
        r.StepWhile(isDigit);
    }
}

bool numberOrFloat(Reader &r)
{
    if (!r.IsA(isDigit))
        return false;
    numberBody(r);
    return true;
}

bool signedNumberOrFloat(Reader &r)
{
    // For "+x" the sign is stepped over before the read fails; RunBuiltInHandler undoes it.
    if (r.Is(u'+') || r.Is(u'-'))
        r.Step();
    return numberOrFloat(r);
}

bool pascalString(Reader &r)
{
    // The opening quote is taken unchecked; the scheme must start this handler on it.
    r.Step();
    while (!r.AtEnd() && !r.Is(LineEnd)) {
        // A quote followed by another is text, and the Step below takes the second: 'a''b' is six
        // characters. Any other quote closes the string.
        if (r.Is(u'\'')) {
            r.Step();
            if (!r.Is(u'\''))
                break;
        }
        r.Step();
    }
    return true;
}

bool cString(Reader &r, char16_t closing)
{
    r.Step();
    while (!r.AtEnd()) {
        if (r.Is(closing)) {
            r.Step();
            break;
        }
        // The character after a backslash is taken whatever it is, so an escaped quote does not
        // close the string and an escaped line end carries it onto the next line. At the end of
        // the text the second Step does nothing.
        if (r.Is(u'\\')) {
            r.Step();
            r.Step();
            continue;
        }
        if (r.Is(LineEnd))
            break;
        r.Step();
    }
    return true;
}

bool mailUrl(Reader &r)
{
    bool sawAt = false;
    char16_t last = 0;
    while (r.IsA(isMailChar)) {
        last = r.Current();
        sawAt = sawAt || last == u'@';
        r.Step();
    }
    // The "@" may stand anywhere in the run, even first or last.
    if (!sawAt)
        return false;
    if (last == u'.')
        r.StepBack();
    return true;
}

bool htmlString(Reader &r)
{
    r.Step();
    r.StepWhile([](char16_t c) { return c != u'"' && c != LineEnd; });
    // Takes the closing quote or the line end alike, where the other string readers leave the line
    // end.
    r.Step();
    return true;
}

bool jsLineComment(Reader &r)
{
    // Hyphens stepped over by this call just before the current character; the
    // give-back of two therefore never reaches before where the handler began.
    int hyphens = 0;
    while (!r.AtEnd() && !r.Is(LineEnd)) {
        // The "-->" itself is left unread: "x--->" takes "x-".
        if (r.Is(u'>') && hyphens >= 2) {
            r.StepBack();
            r.StepBack();
            break;
        }
        hyphens = r.Is(u'-') ? hyphens + 1 : 0;
        r.Step();
    }
    return true;
}

bool runHandler(int number, Reader &r, qint64 tokenStart)
{
    switch (number) {
    case PASCAL_CHAR: return pascalChar(r);
    case WEB_CHAR: return webChar(r);
    case ORIGINAL_CHAR: return originalChar(r, tokenStart);
    case STD_IDENTIFIER: return identifier(r);
    case STD_NUMBER_OR_FP: return numberOrFloat(r);
    case STD_PASCALSTRING: return pascalString(r);
    case STD_C_STRING: return cString(r, u'"');
    case STD_C_CHAR: return cString(r, u'\'');
    case STD_C_NUMBER_OR_FP_SIGNED: return signedNumberOrFloat(r);
    // The count makes an empty run a failure.
    case STD_NUMBER: return r.StepWhile(isDigit) > 0;
    case STD_MAIL_URL: return mailUrl(r);
    case STD_HTML_STRING: return htmlString(r);
    case STD_JS_LINE_COMMENT: return jsLineComment(r);
    case STD_C_STRING_SQ: return cString(r, u'\'');
    default: return false;
    }
}

} // namespace

bool RunBuiltInHandler(int number, TCustomEdStream &stream, qint64 tokenStart, qint64 &length)
{
    TSyncedCursor cursor(stream);
    return RunBuiltInHandler(number, cursor, tokenStart, length);
}

bool RunBuiltInHandler(int number, TStreamCursor &stream, qint64 tokenStart, qint64 &length)
{
    const qint64 position = stream.GetCharPos();
    // Length may be above zero on entry, when earlier parts of the token were counted, so failure
    // restores this value rather than zero.
    const qint64 startLength = length;
    Reader reader(stream, length);
    if (runHandler(number, reader, tokenStart))
        return true;
    stream.SetCharPos(position);
    length = startLength;
    return false;
}
