/*
 * Follows help on tags from the caret to the browser: a tag's text and the caret give a key, a
 * map's lines turn the key into a page, and the page is held inside its folder. The first tests
 * call those three functions directly, with no window. The rest run commands 652 and 653 in the
 * program's window, where a shell script acts as the browser and leaves its arguments in a file. A
 * command ends in that file or in a prompt, and helpFor turns whichever came into one string to
 * compare.
 */
#include "../../shell/main_form_fixture.h"
#include "aids/tagdialog/tag_help.h"
#include "aids/writing_aids.h"
#include "platform/help_map.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <sys/stat.h>

using namespace orv;
using namespace orv::testing;

namespace {

// The caret counts from the first character of inner. Up to the end of the tag's name the key is
// the tag; from the attribute's first character on it is tag and attribute: in "P align", 1 gives
// "p~" and 2 gives "p align~".
TEST(TagHelpKey, TheCaretPicksTheTagOrTheAttributeItStandsIn)
{
    struct Case {
        const char *inner;
        int caret;
        const char *key;
    };
    const Case cases[] = {
        {"P align=\"left\"", 0, "p~"},
        {"P align=\"left\"", 1, "p~"},
        {"P align=\"left\"", 2, "p align~"},
        {"P align=\"left\"", 9, "p align~"},
        // Blanks inside double quotes part nothing.
        {"table summary=\"a b c\" border=1", 18, "table summary~"},
        {"table summary=\"a b c\" border=1", 25, "table border~"},
        // A closing tag has its start tag's help.
        {"/p", 2, "p~"},
        {"img\tsrc=x", 5, "img src~"},
        {"", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TagHelpKey(QLatin1String(c.inner), c.caret), QLatin1String(c.key)) << c.inner << " " << c.caret;
}

TEST(TagHelpMap, LinesLeadToTheirPagesTheSharedAttributePageOrTheTagsFirst)
{
    const TTagHelpMap map = ParseTagHelpMap(QStringLiteral("index.html\r\n"
                                                           "table border~table.html#border\r\n"
                                                           "p align~p.html#align\n"
                                                           "a line without the separator\n"
                                                           "table~ table.html \n"
                                                           "p~p.html\n"
                                                           "* class~attrs.html#class\n"
                                                           "ul compact~ul.html#compact\n"));
    EXPECT_EQ(map.DefaultPage, QStringLiteral("index.html"));
    // Eight lines, less the first, which is the default page, and the one without "~".
    EXPECT_EQ(map.Lines.size(), 6);
    struct Case {
        const char *key;
        const char *page;
    };
    // The search falls back in steps: the key itself, "*" with the attribute, the tag alone, a
    // line that begins with the tag, the default page. "p nowrap~" has neither a line nor a "*
    // nowrap~", so it ends at "p~".
    const Case cases[] = {
        {"p~", "p.html"},
        {"p align~", "p.html#align"},
        {"p class~", "attrs.html#class"},
        {"p nowrap~", "p.html"},
        {"table~", "table.html"},
        {"table frame~", "table.html"},
        // Only an attribute line names the tag: its page is the tag's.
        {"ul~", "ul.html#compact"},
        {"xyz~", "index.html"},
        {"", "index.html"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindTagHelpPage(map, QLatin1String(c.key)), QLatin1String(c.page)) << c.key;
}

TEST(TagHelpMap, PagesStayInsideTheirFolder)
{
    QString fragment;
    EXPECT_EQ(PageFileInFolder(QStringLiteral("/r/wdg"), QStringLiteral("p.html#align"), &fragment),
              QStringLiteral("/r/wdg/p.html"));
    EXPECT_EQ(fragment, QStringLiteral("align"));
    EXPECT_EQ(PageFileInFolder(QStringLiteral("/r/wdg"), QStringLiteral("sub\\x.htm")), QStringLiteral("/r/wdg/sub/x.htm"));
    // An empty result means refused. "sub/../../x.htm" goes down one folder and up two, so
    // starting inside does not help it; the last two name no file.
    for (const char *page : {"../x.htm", "/etc/passwd", "sub/../../x.htm", "", "#a"})
        EXPECT_EQ(PageFileInFolder(QStringLiteral("/r/wdg"), QLatin1String(page)), QString()) << page;
}

// The help commands in the program's window; the browser is a script that writes its arguments.
class TagHelp : public MainWindowFixture {
protected:
    // Appears when the script has run, which is the signal helpFor waits for.
    QString argsFile;
    int pages = 0;

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        form->SetServices(std::make_unique<TWritingAids>(*form), nullptr);
        argsFile = doc(QStringLiteral("browser.args"));
        // The arguments go to a .part file that is then renamed, so a waiting test cannot read a
        // half-written address.
        const QString script = put(QStringLiteral("browser.sh"),
                                   "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"" +
                                       argsFile.toUtf8() + "\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        form->Ini->WriteString(QStringLiteral("browse"), QStringLiteral("Netscape"), script);
        // Starting from -1 lets a test see that the command stored its choice of browser.
        form->Ini->WriteInteger(QStringLiteral("help"), QStringLiteral("browser"), -1);
        QDir().mkpath(configDir() + QStringLiteral("help"));
        // The hr line leads out of the folder and serves the test of refused pages.
        WriteFile(configDir() + QStringLiteral("help/wdg.map"),
                  "index.html\np~p.html\np align~p.html#align\nhr~../x.htm\n");
        QDir().mkpath(configDir() + QStringLiteral("help/wdg"));
        for (const char *name : {"index.html", "p.html"})
            WriteFile(configDir() + QStringLiteral("help/wdg/") + QLatin1String(name), "<p>help</p>");
    }
    // The address the browser got, after the command ran on the page with the caret at caret.
    QString helpFor(const QByteArray &text, qint64 anchor, qint64 caret, int command = 652)
    {
        // An address left from the call before would end the wait below at once and be taken for
        // the new one.
        QFile::remove(argsFile);
        // A page of its own each time: an open file would only come to the front.
        TSyntaxEditor *editor = page(text, anchor, caret, QStringLiteral("page%1.htm").arg(++pages));
        // ASSERT macros need a function without a result, so failures come back as strings that
        // match no expected address.
        if (!editor)
            return QStringLiteral("(not opened)");
        const TTextStore &store = editor->Store();
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
        editor->SetSelection(anchor, caret);
        const int before = int(prompts.size());
        form->ExecuteCommand(command);
        // Asking for help must leave the selection as it was.
        EXPECT_EQ(editor->Core().SelAnchor(), anchor);
        EXPECT_EQ(editor->Core().SelCaret(), caret);
        // A prompt is the answer, so a refused command does not sit through the ten seconds' wait
        // for a browser.
        if (prompts.size() > before)
            return QStringLiteral("prompt: ") + prompts.back().Text;
        if (!QTest::qWaitFor([&] { return QFile::exists(argsFile); }, 10000))
            return QStringLiteral("(no browser)");
        QFile file(argsFile);
        file.open(QIODevice::ReadOnly);
        // printf ends the argument with a line feed, which has to go before the comparison.
        return QString::fromUtf8(file.readAll()).trimmed();
    }
    // A fragment is added to the result by the caller: inside a local file name "#" would be
    // encoded as part of the path.
    QString url(const char *name) const
    {
        return QUrl::fromLocalFile(configDir() + QStringLiteral("help/wdg/") + QLatin1String(name)).toString();
    }
};

TEST_F(TagHelp, TheBrowserGetsThePageOfTheTagOrAttributeAtTheCaret)
{
    EXPECT_EQ(helpFor("<p align=\"left\">x</p>", 5, 5), url("p.html") + QStringLiteral("#align"));
    // The first choice of a browser is stored: the Netscape program exists.
    EXPECT_EQ(form->Ini->ReadInteger(QStringLiteral("help"), QStringLiteral("browser"), 0), 1);
    // Offset 19 lies in "</p>", so the closing tag leads to the page of p.
    EXPECT_EQ(helpFor("<p align=\"left\">x</p>", 18, 19), url("p.html"));
    EXPECT_EQ(helpFor("some text", 2, 2), url("index.html"));
    EXPECT_NE(form->StatusPanelText(5), QStringLiteral(" Not available yet: Help on tag (WDG)"));
}

TEST_F(TagHelp, MissingSettingsMapsAndPagesOutsideTheFolderAreToldAndOpenNothing)
{
    EXPECT_EQ(helpFor("<p>", 1, 1, 653),
              QStringLiteral("prompt: You need to set the path to the selfhtml documentation in the Orvane HTML "
                             "settings first."));
    EXPECT_TRUE(helpFor("<hr>", 1, 1).startsWith(QLatin1String("prompt: ")));
    EXPECT_TRUE(prompts.back().Text.contains(QLatin1String("../x.htm")));
    // With the folder set, the next thing found wanting is the map.
    form->Ini->WriteString(QStringLiteral("help"), QStringLiteral("SelfhtmlLoc"), doc(QStringLiteral("self")));
    EXPECT_TRUE(helpFor("<p>", 1, 1, 653).contains(QLatin1String("selfhtml.map"))); // not there
    WriteFile(configDir() + QStringLiteral("help/selfhtml.map"), "");
    EXPECT_TRUE(helpFor("<p>", 1, 1, 653).contains(QLatin1String("selfhtml.map"))); // empty
    WriteFile(configDir() + QStringLiteral("help/selfhtml.map"), "start.htm\n");
    // The selfhtml map stays in the settings' help folder, while its pages come from the folder
    // SelfhtmlLoc names.
    QDir().mkpath(doc(QStringLiteral("self")));
    WriteFile(doc(QStringLiteral("self/start.htm")), "<p>start</p>");
    EXPECT_EQ(helpFor("<p>", 1, 1, 653),
              QUrl::fromLocalFile(doc(QStringLiteral("self/start.htm"))).toString());
    EXPECT_NE(form->StatusPanelText(5), QStringLiteral(" Not available yet: Help on Tag (Selfhtml)"));
}

// A missing map points to the README; a damaged one names pages that are not
// there, which are told with the map's name and reach no browser.
TEST_F(TagHelp, AMissingMapOrPageIsToldAndOpensNothing)
{
    const QString map = configDir() + QStringLiteral("help/wdg.map");
    struct Case {
        const char *what;
        QByteArray stored; // null: no map
        QStringList says;
    } const cases[] = {
        {"no map", QByteArray(), {map, "a help map is a text file", "first line names the default page",
                                  "help/wdg.map\"."}},
        {"binary", QByteArray("\x01\xfe\x00zz\x7f~\x02\n\xff~\xfe\x00", 14), {map, "names the page"}},
        {"missing page", QByteArray("gone.html\np~p.html\n"), {map, "\"gone.html\"", "which is not in the folder"}},
        {"a folder for a page", QByteArray("sub\n"), {map, "sub\"", "which is not a file"}},
        {"a pipe for a page", QByteArray("pipe.html\n"), {map, "pipe.html\"", "which is not a file"}},
    };
    QDir().mkpath(configDir() + QStringLiteral("help/wdg/sub"));
    // The folder and the pipe exist, so those two cases are refused for what they are, not as
    // missing. Without the pipe its case would test a missing page, hence the ASSERT.
    ASSERT_EQ(::mkfifo(QFile::encodeName(configDir() + QStringLiteral("help/wdg/pipe.html")).constData(), 0600), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(map);
        // isNull, not isEmpty: a null array leaves the map missing, while an empty one would still
        // write a file.
        if (!c.stored.isNull())
            WriteFile(map, c.stored);
        const QString got = helpFor("text", 1, 1);
        ASSERT_TRUE(got.startsWith(QLatin1String("prompt: "))) << got.toStdString();
        for (const QString &part : c.says)
            EXPECT_TRUE(got.contains(part)) << got.toStdString();
    }
    // The map in place, the page there: the browser gets it.
    WriteFile(map, "index.html\n");
    // The same window has just refused five times, so this also shows that a failed map or page is
    // not remembered.
    EXPECT_EQ(helpFor("text", 1, 1), url("index.html"));
}

} // namespace
