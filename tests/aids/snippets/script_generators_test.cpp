/*
 * Checks what the script generators of the library window write into an HTML document. open()
 * makes a document with the caret at a marker and selects a generator's page; the test fills its
 * widgets and presses paste, then compares the document, the messages and the dialog result. A
 * generator may write at the caret, before </head>, or both, and one undo has to take back the
 * whole paste. Loops drop the tab after each round so that the next document stands alone. Two
 * generator functions are also called directly, without a window.
 */
#include <gtest/gtest.h>

#include "../../shell/fake_shell_context.h"
#include "aids/snippets/generator_pages.h"
#include "aids/snippets/lib_form.h"
#include "aids/snippets/script_generators.h"

#include "editor/control/syntax_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include <functional>

using namespace orv;
using namespace orv::testing;

// Global for the sake of gtest's lookup, which searches the namespace of QString.
static void PrintTo(const QString &s, std::ostream *os)
{
    QString shown = s;
    // Prints each "\r" visibly and then breaks the line, because the documents here are many lines
    // long and would otherwise print as one.
    shown.replace(u'\r', QStringLiteral("\\r\n"));
    *os << '"' << shown.toStdString() << '"';
}

namespace {

// A page whose caret stands in the body; "|" marks it.
const char *const Page = "<html>\r<head>\r<title>t</title>\r</head>\r<body>\r|</body>\r</html>";

class ScriptGenerators : public ::testing::Test {
public:
    TFakeShellContext context;
    QTemporaryDir work;
    std::unique_ptr<TLibForm> form;
    // Not owned: it points at the editor of the tab opened last, so read it before the tabs are
    // cleared.
    TSyntaxEditor *doc = nullptr;

    // Opens the document with the caret at "|" and the library on the generator's page.
    TGeneratorPages &open(int page, const char *text = Page)
    {
        QByteArray bytes(text);
        // The marker's byte offset serves as the caret position, which holds because the pages are
        // plain ASCII: in "<p>|</p>" it is 3. The text needs a marker, as a missing one would give
        // -1.
        const qsizetype caret = bytes.indexOf('|');
        bytes.remove(caret, 1);
        TEditorEntry *entry =
            context.CreateDocumentTab(context.Put(QStringLiteral("page.htm"), bytes), QString(), 1, false, false);
        entry->Memo->SetParser(1, &context.HTMLParser().Scheme());
        entry->Memo->SetActiveParser(1);
        doc = entry->Memo.data();
        doc->SetSelection(caret, caret);
        // The tests here lay no files in these two folders; they work with the predefined nodes
        // alone.
        form = std::make_unique<TLibForm>(context, work.filePath(QStringLiteral("c/")),
                                          work.filePath(QStringLiteral("p/")));
        form->FormShow();
        form->tvTopics->setCurrentItem(node(page));
        // The page constants double as indexes into the window's page stack.
        EXPECT_EQ(form->PageControl1->currentIndex(), page);
        // The pages belong to the form, so this reference ends with the next call of open().
        return *form->Generators;
    }

    QTreeWidgetItem *node(int page) const
    {
        // Indexed by page number, so the order has to follow the page constants: entry 2,
        // "Ticker", is page 2. The page must lie between 0 and 6.
        static const char *const labels[] = {"URL selector", "Scrolling text in statusbar", "Ticker", "Marquee",
                                             "Fade in/out", "Time/Date", "Text effects"};
        return form->Find({QStringLiteral("Predefined scripts"), QString::fromUtf8(labels[page])});
    }

    // The document with its line ends shown as "\r" and the text the run put in.
    QString text() const { return doc->Core().Text(); }
    // A new dialog's result is 0, which is Rejected, so Accepted shows that the paste went through
    // and closed the window.
    bool closed() const { return form->result() == QDialog::Accepted; }

    // Set before open() in the tests, so it holds from the moment the window is built.
    void upperCase(bool upper) { context.Ini().WriteBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), upper); }
};

// With an empty string this gives the untouched document, which is what the undo checks compare
// against.
QString withCaretText(const QString &inserted)
{
    QString page = QString::fromUtf8(Page);
    return page.replace(u'|', inserted);
}

QString withHeadAndCaret(const QString &head, const QString &atCaret)
{
    QString page = withCaretText(atCaret);
    // Replaces every "</head>" in the page, so neither the page nor the caret text may hold a
    // second one.
    return page.replace(QStringLiteral("</head>"), head + QStringLiteral("</head>"));
}

void fillUrls(TGeneratorPages &p, const QList<QStringList> &rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 2; ++c)
            p.UrlGrid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
}

TEST_F(ScriptGenerators, TheUrlSelectorInBothTagCases)
{
    // Case changes tag and attribute names alone; the values and the script's own code are the
    // same in both versions.
    const QString jumpLower = QStringLiteral(
        "  <script language=\"JavaScript\">\r  <!--\r  function jump (page) {\r  window.location = page;\r  }\r"
        "  //-->\r  </script>\r");
    const QString jumpUpper = QStringLiteral(
        "  <SCRIPT LANGUAGE=\"JavaScript\">\r  <!--\r  function jump (page) {\r  window.location = page;\r  }\r"
        "  //-->\r  </SCRIPT>\r");
    const QString formLower = QStringLiteral(
        "<form name=\"URLJump\">\r"
        "<select name=\"urls\" onchange=\"window.status=this.options[this.selectedIndex].text\">\r"
        "<option selected value=\"index.htm\">Home\r"
        "<option value=\"news.htm\">News\r"
        "<option value='say\"hi.htm'>Quote\r"
        "</select>\r"
        "<input value=\"Jump\" type=\"button\" onclick=\"jump "
        "(document.URLJump.urls.options[urls.selectedIndex].value)\"><br>\r"
        "</form>\r");
    const QString formUpper = QStringLiteral(
        "<FORM NAME=\"URLJump\">\r"
        "<SELECT NAME=\"urls\" ONCHANGE=\"window.status=this.options[this.selectedIndex].text\">\r"
        "<OPTION SELECTED VALUE=\"index.htm\">Home\r"
        "<OPTION VALUE=\"news.htm\">News\r"
        "<OPTION VALUE='say\"hi.htm'>Quote\r"
        "</SELECT>\r"
        "<INPUT VALUE=\"Jump\" TYPE=\"button\" ONCLICK=\"jump "
        "(document.URLJump.urls.options[urls.selectedIndex].value)\"><BR>\r"
        "</FORM>\r");
    for (bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "upper case" : "lower case");
        upperCase(upper);
        TGeneratorPages &p = open(gpUrlSelector);
        // An empty row in between counts for nothing.
        fillUrls(p, {{"Home", "index.htm"}, {"", ""}, {"News", "news.htm"}, {"Quote", "say\"hi.htm"}});
        form->sbPasteToEditorClick();
        // Compares the whole document: the function stands at the end of the head and the form at
        // the caret, with nothing else changed.
        EXPECT_EQ(text(), withHeadAndCaret(upper ? jumpUpper : jumpLower, upper ? formUpper : formLower));
        EXPECT_TRUE(closed());
        EXPECT_TRUE(context.Dialogs.isEmpty()) << context.Dialogs.join(u'|').toStdString();
        // One undo removes both insertions, the one in the head and the one at the caret.
        doc->Core().Undo();
        EXPECT_EQ(text(), withCaretText(QString()));
        // Drops the tab and the selected index together, so the index does not point at a tab that
        // is gone.
        context.Tabs.clear();
        context.Selected = -1;
    }
}

TEST_F(ScriptGenerators, TheFixedLinesOfTheFormsInBothTagCases)
{
    struct Case {
        int Page;
        std::function<void(TGeneratorPages &)> Fill;
        const char *Lower, *Upper;
    };
    // The ticker's size=2 is the length of its longest line, "bc". In the colour row the blank
    // repeats the Red of "a", and "b" moves on to Purple.
    const Case cases[] = {
        {gpTicker, [](TGeneratorPages &p) { p.TickerText->setPlainText(QStringLiteral("a\nbc")); },
         "<form name=\"tickform\"><input type=text name=\"tickfield\" size=2></form>\r",
         "<FORM NAME=\"tickform\"><INPUT TYPE=text NAME=\"tickfield\" SIZE=2></FORM>\r"},
        {gpTimeDate, [](TGeneratorPages &) {},
         "<form name=\"clock\" onsubmit=\"0\"><input type=\"text\" name=\"IN\" size=20 value=\"\"></form>\r",
         "<FORM NAME=\"clock\" ONSUBMIT=\"0\"><INPUT TYPE=\"text\" NAME=\"IN\" SIZE=20 VALUE=\"\"></FORM>\r"},
        {gpMarquee, [](TGeneratorPages &p) { p.MarqueeText->setText(QStringLiteral("Hi")); },
         "<form name=\"marqueeform\"><input type=\"text\" name=\"marquee\" size=\"60\"></form>\r",
         "<FORM NAME=\"marqueeform\"><INPUT TYPE=\"text\" NAME=\"marquee\" SIZE=\"60\"></FORM>\r"},
        {gpTextEffects, [](TGeneratorPages &p) { p.EffectText->setText(QStringLiteral("a b")); },
         "<font color=\"Red\">a</font><font color=\"Red\"> </font><font color=\"Purple\">b</font>\r",
         "<FONT COLOR=\"Red\">a</FONT><FONT COLOR=\"Red\"> </FONT><FONT COLOR=\"Purple\">b</FONT>\r"},
        {gpTextEffects,
         [](TGeneratorPages &p) {
             p.EffectText->setText(QStringLiteral("abcde"));
             p.SizeVariation->setChecked(true);
             // With the low bound at 1 and the high one at 3, "abcde" climbs and turns: 1, 2, 3,
             // 2, 1.
             p.SizeHigh->setValue(3);
         },
         "<font size=\"1\">a</font><font size=\"2\">b</font><font size=\"3\">c</font><font size=\"2\">d</font>"
         "<font size=\"1\">e</font>\r",
         "<FONT SIZE=\"1\">a</FONT><FONT SIZE=\"2\">b</FONT><FONT SIZE=\"3\">c</FONT><FONT SIZE=\"2\">d</FONT>"
         "<FONT SIZE=\"1\">e</FONT>\r"},
    };
    for (const Case &c : cases) {
        for (bool upper : {false, true}) {
            SCOPED_TRACE(QStringLiteral("page %1, %2").arg(c.Page).arg(upper ? "upper" : "lower").toStdString());
            upperCase(upper);
            TGeneratorPages &p = open(c.Page);
            c.Fill(p);
            form->sbPasteToEditorClick();
            const QString caret = QString::fromUtf8(upper ? c.Upper : c.Lower);
            // Checks that the form fills the body exactly, from the line after <body> up to
            // </body>; the script in the head is left to the next test.
            EXPECT_TRUE(text().contains(QStringLiteral("<body>\r") + caret + QStringLiteral("</body>")))
                << text().toStdString();
            EXPECT_TRUE(closed());
            doc->Core().Undo();
            EXPECT_EQ(text(), withCaretText(QString()));
            context.Tabs.clear();
            context.Selected = -1;
            // Some generators show a note after pasting, so the list is emptied between rounds.
            context.Dialogs.clear();
        }
    }
}

// The head script of each generator: the lines that carry what it does, and its note.
TEST_F(ScriptGenerators, HeadScriptsAndNotes)
{
    // HeadLines are whole lines that must occur before </head>, and an empty Note means that no
    // message may appear.
    struct Case {
        const char *Name;
        int Page;
        std::function<void(TGeneratorPages &)> Fill;
        QStringList HeadLines;
        QString Note;
    };
    // The ticker's closing line break adds no empty third entry to the array. The marquee wraps at
    // 36, the 2 characters of "Hi" plus the 34 blanks around them.
    const Case cases[] = {
        {"scroller, medium", gpScroller, [](TGeneratorPages &p) { p.ScrollText->setText(QStringLiteral("Hello")); },
         {"<script language=\"JavaScript\">", "var POSITION = 100", "var DELAY    = 50", "var MESSAGE  = \"Hello\"",
          "  window.status = scroll.out;", "</script>"},
         QStringLiteral("Active this Javascript by inserting onLoad=\"scroller()\" in the body tag.")},
        {"scroller, very fast", gpScroller,
         [](TGeneratorPages &p) {
             p.ScrollText->setText(QStringLiteral("Hello"));
             // The last field of this row shows the effect: index 4 gives a delay of 10, where the
             // untouched list gives 50.
             p.ScrollSpeed->setCurrentIndex(4);
         },
         {"var DELAY    = 10"}, QStringLiteral("Active this Javascript by inserting onLoad=\"scroller()\" in the body tag.")},
        {"ticker, a and bc", gpTicker, [](TGeneratorPages &p) { p.TickerText->setPlainText(QStringLiteral("a\nbc\n")); },
         {"var tl = new Array(", "\"a\",", "\"bc\"", ");", "    setTimeout(\"textticker()\", 50);",
          "    setTimeout(\"textticker()\", 1000);"},
         QString::fromUtf8("Activate this Javascript by inserting \u00B4onLoad=\"textticker()\"\u00B4 in the body tag.")},
        {"marquee, Hi", gpMarquee, [](TGeneratorPages &p) { p.MarqueeText->setText(QStringLiteral("Hi")); },
         {"  var text = \"                     \" + \"Hi\" + \"             \";", "  if (position > 36) position = 0;",
          "  id = setTimeout(\"marquee()\", 1000 / 10);", "function action() {"},
         QString()},
        {"time and date", gpTimeDate, [](TGeneratorPages &) {},
         {"// Start this script with onLoad=\"startclock()\" in the body tag.", "  document.clock.IN.value = new Date();",
          "  timerID = setTimeout(\"showtime()\", 1000);"},
         QString()},
    };
    upperCase(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        open(c.Page);
        c.Fill(*form->Generators);
        form->sbPasteToEditorClick();
        const QString all = text();
        const qsizetype head = all.indexOf(QStringLiteral("</head>"));
        // Cuts the text at </head>, so a line written at the caret cannot satisfy the check.
        const QString before = all.left(head);
        // The line ends on both sides make this match complete lines, not parts of longer ones.
        for (const QString &line : c.HeadLines)
            EXPECT_TRUE(before.contains(QStringLiteral("\r") + line + QStringLiteral("\r"))) << line.toStdString();
        EXPECT_EQ(context.Dialogs, c.Note.isEmpty() ? QStringList{} : QStringList{c.Note});
        EXPECT_TRUE(closed());
        doc->Core().Undo();
        EXPECT_EQ(text(), withCaretText(QString()));
        context.Tabs.clear();
        context.Selected = -1;
        context.Dialogs.clear();
    }
}

TEST_F(ScriptGenerators, UserTextMakesWorkingStringLiterals)
{
    // These 20 characters hold what could break a quoted string: double quotes, a backslash and a
    // closing script tag. The last check of this test expects the marquee to wrap at 54, which is
    // 20 plus 34 blanks; the escaped text has 24 characters and would give 58.
    const QString typed = QStringLiteral("Say \"hi\" \\ </script>");
    // Quotes and the backslash get a backslash in front, and "</" becomes "<\/". JavaScript reads
    // that as the same text, but an HTML parser no longer sees an end tag in it.
    const QString literal = QStringLiteral("\"Say \\\"hi\\\" \\\\ <\\/script>\"");
    struct Case {
        int Page;
        std::function<void(TGeneratorPages &)> Fill;
    };
    const Case cases[] = {
        {gpScroller, [&](TGeneratorPages &p) { p.ScrollText->setText(typed); }},
        {gpTicker, [&](TGeneratorPages &p) { p.TickerText->setPlainText(typed); }},
        {gpMarquee, [&](TGeneratorPages &p) { p.MarqueeText->setText(typed); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Page);
        open(c.Page);
        c.Fill(*form->Generators);
        form->sbPasteToEditorClick();
        const QString all = text();
        EXPECT_TRUE(all.contains(literal)) << all.toStdString();
        // Only the generator's own closing tag ends a script.
        EXPECT_EQ(all.count(QStringLiteral("</script>"), Qt::CaseInsensitive), 1);
        context.Tabs.clear();
        context.Selected = -1;
        context.Dialogs.clear();
    }
    // The marquee wraps after its own text, not after the escaped one.
    EXPECT_EQ(MarqueeScript(typed, 60).InHead.count(TScriptLine{QStringLiteral("  if (position > 54) position = 0;")}), 1);
}

TEST(TextEffects, TheColoursComeRoundAgainAndBlanksChangeNothing)
{
    // Ten colours are used in turn, so "a" to "j" take Red to Maroon and "k" starts again at Red.
    // A blank takes the current colour without moving on: Red before "a", Maroon after "j".
    const QString out = TextEffectsScript(QStringLiteral(" abcdefghij k"), true, 1, 7).AtCaret.value(0).Text;
    QStringList colours;
    // Collects the values in order by stepping from one attribute to the next; 7 is the length of
    // COLOR=" up to the value. The function gives upper-case names, so the search can be exact.
    for (qsizetype at = out.indexOf(QStringLiteral("COLOR=\"")); at >= 0; at = out.indexOf(QStringLiteral("COLOR=\""), at + 1))
        colours << out.mid(at + 7, out.indexOf(u'"', at + 7) - at - 7);
    EXPECT_EQ(colours, (QStringList{"Red", "Red", "Purple", "Yellow", "Navy", "Fuchsia", "Aqua", "Olive", "Lime", "Blue",
                                    "Maroon", "Maroon", "Red"}));
    // Sizes rise after each character that is no blank, and turn at either bound.
    const QString sizes = TextEffectsScript(QStringLiteral("a bcdefg"), false, 2, 4).AtCaret.value(0).Text;
    QStringList seen;
    // Reads one digit after the 6 characters of SIZE=", which is enough for bounds of 2 and 4. The
    // blank after "a" already shows 3 and "b" shows 3 too, because the blank did not advance the
    // size.
    for (qsizetype at = sizes.indexOf(QStringLiteral("SIZE=\"")); at >= 0; at = sizes.indexOf(QStringLiteral("SIZE=\""), at + 1))
        seen << sizes.mid(at + 6, 1);
    EXPECT_EQ(seen, (QStringList{"2", "3", "3", "4", "3", "2", "3", "4"}));
}

TEST_F(ScriptGenerators, TheFadeTakesTheBodysBackground)
{
    struct Case {
        const char *Body;
        int Start; // 0 black, 1 white, 2 gray
        const char *Calls; // the fadein and fadeout calls, or the note when nothing is written
    };
    // The fade-in runs from the chosen start colour to the background and the fade-out runs back.
    // Hex digits come out in lower case, the last of two bgcolor attributes wins, and a body
    // without one counts as white. Three-digit values, letters outside the hex range and a name
    // such as "wheat" are refused.
    const Case cases[] = {
        {"<body bgcolor=\"#00Ff80\">", 1, "fade(255,255,255, 0x00,0xff,0x80, 64);|fade(0x00,0xff,0x80, 255,255,255, 64);"},
        {"<body bgcolor='#ffffff' text=black>", 0, "fade(0,0,0, 0xff,0xff,0xff, 64);|fade(0xff,0xff,0xff, 0,0,0, 64);"},
        {"<body bgcolor=blue>", 2, "fade(180,180,180, 0x00,0x00,0xFF, 64);|fade(0x00,0x00,0xFF, 180,180,180, 64);"},
        {"<BODY BGCOLOR=\"Fuchsia\">", 0, "fade(0,0,0, 0xFF,0x00,0xFF, 64);|fade(0xFF,0x00,0xFF, 0,0,0, 64);"},
        {"<body bgcolor=red bgcolor=\"silver\">", 0, "fade(0,0,0, 0xC0,0xC0,0xC0, 64);|fade(0xC0,0xC0,0xC0, 0,0,0, 64);"},
        {"<body>", 0, "fade(0,0,0, 255,255,255, 64);|fade(255,255,255, 0,0,0, 64);"},
        {"<body bgcolor=\"#fff\">", 0, "Could not interpret BGCOLOR value in the current document."},
        {"<body bgcolor=\"#ggffff\">", 0, "Could not interpret BGCOLOR value in the current document."},
        {"<body bgcolor=\"wheat\">", 0, "Could not interpret BGCOLOR value in the current document."},
        {"", 0,
         "Before you can paste this script, please fill the current document with the basic tags "
         "(<HTML>,<TITLE>,<HEAD>)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Body);
        // The body tag varies between rows; the row with an empty one leaves the document without
        // a body tag although it has a head.
        const QByteArray page = QByteArray("<html>\r<head>\r</head>\r") + c.Body + "\r<p>|x</p>\r</html>";
        TGeneratorPages &p = open(gpFade, page.constData());
        (c.Start == 1 ? p.FadeWhite : c.Start == 2 ? p.FadeGray : p.FadeBlack)->setChecked(true);
        const QString original = text();
        // Remembered so that a refused paste can be shown to leave the caret as well as the text
        // alone.
        const qint64 caret = doc->SelStart();
        form->sbPasteToEditorClick();
        const QStringList calls = QString::fromUtf8(c.Calls).split(u'|');
        // The two calls are joined by "|", so a string that does not split is the message of a
        // refusal.
        if (calls.size() == 1) {
            EXPECT_EQ(context.Dialogs, calls);
            EXPECT_EQ(text(), original);
            EXPECT_EQ(doc->SelStart(), caret);
            EXPECT_EQ(doc->SelLength(), 0);
            EXPECT_FALSE(closed());
        } else {
            EXPECT_TRUE(text().contains(QStringLiteral("\r  ") + calls[0] + QStringLiteral("\r"))) << text().toStdString();
            EXPECT_TRUE(text().contains(QStringLiteral("\r  ") + calls[1] + QStringLiteral("\r")));
            // The script ends with the fade-in call commented out, directly before </head>. That
            // is the line which the note tells the user to uncomment.
            EXPECT_TRUE(text().contains(QStringLiteral("\r// fadein()\r//-->\r</script>\r</head>")));
            // Stops here if there is no message, as the next line reads the first entry.
            ASSERT_EQ(context.Dialogs.size(), 1);
            EXPECT_TRUE(context.Dialogs[0].startsWith(
                QStringLiteral("To activate the fadein effect uncomment the last line in the script")));
            EXPECT_TRUE(closed());
            doc->Core().Undo();
            EXPECT_EQ(text(), original);
        }
        context.Tabs.clear();
        context.Selected = -1;
        context.Dialogs.clear();
    }
}

TEST_F(ScriptGenerators, WhatCannotBeWrittenLeavesTheWindowOpen)
{
    // FormWritten marks the generators that have already put their form at the caret when the
    // missing head is noticed.
    struct Case {
        const char *Name;
        int Page;
        const char *Document;
        std::function<void(TGeneratorPages &)> Fill;
        const char *Message;
        bool FormWritten;
    };
    const auto noHead = "No <head> section found in the current document.";
    // The first rows lack input and are refused before anything is written. The scroller writes to
    // the head alone, so without a head it leaves no trace, while the URL selector and the clock
    // do.
    const Case cases[] = {
        {"no URLs", gpUrlSelector, Page, [](TGeneratorPages &p) { fillUrls(p, {{"", ""}}); },
         "No URLs or descriptions specified.", false},
        {"no scroller text", gpScroller, Page, [](TGeneratorPages &) {}, "No text specified.", false},
        {"no ticker text", gpTicker, Page, [](TGeneratorPages &) {}, "No ticker text specified.", false},
        {"no marquee text", gpMarquee, Page, [](TGeneratorPages &) {}, "No marquee text specified.", false},
        {"no effect text", gpTextEffects, Page, [](TGeneratorPages &) {},
         "Please enter the text you want the effect apply to.", false},
        {"the scroller without a head", gpScroller, "<p>|</p>",
         [](TGeneratorPages &p) { p.ScrollText->setText(QStringLiteral("x")); }, noHead, false},
        {"the URL selector without a head", gpUrlSelector, "<p>|</p>",
         [](TGeneratorPages &p) { fillUrls(p, {{"Home", "index.htm"}}); }, noHead, true},
        {"the clock without a head", gpTimeDate, "<p>|</p>", [](TGeneratorPages &) {}, noHead, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        open(c.Page, c.Document);
        c.Fill(*form->Generators);
        QString original = QString::fromUtf8(c.Document);
        original.remove(u'|');
        form->sbPasteToEditorClick();
        EXPECT_EQ(context.Dialogs, QStringList{QString::fromUtf8(c.Message)});
        EXPECT_FALSE(closed());
        if (c.FormWritten) {
            // The form is in the document but no script is. One undo brings the original back, so
            // the comparison below holds for both kinds of row.
            EXPECT_TRUE(text().startsWith(QStringLiteral("<p><form")));
            EXPECT_FALSE(text().contains(QStringLiteral("<script")));
            doc->Core().Undo();
        }
        EXPECT_EQ(text(), original);
        context.Tabs.clear();
        context.Selected = -1;
        context.Dialogs.clear();
    }
}

TEST_F(ScriptGenerators, ACaretBeforeTheHeadStillFindsItsEnd)
{
    // The caret is at 0, so the form goes in ahead of the head and pushes </head> further along;
    // the script must still land directly in front of it.
    open(gpTimeDate, "|<html><head></head><body></body></html>");
    form->sbPasteToEditorClick();
    // No tag case is set in this test, so lower case is what a missing setting gives.
    EXPECT_TRUE(text().startsWith(QStringLiteral("<form name=\"clock\"")));
    EXPECT_TRUE(text().contains(QStringLiteral("//-->\r</script>\r</head><body>")));
    EXPECT_TRUE(closed());
}

TEST_F(ScriptGenerators, NoWritableDocumentNoPasteButton)
{
    open(gpTimeDate);
    EXPECT_TRUE(form->sbPasteToEditor->isEnabled());
    doc->ReadOnly = true;
    // Leaving the node and coming back is what refreshes the button; changing ReadOnly alone does
    // not.
    form->tvTopics->setCurrentItem(form->Top());
    form->tvTopics->setCurrentItem(node(gpTimeDate));
    EXPECT_FALSE(form->sbPasteToEditor->isEnabled());
    // Goes past the disabled button to show that the handler itself writes nothing into a
    // read-only document.
    form->sbPasteToEditorClick();
    EXPECT_EQ(text(), withCaretText(QString()));
    // Now there is no document at all, and after the same move away and back the button must be
    // off again.
    context.Tabs.clear();
    context.Selected = -1;
    form->tvTopics->setCurrentItem(form->Top());
    form->tvTopics->setCurrentItem(node(gpTimeDate));
    EXPECT_FALSE(form->sbPasteToEditor->isEnabled());
}

TEST_F(ScriptGenerators, TheOptionRules)
{
    TGeneratorPages &p = open(gpTextEffects);
    // Each size bound pushes the other away.
    struct Move {
        // The box to change, the value to give it, and the two bounds expected afterwards.
        QSpinBox *Box;
        int Value, Low, High;
    };
    // Each move starts from the result of the one before, so their order matters. From 6 and 7,
    // setting the high bound to 2 pushes the low one to 1; from 2 and 3, setting the high bound to
    // 7 leaves the low one at 2, as they do not meet.
    const Move moves[] = {
        {p.SizeLow, 6, 6, 7}, {p.SizeHigh, 2, 1, 2}, {p.SizeLow, 3, 3, 4}, {p.SizeHigh, 3, 2, 3}, {p.SizeHigh, 7, 2, 7},
    };
    for (const Move &m : moves) {
        m.Box->setValue(m.Value);
        EXPECT_EQ(p.SizeLow->value(), m.Low);
        EXPECT_EQ(p.SizeHigh->value(), m.High);
    }

    // "Autosize" follows the longest line until the width is clicked.
    form->show();
    form->tvTopics->setCurrentItem(node(gpTicker));
    ASSERT_TRUE(p.Autosize->isChecked());
    p.TickerText->setPlainText(QStringLiteral("abc\nlonger line\nx"));
    // "longer line" is the longest of the three, with 11 characters.
    EXPECT_EQ(p.TickerWidth->value(), 11);
    QTest::mouseClick(p.TickerWidth, Qt::LeftButton);
    EXPECT_FALSE(p.Autosize->isChecked());
    // The longest line now has one character, yet the width stays at 11 because the click turned
    // Autosize off.
    p.TickerText->setPlainText(QStringLiteral("a"));
    EXPECT_EQ(p.TickerWidth->value(), 11);

    // The URL grid grows once its last row is full.
    form->tvTopics->setCurrentItem(node(gpUrlSelector));
    ASSERT_EQ(p.UrlGrid->rowCount(), 7);
    // Row 6 is the last of seven. With a description but no address it is not full yet, so the
    // next key press adds nothing.
    p.UrlGrid->setItem(6, 0, new QTableWidgetItem(QStringLiteral("Last")));
    QTest::keyClick(p.UrlGrid, Qt::Key_Down);
    EXPECT_EQ(p.UrlGrid->rowCount(), 7);
    p.UrlGrid->setItem(6, 1, new QTableWidgetItem(QStringLiteral("last.htm")));
    QTest::keyClick(p.UrlGrid, Qt::Key_Down);
    EXPECT_EQ(p.UrlGrid->rowCount(), 8);
    // The last row is now the new empty one, so a further click must not add another.
    QTest::mouseClick(p.UrlGrid->viewport(), Qt::LeftButton);
    EXPECT_EQ(p.UrlGrid->rowCount(), 8);
    form->hide();
}

TEST_F(ScriptGenerators, ThePreviewsRunAndStop)
{
    TGeneratorPages &p = open(gpTicker);
    // Every text a preview shows, in order, however late the timers fire.
    QStringList ticker, marquee;
    // Connected before the event loop runs, since the timers cannot fire until the wait below;
    // this way the first step is caught too.
    QObject::connect(p.TickerPreview, &QLineEdit::textChanged, [&](const QString &t) { ticker << t; });
    QObject::connect(p.MarqueePreview, &QLineEdit::textChanged, [&](const QString &t) { marquee << t; });
    const QString tickerText = QStringLiteral("This is what the ticker will look like.");
    const QString marqueeText = QString(57, u' ') + QStringLiteral("This is what the marquee will look like.   ");

    // Waits for 41 changes: 39 growing prefixes of the 39-character text, one empty text, and the
    // first step of the second round.
    QTRY_VERIFY_WITH_TIMEOUT(ticker.size() >= 41, 30000);
    QStringList expected;
    for (int n = 1; n <= 39; ++n)
        expected << tickerText.left(n) + u'_';
    expected << QString() << QStringLiteral("T_");
    EXPECT_EQ(ticker.mid(0, 41), expected);
    ASSERT_GE(marquee.size(), 2);
    EXPECT_EQ(marquee[0], marqueeText);
    // The marquee moves by losing one character at its left end per step. It runs while the
    // ticker's page is the one selected.
    EXPECT_EQ(marquee[1], marqueeText.mid(1));

    p.TickerToggle->click();
    // One button both stops and starts, and its label names what the next click will do.
    EXPECT_FALSE(p.TickerTimer.isActive());
    EXPECT_EQ(p.TickerToggle->text(), QStringLiteral("Start"));
    p.TickerToggle->click();
    EXPECT_TRUE(p.TickerTimer.isActive());
    EXPECT_EQ(p.TickerToggle->text(), QStringLiteral("Stop it"));

    p.MarqueeToggle->click();
    EXPECT_FALSE(p.MarqueeTimer.isActive());
    EXPECT_EQ(p.MarqueeToggle->text(), QStringLiteral("Start"));
    // Emptied while the timer is stopped, so the first entry after the restart comes from the new
    // run.
    marquee.clear();
    p.MarqueeToggle->click();
    EXPECT_EQ(p.MarqueeToggle->text(), QStringLiteral("Stop it"));
    // Restarted, it shows the text from its first position again.
    QTRY_VERIFY_WITH_TIMEOUT(!marquee.isEmpty(), 10000);
    EXPECT_EQ(marquee[0], marqueeText);
}

} // namespace
