/*
 * Checks the helpers behind the tag commands: the text a command puts before and after a
 * selection, the detection of command sequences that lead back to themselves, the splitting of a
 * user program's parameters, and the building of search flags. The first two read ini-style files,
 * which the tests write into temporary directories; the other two depend on their arguments alone.
 * Expected results stand in tables, and a failing row is named by its number or text.
 */
#include "shell/common/tag_commands.h"

#include "../test_files.h"
#include "platform/ini_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orv;

// Makes failed comparisons show readable text. GoogleTest finds this overload through the
// argument's namespace, and QString lives in the global one, so it must stay outside the unnamed
// namespace.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One command number with its expected texts in either letter case; an empty After means that
// nothing follows the selection.
struct TagRow {
    int n;
    const char *upperBefore, *upperAfter;
    const char *lowerBefore, *lowerAfter;
};

// Every tag command, with closingP and closingBR on; the rows they change follow apart.
const TagRow kRows[] = {
    {90, "<B>", "</B>", "<b>", "</b>"},
    {91, "<I>", "</I>", "<i>", "</i>"},
    {92, "<U>", "</U>", "<u>", "</u>"},
    {93, "<P>", "</P>", "<p>", "</p>"},
    {94, "<BR>", "</BR>", "<br>", "</br>"},
    {95, "<HR>", "", "<hr>", ""},
    {96, "<!-- ", " -->", "<!-- ", " -->"},
    {97, "<CENTER>", "</CENTER>", "<center>", "</center>"},
    {98, "<FONT SIZE=\"+1\">", "</FONT>", "<font size=\"+1\">", "</font>"},
    {99, "<FONT SIZE=\"-1\">", "</FONT>", "<font size=\"-1\">", "</font>"},
    {100, "<TR>", "</TR>", "<tr>", "</tr>"},
    {101, "<TD>", "</TD>", "<td>", "</td>"},
    {102, "<UL>", "</UL>", "<ul>", "</ul>"},
    {103, "<OL>", "</OL>", "<ol>", "</ol>"},
    {104, "<LI>", "</LI>", "<li>", "</li>"},
    {105, "<DL>", "</DL>", "<dl>", "</dl>"},
    {106, "<DT>", "</DT>", "<dt>", "</dt>"},
    {107, "<DD>", "</DD>", "<dd>", "</dd>"},
    {108, "<CITE>", "</CITE>", "<cite>", "</cite>"},
    {109, "<CODE>", "</CODE>", "<code>", "</code>"},
    {110, "<H1>", "</H1>", "<h1>", "</h1>"},
    {111, "<H2>", "</H2>", "<h2>", "</h2>"},
    {112, "<H3>", "</H3>", "<h3>", "</h3>"},
    {113, "<H4>", "</H4>", "<h4>", "</h4>"},
    {114, "<H5>", "</H5>", "<h5>", "</h5>"},
    {115, "&copy;", "", "&copy;", ""},
    {116, "&reg;", "", "&reg;", ""},
    {117, "&amp;", "", "&amp;", ""},
    {118, "&quot;", "", "&quot;", ""},
    {119, "&para;", "", "&para;", ""},
    {120, "&lt;", "", "&lt;", ""},
    {121, "&gt;", "", "&gt;", ""},
    {122, "&middot;", "", "&middot;", ""},
    {123, "&frac14;", "", "&frac14;", ""},
    {124, "&frac12;", "", "&frac12;", ""},
    {125, "&frac34;", "", "&frac34;", ""},
    {126, "&iquest;", "", "&iquest;", ""},
    {127, "&iexcl;", "", "&iexcl;", ""},
    {128, "&plusmn;", "", "&plusmn;", ""},
    {129, "&pound;", "", "&pound;", ""},
    {130, "<P ALIGN=\"right\">", "</P>", "<p align=\"right\">", "</p>"},
    {131, "<MENU>", "</MENU>", "<menu>", "</menu>"},
    {132, "<PRE>", "</PRE>", "<pre>", "</pre>"},
    {133, "<SUB>", "</SUB>", "<sub>", "</sub>"},
    {134, "<SUP>", "</SUP>", "<sup>", "</sup>"},
    {135, "<STRONG>", "</STRONG>", "<strong>", "</strong>"},
    {136, "<EM>", "</EM>", "<em>", "</em>"},
    {137, "<FRAMESET>", "</FRAMESET>", "<frameset>", "</frameset>"},
    {138, "<FRAME>", "", "<frame>", ""},
    {139, "<NOFRAMES>", "</NOFRAMES>", "<noframes>", "</noframes>"},
    {140, "<INPUT TYPE=\"submit\" VALUE=\"", "\">", "<input type=\"submit\" value=\"", "\">"},
    {141, "<INPUT TYPE=\"reset\" VALUE=\"", "\">", "<input type=\"reset\" value=\"", "\">"},
    {142, "&#8364;", "", "&#8364;", ""},
    {143, "<P ALIGN=\"justify\">", "</P>", "<p align=\"justify\">", "</p>"},
};

} // namespace

TEST(TagCommandTexts, EveryRowFollowsTheCaseAndClosingSettings)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("settings.ini")));
    const QString general = QStringLiteral("General");
    for (const bool upper : {false, true}) {
        for (const bool closing : {false, true}) {
            // The same ini object is rewritten for each of the four combinations, so a lookup has
            // to reflect the current settings and not those of an earlier round.
            ini.WriteBool(general, QStringLiteral("UppercaseTags"), upper);
            ini.WriteBool(general, QStringLiteral("closingP"), closing);
            ini.WriteBool(general, QStringLiteral("closingBR"), closing);
            for (const TagRow &row : kRows) {
                // Fresh for each row, so texts left from the previous command cannot make this one
                // pass.
                TTagTexts texts;
                ASSERT_TRUE(TagCommandTexts(row.n, ini, texts)) << row.n;
                QString after = QString::fromLatin1(upper ? row.upperAfter : row.lowerAfter);
                // With closing off, only these three lose their end tag. Row 130, also a
                // paragraph, keeps "</P>" either way.
                if (!closing && (row.n == 93 || row.n == 94 || row.n == 143))
                    after.clear();
                EXPECT_EQ(texts.Before, QString::fromLatin1(upper ? row.upperBefore : row.lowerBefore))
                    << row.n << " upper " << upper;
                EXPECT_EQ(texts.After, after) << row.n << " upper " << upper << " closing " << closing;
            }
        }
    }
    TTagTexts none;
    // 89 and 144 lie just outside the table's range of 90 to 143; for such numbers the function
    // returns false.
    for (const int n : {89, 144, 200})
        EXPECT_FALSE(TagCommandTexts(n, ini, none)) << n;
}

TEST(SelfReachingSequence, FindsTheLoopThroughAnyChainAndOnlyThen)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("function.dat"));
    // In these sections func lists the steps of a sequence, separated by semicolons. 100001 to
    // 100003 form a ring, 100004 calls itself, and 100006 has another type and no steps, so a walk
    // ends there.
    WriteFile(name, "[100001]\ntype=2\nfunc=90;100002;\n"
                    "[100002]\ntype=2\nfunc=91;100003;\n"
                    "[100003]\ntype=2\nfunc=100001;\n"
                    "[100004]\ntype=2\nfunc=100004;\n"
                    "[100005]\ntype=2\nfunc=100006;100006;\n"
                    "[100006]\ntype=0\npretext=~x~\n"
                    "[100007]\ntype=2\nfunc=x;100007;\n"
                    "[100008]\ntype=2\nfunc=100004;\n"
                    "[100009]\ntype=2\nfunc=100007;100005;90\n");
    const TIniFile functionDat(name);
    struct Case {
        // The expected value is the sequence that reaches itself, or 0 for none. Starting inside
        // the ring at 100002 gives 100002, while 100008, itself outside any loop, gives the 100004
        // it runs into.
        int n, loop;
    } cases[] = {
        {100001, 100001}, {100002, 100002}, {100004, 100004}, // through others and directly
        {100008, 100004},                                     // reaches one that loops
        {100005, 0},      {100006, 0},      {100010, 0},      // a repeated step is no loop; no section
        {100007, 0},                                          // the run stops before the loop
        {100009, 0},
    };
    // In 100007 the step "x" is no number and ends the walk before the self-call is seen. 100009
    // passes through it and through the doubled 100006, and still gives 0.
    for (const Case &c : cases)
        EXPECT_EQ(SelfReachingSequence(c.n, functionDat), c.loop) << c.n;
}

TEST(UserProgramArguments, WordsAsACommandLineWithTheNameKeptWhole)
{
    // Contains a space, a semicolon and shell syntax. The name must arrive as one argument with
    // nothing in it interpreted, so it can only go in after the parameters have been split into
    // words.
    const QString doc = QStringLiteral("/home/u/a b; $(touch x).htm");
    struct Case {
        // Quotes group words and are dropped, and %1 is replaced inside a longer word too: "%1x"
        // becomes the whole name followed by x. Empty parameters give no words, not one empty
        // word.
        QString params;
        QStringList words;
    } cases[] = {
        {"%1", {doc}},
        {"-a \"b c\" %1", {"-a", "b c", doc}},
        {"--file=%1", {"--file=" + doc}},
        {"\"%1\" %1x", {doc, doc + "x"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserProgramArguments(c.params, doc), c.words) << c.params.toStdString();
}

TEST(SearchFlags, RegularExpressionsTakeNoCaseOrWordFlags)
{
    // 8 is present in each result. The second and third arguments add 16 and 64, but only while
    // the first is false; when it is true, 32 takes their place, so the third call gives 40 and
    // not 120. The fourth argument adds 128 independently of the others.
    EXPECT_EQ(SearchFlags(false, false, false, false), 8);
    EXPECT_EQ(SearchFlags(false, true, true, false), 8 + 16 + 64);
    EXPECT_EQ(SearchFlags(true, true, true, false), 8 + 32);
    EXPECT_EQ(SearchFlags(false, true, false, true), 8 + 16 + 128);
    EXPECT_EQ(SearchFlags(true, false, false, true), 8 + 32 + 128);
}
