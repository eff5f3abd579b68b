/*
 * Feeds short scripts from memory, and a few scheme files from disk, to TSYM_Compiler and compares
 * what comes out with fixed text. Most tests go through helpers that build a lexer over a QBuffer,
 * call GetToken until tkEnd, and turn the result into one string, either the token list or the
 * message of the exception that stopped it. Expected messages hold a line and column, so the
 * tables also pin down how the lexer counts characters through macros, comments, line ends and
 * included files. A lexer is used once per script, because its macros and counters live as long as
 * the object.
 */
#include "editor/scheme/compiler/scheme_lexer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup in the global namespace, where
// QString lives. Inside the anonymous namespace below it would not be found, and failures would
// show QString values in a less readable form.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// ORV_TEST_DATA must be a string literal defined by the build, because it is joined to the suffix
// at compile time. Several expected messages contain this path exactly as written here.
const QString DataDir = QStringLiteral(ORV_TEST_DATA "/scheme_lexer");

struct KeywordCase {
    const char *text;
    int code;
};

// The script language's keywords; other programs' scripts depend on these codes.
const KeywordCase KeywordTable[] = {
    {"%%language", 20}, {"name", 21}, {"case", 22}, {"options", 23}, {"%%words", 24},
    {"=", 25}, {"%%handler", 26}, {"%%handlers", 26}, {"%%tokens", 27}, {"%%map", 28},
    {"%%effects", 29}, {"exampletext", 33}, {"editablestyles", 34}, {"(", 35}, {")", 36},
    {",", 37}, {"+", 38}, {"-", 39}, {"[", 40}, {"]", 41}, {"?", 42}, {"wordwrapcolumn", 43},
    {"gutter", 44}, {"anchor", 45}, {"%%states", 46}, {"indentstep", 47}, {"wrapoverride", 48},
    {"%%containers", 49}, {"%%keys", 50}, {"shift", 51}, {"ctrl", 52}, {"alt", 53},
    {"startstate", 54}, {"seltextcolor", 55}, {"seltextback", 56}, {"rightmargin", 57},
    {"fontname", 58}, {"fontsize", 59}, {"tabcolumns", 60}, {"tabdefault", 61},
    {"contextstates", 62}, {"InState", 63}, {"boundstates", 64}, {"guttercolor", 65},
    {"match", 66}, {"|", 67}, {"%%autoreplace", 68}, {"%%templates", 69}, {"margincolor", 70},
    {"marginwidth", 71}, {"*", 72}, {"actionkeys", 73}, {"hotkey", 74}, {"%%kwTables", 75},
    {"forstate", 76}, {"endswith", 77}, {"is", 78}, {"push", 79}, {"pop", 80}, {"or", 81},
    {"fontcharset", 82}, {"GutterFontName", 95}, {"GutterFontSize", 96},
    {"GutterFontColor", 97}, {"GutterFontStyle", 98},
};

// The first match wins, which matters for code 26: both "%%handler" and "%%handlers" have it, so
// either one prints as "%%handler". A code missing from the table, such as 5, prints as "<5>" and
// makes the comparison fail visibly.
QString keywordText(int code)
{
    for (const KeywordCase &k : KeywordTable)
        if (k.code == code)
            return QString::fromLatin1(k.text);
    return QStringLiteral("<%1>").arg(code);
}

// Makes control and non-ASCII characters visible in expected text. The width of 2 is a minimum: a
// carriage return becomes \x0d, while U+20AC becomes \x20ac. Backslashes are not escaped
// themselves, so a literal "\x0d" in a script and a real carriage return print alike.
QString printable(const QString &s)
{
    QString out;
    for (QChar c : s) {
        if (c.unicode() < 32 || c.unicode() > 126)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// The caller owns the buffer and declares it before the lexer, so the buffer is destroyed last.
// Making the lexer can already throw, since directives at the start of the script run in the
// constructor; tokensOf and errorOf therefore call this inside their try blocks.
std::unique_ptr<TSYM_Compiler> lexer(QBuffer &buffer, const QByteArray &script, const QString &folder)
{
    // The data has to be set before the buffer is opened, because QBuffer ignores setData on an
    // open device.
    buffer.setData(script);
    buffer.open(QIODevice::ReadOnly);
    return std::make_unique<TSYM_Compiler>(buffer, folder);
}

// The token stream of a script: keywords by their text, numbers, strings decoded in quotes.
QString tokensOf(const QByteArray &script, const QString &folder = DataDir)
{
    // An error replaces the whole result: tokens gathered before it are dropped and only the
    // message is returned. A failing script in a token table therefore shows its error text in the
    // mismatch.
    try {
        QBuffer buffer;
        auto lex = lexer(buffer, script, folder);
        QStringList out;
        for (int token = lex->GetToken(); token != tkEnd; token = lex->GetToken()) {
            // Numbers print as signed values, so 4294967295 appears as -1 and 2147483663 as
            // 2147483663 - 4294967296 = -2147483633.
            if (token == tkNumber)
                out << QString::number(lex->NumberValue());
            else if (token == tkString)
                out << u'\'' + printable(lex->StringValue()) + u'\'';
            else
                out << keywordText(token);
        }
        return out.join(u' ');
    } catch (const ESYM_COMP_ERROR &error) {
        return error.Message();
    }
}

QString errorOf(const QByteArray &script, const QString &folder = DataDir)
{
    try {
        QBuffer buffer;
        auto lex = lexer(buffer, script, folder);
        // The tokens themselves are of no interest; the loop only drives the lexer to its end or
        // to the first error.
        while (lex->GetToken() != tkEnd) {
        }
    } catch (const ESYM_COMP_ERROR &error) {
        return error.Message();
    }
    return QStringLiteral("no error");
}

// Both forms of one string token, already passed through printable. The raw form keeps escapes as
// the script spells them, but line continuations are gone from it too; the value has the escapes
// decoded.
struct StringResult {
    QString raw;
    QString value;
};

StringResult firstString(const QByteArray &script)
{
    QBuffer buffer;
    auto lex = lexer(buffer, script, DataDir);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns a result. After a wrong token the strings are still read and compared.
    EXPECT_EQ(lex->GetToken(), tkString) << script.toStdString();
    return {printable(lex->RawText()), printable(lex->StringValue())};
}

} // namespace

TEST(SchemeLexer, KeywordsHaveTheirCodesInAnyCase)
{
    for (const KeywordCase &k : KeywordTable) {
        // Tries the table's spelling plus all upper and all lower case, so "InState" is also read
        // as "INSTATE" and "instate".
        for (const QByteArray &spelling : {QByteArray(k.text), QByteArray(k.text).toUpper(),
                                           QByteArray(k.text).toLower()}) {
            QBuffer buffer;
            auto lex = lexer(buffer, spelling + " ", QString());
            EXPECT_EQ(lex->GetToken(), k.code) << spelling.toStdString();
            // Reaching the end right after the keyword shows that the whole spelling was taken as
            // one token, with nothing left over.
            EXPECT_EQ(lex->GetToken(), tkEnd) << spelling.toStdString();
        }
    }
}

TEST(SchemeLexer, PredefinedMacros)
{
    QBuffer buffer;
    auto lex = lexer(buffer, "", QString());
    // Counted on an empty script, so the total holds only the macros the lexer defines by itself.
    // Adding or removing a predefined macro means changing this number.
    EXPECT_EQ(lex->Macros().Count(), 160);

    struct Case {
        const char *name;
        const char *tokens;
    };
    // Each name is a whole script, and its expansion must be a single number. Spellings such as
    // CLNAVY and clltgray show that macro names are found without regard to letter case.
    const Case cases[] = {
        {"clRed", "255"},
        {"CLNAVY", "8388608"},
        {"clltgray", "12632256"},
        {"__DEFAULT_OPTIONS", "67099632"},
        {"__OPT_SHOW_RMARGIN", "32768"},
        {"__OPT_CARET_AFTER_EOL", "134217728"},
        {"__STD_C_STRING_SQ", "20"},
        {"_default_gutter", "34"},
        {"caGOTOBOOKMARK9", "39"},
        {"caDELNEXTWORD", "45"},
        {"F12", "123"},
        {"None", "0"},
        {"DELETE", "46"},
        {"MAC_CHARSET", "77"},
        {"OEM_CHARSET", "255"},
        {"fsStrikeout", "3"},
        {"_ORIGINAL_CHAR", "2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokensOf(c.name), c.tokens) << c.name;

    // Its text is its own name: usable in #ifdef, an error anywhere else.
    EXPECT_EQ(tokensOf("#ifdef ver200\r1\r#endif"), "1");
    // The column counts expanded text too: six characters of the script and six of the macro's
    // text have been read, so the next column is 13.
    EXPECT_EQ(errorOf("ver200"),
              "** ERROR near line 1, Column 13: Recursive expansion of macro 'ver200'");
    EXPECT_EQ(errorOf("caSELECTALL"),
              "** ERROR near line 1, Column 12: Identifier \"caSELECTALL\" Unknown");
}

TEST(SchemeLexer, TokenStreams)
{
    struct Case {
        const char *script;
        const char *tokens;
    };
    // Some results are easy to misread. A minus is a token of its own, so -5 gives two tokens. A
    // quote directly after a closing quote is dropped, so 'a'''b' is two strings. A macro's text
    // keeps its // comment, which then hides the rest of the line where the macro is used: V 2
    // gives only 1. A directive inside a macro reads on past the macro's end, so D 5 defines INNER
    // as "4 5". The split literal after \xA0 keeps the following 2 out of the hex escape.
    const Case cases[] = {
        // literals and signs
        {"name = 'abc'", "name = 'abc'"},
        {"0 42 007 -5 +(1)", "0 42 7 - 5 + ( 1 )"},
        {"4294967295 2147483663", "-1 -2147483633"},
        {"options=clRed", "options = 255"},
        {"(name)[instate]", "( name ) [ InState ]"},
        {"%%HANDLERS %%handler", "%%handler %%handler"},
        {"1or 2", "1 or 2"},
        {"'a' 'b'", "'a' 'b'"},
        {"'a'''b'", "'a' 'b'"},
        {"\t1\xC2\xA0" "2", "1 2"},
        // comments
        {"1 // rest\r2 /* a\rb */ 3 /*/ still */ 4", "1 2 3 4"},
        {"/* to the end", ""},
        // macros
        {"#define X 5\rX X", "5 5"},
        {"#define PAIR ( 1 , 2 )\rPAIR", "( 1 , 2 )"},
        {"#define A B + 1\r#define B 2\rA", "2 + 1"},
        {"#define X 1\r#define X 2\rX", "2"},
        {"#define E\rE 1\r#ifdef E\r2\r#endif", "1 2"},
        {"#define V 1 2   \t \r V", "1 2"},
        {"#define /* note */ C 3\rC", "3"},
        {"#define name 7\rname", "7"},
        {"#define V 1 // note\rV 2\r3", "1 3"},
        {"#define SELF self\r#ifdef SELF\r1\r#endif\r2", "2"},
        {"#define S 'ab\rS 'cd'", "'ab' 'cd'"},
        {"#define D #define INNER 4\rD 5\rINNER", "4 5"},
        // conditionals
        {"#ifdef ver200\r1\r#ifdef nothere\r2\r#else\r3\r#endif\r#else\r4\r#endif\r5", "1 3 5"},
        {"#ifdef nothere\r1\r#ifdef ver200\r2\r#else\r3\r#endif\r4\r#else\r5\r#endif", "5"},
        {"#ifndef clRed\r1\r#else\r2\r#endif\r#ifndef nothere\r3\r#endif", "2 3"},
        {"#ifdef nothere\rfoo @ ` %%wordz\r#include bad\r#endif\r1", "1"},
        {"#ifdef nothere\r/* #endif */ 1\r#endif 2", "2"},
        {"#ifdef nothere\r1", ""},
        // a definition in a skipped region defines nothing
        {"#ifdef ver200\r#define W 1\r#else\r#define W 2\r#endif\rW", "1"},
        {"#ifdef nothere\r#define Z 1\r#define\r#endif\r#ifdef Z\r9\r#endif\r1", "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokensOf(c.script), c.tokens) << c.script;
}

TEST(SchemeLexer, Strings)
{
    struct Case {
        const char *script;
        const char *raw;
        const char *value;
    };
    // Here \n decodes to 0x0d and \r to 0x0a, the reverse of C. Numeric escapes keep the low byte:
    // \777 is 511 and gives 0xff, \x141 gives 0x41, which is "A". A zero character ends the value
    // but not the raw text, as in a\0b, and \x without a digit does the same. An unknown escape
    // such as \q yields the character itself. A doubled backslash is an escape, not a
    // continuation, so the line end after it stays.
    const Case cases[] = {
        {"'\\n\\N'", "\\n\\N", "\\x0d\\x0d"},
        {"'\\r\\R'", "\\r\\R", "\\x0a\\x0a"},
        {"'\\t\\b\\e\\s\\T'", "\\t\\b\\e\\s\\T", "\\x09\\x08\\x1b \\x09"},
        {"'\\101\\x41\\X4a'", "\\101\\x41\\X4a", "AAJ"},
        {"'\\x4'", "\\x4", "\\x04"},
        {"'\\777\\x141'", "\\777\\x141", "\\xffA"},
        {"'a\\xgb'", "a\\xgb", "a"},
        {"'a\\0b'", "a\\0b", "a"},
        {"'\\\\\\'\\q'", "\\\\\\'\\q", "\\'q"},
        {"'[a-z]\\''", "[a-z]\\'", "[a-z]'"},
        {"'ab\\", "ab\\", "ab"},
        {"'\xC3\xA9\xE2\x82\xAC'", "\\xe9\\x20ac", "\\xe9\\x20ac"},
        // line continuation: the line end, the next line's blanks and one backslash go
        {"'ab\\\r    cd'", "abcd", "abcd"},
        {"'ab\\\n\t cd'", "abcd", "abcd"},
        {"'ab\\\r\n  \\cd'", "abcd", "abcd"},
        {"'ab\\\r\r  cd'", "abcd", "abcd"},
        {"'ab\\\\\rcd'", "ab\\\\\\x0dcd", "ab\\\\x0dcd"},
        // without a continuation the line ends are kept as written
        {"'a\rb'", "a\\x0db", "a\\x0db"},
        {"'a\r\nb'", "a\\x0d\\x0ab", "a\\x0d\\x0ab"},
        {"'a\nb'", "a\\x0ab", "a\\x0ab"},
    };
    for (const Case &c : cases) {
        const StringResult r = firstString(c.script);
        EXPECT_EQ(r.raw, c.raw) << c.script;
        EXPECT_EQ(r.value, c.value) << c.script;
    }
}

TEST(SchemeLexer, LineEndsOfEveryKind)
{
    // The same scripts must give the same tokens and positions for each line end, which requires
    // CR LF to count as one line.
    for (const QByteArray &eol : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        const std::string kind = eol == "\r" ? "CR" : eol == "\n" ? "LF" : "CR LF";
        EXPECT_EQ(errorOf("1" + eol + "2" + eol + " foo"),
                  "** ERROR near line 3, Column 5: Identifier \"foo\" Unknown") << kind;
        EXPECT_EQ(tokensOf("1 // note" + eol + "2"), "1 2") << kind;
        EXPECT_EQ(tokensOf("#define V 1" + eol + "V 2"), "1 2") << kind;
        EXPECT_EQ(errorOf("/* a" + eol + eol + "b */ @"),
                  "** ERROR near line 3, Column 7: Unknown character in input stream: #$40")
            << kind;
        EXPECT_EQ(tokensOf("'a\\" + eol + "   b'"), "'ab'") << kind;
        EXPECT_EQ(errorOf("'a\\" + eol + "   b' @"),
                  "** ERROR near line 2, Column 8: Unknown character in input stream: #$40")
            << kind;
        EXPECT_EQ(errorOf("#include <colours.sch" + eol + ">"),
                  "** ERROR near line 1, Column 22: #include filename missing terminating >")
            << kind;
    }
    // A CR after an LF is a line end of its own.
    EXPECT_EQ(errorOf("1\n\rfoo"), "** ERROR near line 3, Column 4: Identifier \"foo\" Unknown");
}

TEST(SchemeLexer, ErrorsCarryTheirPosition)
{
    struct Case {
        // QByteArray rather than a C string, because one script contains a zero byte and would be
        // cut short there. That case passes its length of 5 explicitly.
        QByteArray script;
        const char *message;
    };
    const Case cases[] = {
        {"foo", "** ERROR near line 1, Column 4: Identifier \"foo\" Unknown"},
        {"options2", "** ERROR near line 1, Column 9: Identifier \"options2\" Unknown"},
        {"'a''b'", "** ERROR near line 1, Column 6: Identifier \"b\" Unknown"},
        {"#ELSE", "** ERROR near line 1, Column 2: Unknown character in input stream: #$23"},
        {"%%wordz", "** ERROR near line 1, Column 2: Unknown character in input stream: #$25"},
        {"1 / 2", "** ERROR near line 1, Column 4: Unknown character in input stream: #$2F"},
        {"\xE2\x82\xAC", "** ERROR near line 1, Column 2: Unknown character in input stream: #$20AC"},
        {QByteArray("1 \0 2", 5), "** ERROR near line 1, Column 4: Unknown character in input stream: #$00"},
        {"#define Q 1 @\r Q", "** ERROR near line 2, Column 6: Unknown character in input stream: #$40"},
        {"#define A B\r#define B A\rA", "** ERROR near line 3, Column 4: Recursive expansion of macro 'a'"},
        {"#define", "** ERROR near line 1, Column 8: Macro name expected"},
        {"#define 5", "** ERROR near line 1, Column 9: Macro name expected"},
        {"#ifdef 'x'", "** ERROR near line 1, Column 8: Macro name expected after #ifdef"},
        {"#ifndef\r", "** ERROR near line 2, Column 1: Macro name expected after #ifdef"},
        {"#include colours.sch", "** ERROR near line 1, Column 10: #include filename not enclosed in \"...\" or <...>"},
        {"#include <colours.sch", "** ERROR near line 1, Column 22: #include filename missing terminating >"},
        {"#include \"colours.sch\r\"", "** ERROR near line 1, Column 22: #include filename missing terminating \""},
        {"#else", "** ERROR near line 1, Column 6: #else without #ifdef or #ifndef"},
        {"1\r  #endif 2", "** ERROR near line 2, Column 9: #endif without #ifdef or #ifndef"},
        {"#ifdef ver200\r#else\r#endif\r#endif", "** ERROR near line 4, Column 7: #endif without #ifdef or #ifndef"},
        {"'a\rb' foo", "** ERROR near line 2, Column 7: Identifier \"foo\" Unknown"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorOf(c.script), c.message) << c.script.toStdString();
}

TEST(SchemeLexer, ErrorObjectAndConstructorErrors)
{
    QBuffer buffer;
    auto lex = lexer(buffer, "1\r\n 2", QString());
    EXPECT_EQ(lex->GetToken(), tkNumber);
    EXPECT_EQ(lex->GetToken(), tkNumber);
    try {
        lex->Error(QStringLiteral("Script syntax error"));
        // Reached only if Error returns instead of throwing.
        FAIL() << "no exception";
    } catch (const ESyntaxEditor &error) {
        // Catching the base class and casting down checks both the inheritance and the actual type
        // thrown. The ASSERT stops the test before a null pointer could be used.
        const auto *compileError = dynamic_cast<const ESYM_COMP_ERROR *>(&error);
        ASSERT_NE(compileError, nullptr);
        EXPECT_EQ(error.Message(), "** ERROR near line 2, Column 3: Script syntax error");
        EXPECT_EQ(compileError->Line(), 2);
        EXPECT_EQ(compileError->Column(), 3);
        EXPECT_EQ(compileError->Detail(), "Script syntax error");
    }

    // Directives at the head of the script run while the lexer is made.
    QBuffer head;
    head.setData("// a\r#define");
    head.open(QIODevice::ReadOnly);
    EXPECT_THROW(TSYM_Compiler(head, QString()), ESYM_COMP_ERROR);

    // The script is read from the stream's position on.
    QBuffer tail;
    tail.setData("foo 12");
    tail.open(QIODevice::ReadOnly);
    // Skips "foo ", which would otherwise fail as an unknown identifier.
    tail.seek(4);
    TSYM_Compiler fromPosition(tail, QString());
    EXPECT_EQ(fromPosition.GetToken(), tkNumber);
    EXPECT_EQ(fromPosition.NumberValue(), 12);
}

TEST(SchemeLexer, Includes)
{
    struct Case {
        QByteArray script;
        QString folder;
        QString tokens;
    };
    // Names in angle brackets are joined to the folder, with or without its trailing slash. Quoted
    // names are used as written, so the full path works with an empty folder. An include in a
    // skipped region is not opened, so a missing file there raises no error.
    const Case cases[] = {
        {"#include <colours.sch>\rMYCOLOR MYSIZE", DataDir, "255 12"},
        {"#include <colours.sch>\rMYCOLOR", DataDir + u'/', "255"},
        {"#include <outer.sch>\rOUTER", DataDir, "12 + 1"},
        {"#include \"" + DataDir.toUtf8() + "/colours.sch\" MYSIZE", QString(), "12"},
        {"#include <colours.sch>\r#include <colours.sch>\rMYSIZE", DataDir, "12"},
        {"#include <open_string.sch> 'next'", DataDir, "'open' 'next'"},
        {"#include <define_at_end.sch> 2\rJOINED", DataDir, "1 2"},
        {"#ifdef nothere\r#include <nosuch.sch>\r#endif\r1", DataDir, "1"},
        {"#include <two_lines.sch> 3", DataDir, "1 2 3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokensOf(c.script, c.folder), c.tokens) << c.script.toStdString();

    // The counters run on through the included lines.
    EXPECT_EQ(errorOf("\r#include <two_lines.sch> foo"),
              "** ERROR near line 4, Column 5: Identifier \"foo\" Unknown");
    EXPECT_EQ(errorOf("#include <nosuch.sch>"),
              "** ERROR near line 1, Column 22: Unable to open #include file <" + DataDir
                  + "/nosuch.sch>");
    // With an empty folder the name is used alone, with no slash put in front.
    EXPECT_EQ(errorOf("#include <nosuch.sch>", QString()),
              "** ERROR near line 1, Column 22: Unable to open #include file <nosuch.sch>");
    // A folder exists but cannot be read as a file. The directive has 11 characters besides the
    // path, so the column after it is 12 plus the path's length.
    EXPECT_EQ(errorOf("#include \"" + DataDir.toUtf8() + "\""),
              "** ERROR near line 1, Column " + QString::number(12 + DataDir.size())
                  + ": Unable to open #include file \"" + DataDir + "\"");
}

TEST(SchemeLexer, QuotedIncludesResolveAgainstTheCurrentFolder)
{
    // The current folder belongs to the whole process, so it is put back before the result is
    // checked. The nonexistent folder given to the lexer proves that quoted names do not use it.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(DataDir));
    const QString tokens = tokensOf("#include \"colours.sch\"\rMYCOLOR", QStringLiteral("/nonexistent"));
    QDir::setCurrent(previous);
    EXPECT_EQ(tokens, "255");
}

TEST(SchemeLexer, IncludeRecursionIsFoundByFileIdentity)
{
    // The 19 characters of the directive are read twice, once from the script and once from the
    // file, which leads to column 39.
    EXPECT_EQ(errorOf("#include <self.sch>"),
              "** ERROR near line 1, Column 39: Recursive expansion of macro '-file-: " + DataDir
                  + "/self.sch'");
    EXPECT_EQ(errorOf("#include <alias.sch>"),
              "** ERROR near line 2, Column 23: Recursive expansion of macro '-file-: " + DataDir
                  + "/./alias.sch'");

    // Names that differ only in letter case are different files.
    QTemporaryDir dir;
    // Both names must be able to exist side by side, so this part needs a case-sensitive file
    // system.
    ASSERT_TRUE(dir.isValid());
    QFile upper(dir.filePath(QStringLiteral("Case.sch")));
    QFile lower(dir.filePath(QStringLiteral("case.sch")));
    ASSERT_TRUE(upper.open(QIODevice::WriteOnly));
    ASSERT_TRUE(lower.open(QIODevice::WriteOnly));
    upper.write("#include <case.sch>\n1");
    lower.write("2");
    // Closing flushes the written text to disk; the lexer opens the files by name and would
    // otherwise find them empty.
    upper.close();
    lower.close();
    EXPECT_EQ(tokensOf("#include <Case.sch>", dir.path()), "2 1");

    // A file may be included again once it is closed, also through a symbolic link.
    ASSERT_TRUE(QFile::link(lower.fileName(), dir.filePath(QStringLiteral("link.sch"))));
    EXPECT_EQ(tokensOf("#include <case.sch>\r#include <link.sch>", dir.path()), "2 2");
    QFile loop(dir.filePath(QStringLiteral("loop.sch")));
    ASSERT_TRUE(loop.open(QIODevice::WriteOnly));
    loop.write("#include <loop_link.sch>");
    loop.close();
    // The file includes itself through a link, so the path differs but the file is the one still
    // open. The message names the path as included. Column 44 comes from 19 characters of the
    // script plus 24 of the file.
    ASSERT_TRUE(QFile::link(loop.fileName(), dir.filePath(QStringLiteral("loop_link.sch"))));
    EXPECT_EQ(errorOf("#include <loop.sch>", dir.path()),
              "** ERROR near line 1, Column 44: Recursive expansion of macro '-file-: " + dir.path()
                  + "/loop_link.sch'");
}
