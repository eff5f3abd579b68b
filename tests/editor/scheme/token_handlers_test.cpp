/*
 * Checks the built-in token handlers by running each on a short text and comparing three results:
 * whether it matched, how far the running length grew and where the stream stands afterwards. A
 * second test checks how positions in the handler table map to handler numbers. StringEdStream
 * supplies the text, and the handler gets both the stream and the start position, which must
 * agree.
 */
#include "editor/scheme/token_handlers.h"

#include "tests/editor/string_ed_stream.h"

#include <gtest/gtest.h>

namespace {

// A match and the characters consumed are separate results: a handler may match and step over
// nothing, as at an empty line, so zero consumed does not mean failure.
struct HandlerCase {
    const char *name;
    int number;
    QString text;
    qint64 position;   // where the handler starts; the token starts there too
    bool matched;
    qint64 consumed;   // characters stepped over; 0 for a failure
};

} // namespace

TEST(TokenHandlers, ReadTheirTokenShapes)
{
    // The rows pin down where similar handlers differ. On a quoted text cut by a line end, the C
    // string stops before it and consumes 3 of "ab, while the HTML string steps over it and
    // consumes 4. In "abc--->x" the line comment takes abc and one hyphen, 4 characters, and
    // leaves --> unread. A number gives back a full stop with no digit after it, so "12.x"
    // consumes 2, but keeps an exponent letter without digits, so "1E;" also consumes 2.
    const HandlerCase cases[] = {
        {"pascal char: plain character", PASCAL_CHAR, "ab", 0, true, 1},
        {"pascal char: doubled quote", PASCAL_CHAR, "''x", 0, true, 2},
        {"pascal char: lone quote fails", PASCAL_CHAR, "'x", 0, false, 0},
        {"pascal char: lone quote at the end fails", PASCAL_CHAR, "'", 0, false, 0},
        {"pascal char: line end fails", PASCAL_CHAR, "\rx", 0, false, 0},
        {"web char: final full stop given back", WEB_CHAR, "www.x.org. y", 0, true, 9},
        {"web char: all of its characters", WEB_CHAR, "a#%&,-./0:=?@Z\\_|~ b", 0, true, 18},
        {"web char: empty run fails", WEB_CHAR, " x", 0, false, 0},
        {"line start: first line", ORIGINAL_CHAR, "ab\rcd", 0, true, 2},
        {"line start: after a line end", ORIGINAL_CHAR, "ab\rcd\r", 3, true, 2},
        {"line start: inside a line fails", ORIGINAL_CHAR, "ab\rcd", 1, false, 0},
        {"line start: empty line", ORIGINAL_CHAR, "a\r\rb", 2, true, 0},
        {"identifier", STD_IDENTIFIER, "_a1 b", 0, true, 3},
        {"identifier: digit first fails", STD_IDENTIFIER, "1a", 0, false, 0},
        {"identifier: no letters above ASCII", STD_IDENTIFIER, QStringLiteral("a\u00e9"), 0, true, 1},
        {"number: full stop without digit", STD_NUMBER_OR_FP, "12.x", 0, true, 2},
        {"number: fraction and exponent", STD_NUMBER_OR_FP, "12.5e+3;", 0, true, 7},
        {"number: exponent without digits", STD_NUMBER_OR_FP, "1E;", 0, true, 2},
        {"number: second full stop", STD_NUMBER_OR_FP, "12.5.3", 0, true, 4},
        {"number: full stop first fails", STD_NUMBER_OR_FP, ".5", 0, false, 0},
        {"pascal string: doubled quote goes on", STD_PASCALSTRING, "'it''s' x", 0, true, 7},
        {"pascal string: stops at line end", STD_PASCALSTRING, "'abc\rd'", 0, true, 4},
        {"pascal string: runs to the end", STD_PASCALSTRING, "'abc", 0, true, 4},
        {"c string: escaped quote", STD_C_STRING, "\"a\\\"b\" c", 0, true, 6},
        {"c string: stops at line end", STD_C_STRING, "\"ab\rcd\"", 0, true, 3},
        {"c string: escaped line end goes on", STD_C_STRING, "\"a\\\rb\"", 0, true, 6},
        {"c string: runs to the end", STD_C_STRING, "\"ab", 0, true, 3},
        {"c char", STD_C_CHAR, "'a\\'b' x", 0, true, 6},
        {"c string, single quotes", STD_C_STRING_SQ, "'a\"b' x", 0, true, 5},
        {"signed number: trailing full stop", STD_C_NUMBER_OR_FP_SIGNED, "-5. ", 0, true, 2},
        {"signed number: unsigned", STD_C_NUMBER_OR_FP_SIGNED, "7e-2", 0, true, 4},
        {"signed number: sign alone fails", STD_C_NUMBER_OR_FP_SIGNED, "+x", 0, false, 0},
        {"integer", STD_NUMBER, "123.4", 0, true, 3},
        {"integer: letter fails", STD_NUMBER, "a1", 0, false, 0},
        {"mail: final full stop given back", STD_MAIL_URL, "joe@x.org. y", 0, true, 9},
        {"mail: no at sign fails", STD_MAIL_URL, "no-at-here", 0, false, 0},
        {"html string: closing quote", STD_HTML_STRING, "\"ab\" c", 0, true, 4},
        {"html string: steps over the line end", STD_HTML_STRING, "\"ab\rc", 0, true, 4},
        {"html string: runs to the end", STD_HTML_STRING, "\"ab", 0, true, 3},
        {"line comment: stops before the line end", STD_JS_LINE_COMMENT, "ab\rc", 0, true, 2},
        {"line comment: leaves the last two hyphens and >", STD_JS_LINE_COMMENT, "abc--->x", 0, true, 4},
        {"line comment: only the hyphens it read count", STD_JS_LINE_COMMENT, "-->", 0, true, 0},
        {"line comment: one hyphen is text", STD_JS_LINE_COMMENT, "a->b", 0, true, 4},
        {"no built-in 3", 3, "abc", 0, false, 0},
        {"no built-in 21", 21, "abc", 0, false, 0},
        {"no built-in -1", -1, "abc", 0, false, 0},
    };
    for (const HandlerCase &c : cases) {
        SCOPED_TRACE(c.name);
        StringEdStream stream(c.text, c.position);
        // Starting from a value other than 0 exposes a handler that overwrites the length instead
        // of adding to it.
        qint64 length = 5; // handlers add to the running length
        EXPECT_EQ(RunBuiltInHandler(c.number, stream, c.position, length), c.matched);
        // For a failure consumed is 0, so these two checks demand that the length and the stream
        // position are left as they were.
        EXPECT_EQ(length, 5 + c.consumed);
        EXPECT_EQ(stream.GetCharPos(), c.position + c.consumed);
    }
}

TEST(TokenHandlers, HandlerTablePositions)
{
    // A table position is not a handler number: position 3 gives STD_IDENTIFIER, while number 3
    // runs no handler in the test above. Positions 0 to 13 are filled, and -1 comes back for
    // anything outside, tested just past the end with 14, far past it with 1000 and below it with
    // -1.
    const struct {
        int position;
        int builtIn;
    } cases[] = {{0, PASCAL_CHAR}, {1, WEB_CHAR},  {2, ORIGINAL_CHAR}, {3, STD_IDENTIFIER},
                 {12, STD_JS_LINE_COMMENT}, {13, STD_C_STRING_SQ}, {14, -1}, {-1, -1}, {1000, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(BuiltInAtPosition(c.position), c.builtIn) << c.position;
}
