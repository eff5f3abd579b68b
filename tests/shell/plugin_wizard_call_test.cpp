// The plug-in wizard call from the window: routing, the exchange file, the
// library loaded beside the program, and the wizard's text in the document.
#include "main_form_fixture.h"

#include "editor/control/editor_messages.h"
#include "platform/file_names.h"
#include "shell/common/tag_text.h"
#include "shell/common/wizard_exchange.h"
#include "tests/shell/test_wizard_text.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

// Defined in the global namespace, where QString lives, so that googletest finds it by argument
// lookup and shows failed comparisons as readable text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The settings section through which the tests and the test library talk. A test writes Text,
// Result, Set and Write as orders; the library leaves Calls, Entry, ExchangeText and the other
// records.
const QString kWizard = QStringLiteral("testwizard");

// A row of the plug-in table as far as the call needs it; table() writes no menu name.
struct TRow {
    int ID;
    QString Dll, Fname;
    int Ftype;
};

// Most tests run in the same order: page() opens a document and selects in it, answer() lays down
// the wizard's reply, ExecuteCommand() or expert() makes the call, and recorded() tells what the
// library was given. ExecuteCommand() creates at the selection, apart from the body wizard, which
// first looks for a tag to edit; expert() edits the tag at the caret.
class PluginWizardCall : public MainWindowFixture {
protected:
    // The same test library goes in under two names: the default table leads to one, and rows that
    // name TestWizard.dll lead to the other.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The default table names libPelkor.so; the test library stands in for it.
        for (const char *name : {"libtestwizard.so", "libPelkor.so"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEST_WIZARD), programDir.filePath(QString::fromLatin1(name))));
    }

    // The form's own settings object, so orders written here and records read here pass through
    // the same object the program uses.
    TIniFile &ini() { return *form->Ini; }
    QString exchangeFile() const { return configDir() + QStringLiteral("settings/inter.dat"); }
    // What the wizard recorded of its last call.
    QString recorded(const char *key)
    {
        // Records are stored escaped because an ini value is a single line, while an exchanged tag
        // can hold line breaks.
        return UnescapeWizardText(ini().ReadString(kWizard, QString::fromLatin1(key), {}));
    }
    // Tells of any call since the section was last erased, not of the latest command. A test that
    // expects no call after an earlier one has to erase the section first.
    bool called() { return !ini().ReadString(kWizard, QStringLiteral("Calls"), {}).isEmpty(); }

    // INT_MIN means no result was given: the Result key is then left as it is, so a value from an
    // earlier answer in the same test stays in force.
    void answer(const QString &text, int result = INT_MIN)
    {
        ini().WriteString(kWizard, QStringLiteral("Text"), text);
        if (result != INT_MIN)
            ini().WriteInteger(kWizard, QStringLiteral("Result"), result);
    }
    // Replaces the whole table. The section is erased first, or rows of a longer old table would
    // stay behind the new ones. Keys count from 1: rows[0] becomes ID1, Dll1, Fname1 and Ftype1.
    void table(const QList<TRow> &rows)
    {
        ini().EraseSection(QStringLiteral("Plugins"));
        QList<QPair<QString, QString>> values{{QStringLiteral("ExpertCount"), QString::number(rows.size())}};
        for (int i = 0; i < rows.size(); ++i) {
            const QString n = QString::number(i + 1);
            values << qMakePair(QStringLiteral("ID") + n, QString::number(rows[i].ID))
                   << qMakePair(QStringLiteral("Dll") + n, rows[i].Dll)
                   << qMakePair(QStringLiteral("Fname") + n, rows[i].Fname)
                   << qMakePair(QStringLiteral("Ftype") + n, QString::number(rows[i].Ftype));
        }
        ini().WriteValues(QStringLiteral("Plugins"), values);
    }

    // A document of its own, coloured by the HTML scheme, with the text selected.
    TSyntaxEditor *page(const QByteArray &bytes, const QString &selected = QString())
    {
        // Static, so that each page gets a file name of its own even when a test opens several.
        static int counter = 0;
        TEditorEntry *entry = open(put(QStringLiteral("page%1.htm").arg(++counter), bytes));
        // ASSERT_NE cannot be used in a function that returns a value, hence the expectation
        // followed by a plain return.
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        TSyntaxEditor *editor = entry->Memo.data();
        const TTextStore &store = editor->Store();
        // Colouring goes on after the file is open. The last row having its styles is taken as the
        // sign that it is done, with 10 s as the limit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
        if (!selected.isEmpty())
            select(selected);
        return editor;
    }
    // Searches the stored text, where a line ends in a single CR, and takes the first match. A
    // length of 0 sets just a caret: select("size", 2, 0) puts it between "si" and "ze". Without a
    // length the selection is as long as the searched text.
    void select(const QString &stored, qint64 plus = 0, qint64 length = -1)
    {
        TSyntaxEditor *editor = form->CurrentEditor();
        const qsizetype at = text().indexOf(stored);
        ASSERT_GE(at, 0) << stored.toStdString();
        editor->Core().SetSelection(at + plus, at + plus + (length < 0 ? stored.size() : length));
    }
    QString text() const { return form->CurrentEditor()->Store().Text(); }
    QString selected() const { return form->CurrentEditor()->GetSelText(); }
    void undo() { form->CurrentEditor()->PerformMessage(EM_UNDO, 0, 0); }

    // The editor pop-up's "E&xpert" item, whose Tag the pop-up sets to the plug-in number.
    void expert(int command)
    {
        QAction expert1(QStringLiteral("E&xpert"));
        expert1.setObjectName(QStringLiteral("Expert1"));
        expert1.setData(command);
        form->OpClick(&expert1);
    }
};

TEST_F(PluginWizardCall, FontAroundTheSelectionUndoneInOneStep)
{
    page("<p>Say Hello there</p>\r\n", QStringLiteral("Hello"));
    // The result is the number of characters that go before the selection: the opening tag has 16,
    // and the rest, the closing tag, goes behind.
    answer(QStringLiteral("<font size=\"+1\"></font>"), 16);
    // A file left from before, so the record ExchangeExisted = 0 further down proves that the
    // program deleted it ahead of the call.
    WriteFile(exchangeFile(), "left over\r\n");
    const QPoint mouse = QCursor::pos();
    form->ExecuteCommand(5002);

    EXPECT_EQ(text(), "<p>Say <font size=\"+1\">Hello</font> there</p>\r");
    EXPECT_EQ(selected(), "Hello");
    EXPECT_TRUE(prompts.isEmpty());
    // Creating: the wizard finds no exchange file and gets the eight arguments.
    EXPECT_EQ(recorded("Entry"), "FONT");
    EXPECT_EQ(recorded("ExchangeExisted"), "0");
    // The window is recorded as a hexadecimal address. The cast makes sure it is the address of
    // the QWidget part, which need not be that of the whole form.
    EXPECT_EQ(recorded("AppWindow"), QString::number(quintptr(static_cast<QWidget *>(form.get())), 16));
    EXPECT_EQ(recorded("IniFileName"), ini().FileName());
    EXPECT_EQ(recorded("ExchangeFileName"), exchangeFile());
    EXPECT_EQ(recorded("FolderPath"), AddSlash(form->CurrentDir));
    EXPECT_TRUE(recorded("FolderPath").endsWith(u'/'));
    EXPECT_EQ(recorded("SelectedText"), "Hello");
    EXPECT_EQ(recorded("DocumentFileName"), form->CurrentEntry()->FileName);
    EXPECT_EQ(recorded("MouseX"), QString::number(mouse.x()));
    EXPECT_EQ(recorded("MouseY"), QString::number(mouse.y()));
    EXPECT_EQ(form->LastWrapBefore, "<font size=\"+1\">");
    EXPECT_EQ(form->LastWrapAfter, "</font>");

    // One step has to take back both tags, although they stand on either side of the selection.
    undo();
    EXPECT_EQ(text(), "<p>Say Hello there</p>\r");
}

TEST_F(PluginWizardCall, SplitsOfTheWizardsText)
{
    // With Ftype 0 the result splits the answer around the selection: 0 puts all of it behind, and
    // a number past the end puts all of it before. With Ftype 1 the answer takes the selection's
    // place. The CR LF answer is 23 characters long, so 24 covers it whole, and its line breaks
    // are stored as CR. Text after Ctrl-Z is dropped. For "<b><i></i></b>" with 6, "<b><i>" goes
    // before, but the repeat keeps only "<b>".
    struct Case {
        const char *name;
        int command; // default table: 5002 font (Ftype 0), 5003 link (Ftype 1)
        QString output;
        int result;
        QString expect;         // the line after the call
        QString selectedAfter;
        QString repeatBefore;  // what Repeat last puts before
    } cases[] = {
        {"link replaces the selection", 5003, "<a href=\"x.htm\">Hello</a>", 16, "<a href=\"x.htm\">Hello</a>", "",
         "<a href=\"x.htm\">"},
        {"whole length before", 5002, "<hr>", 4, "<hr>Hello", "Hello", "<hr>"},
        {"result beyond the end", 5002, "<b></b>", 999, "<b></b>Hello", "Hello", "<b>"},
        {"result 0", 5002, "<br>", 0, "Hello<br>", "Hello", ""},
        {"CR LF output of its own length", 5002, "<ul>\\r\\n<li>a</li>\\r\\n</ul>", 24, "<ul>\r<li>a</li>\r</ul>Hello",
         "Hello", "<ul>"},
        {"Ctrl-Z ends the file", 5002, "<i></i>\\zjunk", 3, "<i>Hello</i>", "Hello", "<i>"},
        {"Repeat last gets only the first tag", 5002, "<b><i></i></b>", 6, "<b><i>Hello</i></b>", "Hello", "<b>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page("Hello\r\n", QStringLiteral("Hello"));
        answer(c.output, c.result);
        form->ExecuteCommand(c.command);
        EXPECT_EQ(text(), c.expect + QStringLiteral("\r"));
        EXPECT_EQ(selected(), c.selectedAfter);
        EXPECT_EQ(form->LastWrapBefore, c.repeatBefore);
        EXPECT_TRUE(prompts.isEmpty());
        undo();
        EXPECT_EQ(text(), "Hello\r");
    }
}

TEST_F(PluginWizardCall, CancelChangesNothing)
{
    // Creating: the exchange file stays deleted. Editing: it keeps the tag the program wrote.
    page("<p>Hello <b class=\"x\">bold</b></p>\r\n", QStringLiteral("Hello"));
    WriteFile(exchangeFile(), "old");
    // A result of -1 is the wizard's cancel. It stays in the settings and so also answers the edit
    // call further down.
    answer(QStringLiteral("<b></b>"), -1);
    form->LastWrapBefore = QStringLiteral("kept");
    form->ExecuteCommand(5002);
    EXPECT_EQ(text(), "<p>Hello <b class=\"x\">bold</b></p>\r");
    EXPECT_EQ(selected(), "Hello");
    EXPECT_FALSE(QFile::exists(exchangeFile()));
    EXPECT_EQ(form->LastWrapBefore, "kept");

    table({{9001, QStringLiteral("TestWizard.dll"), QStringLiteral("FONT"), 0}});
    // The selected word lies inside the tag, which is enough for the edit mode to find the whole
    // of it.
    select(QStringLiteral("class"));
    expert(9001);
    EXPECT_EQ(recorded("ExchangeExisted"), "1");
    EXPECT_EQ(text(), "<p>Hello <b class=\"x\">bold</b></p>\r");
    EXPECT_EQ(ReadFile(exchangeFile()), "<b class=\"x\">\r\n");
    // With nothing to undo, the cancelled calls cannot have made an edit, not even one that put
    // back the same text.
    EXPECT_TRUE(form->CurrentEditor()->PerformMessage(EM_CANUNDO, 0, 0) == 0);
}

// A read-only document is named before any wizard opens, in both modes, and
// keeps its text and the exchange file as they were.
TEST_F(PluginWizardCall, AReadOnlyDocumentIsNamedAndGetsNothing)
{
    TSyntaxEditor *editor = page("<p>Hello <b class=\"x\">bold</b></p>\r\n", QStringLiteral("Hello"));
    ASSERT_NE(editor, nullptr);
    // Set after page(), which still needs the editor to take the file and its selection as usual.
    editor->ReadOnly = true;
    answer(QStringLiteral("<b></b>"), 3);
    WriteFile(exchangeFile(), "old");
    const QString message = QStringLiteral("\"") + form->CurrentEntry()->FileName +
                            QStringLiteral("\" is read-only: nothing was inserted.");
    form->ExecuteCommand(5002);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, message);
    EXPECT_EQ(prompts[0].Type, mtError);
    prompts.clear();
    select(QStringLiteral("class"));
    expert(5002);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Text, message);
    EXPECT_FALSE(called());
    EXPECT_EQ(text(), "<p>Hello <b class=\"x\">bold</b></p>\r");
    // The old content shows that the refusal comes before the step that deletes or rewrites the
    // exchange file, and not merely before the call.
    EXPECT_EQ(ReadFile(exchangeFile()), "old");
}

TEST_F(PluginWizardCall, EditModeReplacesTheTagAtTheCaret)
{
    page("<p>Hello <font size=\"2\">big</font></p>\r\n");
    select(QStringLiteral("size"), 2, 0);
    answer(QStringLiteral("<font size=\"7\">"), 15);
    // These mark the texts for repeating. An edited tag is no wrap around a selection, so they
    // must come through unchanged.
    form->LastWrapBefore = QStringLiteral("kept");
    form->LastWrapAfter = QStringLiteral("too");
    expert(5002);

    EXPECT_EQ(recorded("ExchangeExisted"), "1");
    EXPECT_EQ(recorded("ExchangeText"), "<font size=\"2\">\r\n");
    EXPECT_EQ(text(), "<p>Hello <font size=\"7\">big</font></p>\r");
    EXPECT_EQ(form->LastWrapBefore, "kept");
    EXPECT_EQ(form->LastWrapAfter, "too");
    undo();
    EXPECT_EQ(text(), "<p>Hello <font size=\"2\">big</font></p>\r");
}

// The image wizard's edit mode gets the whole tag whose value runs over two
// lines, and its answer replaces that tag alone.
TEST_F(PluginWizardCall, EditModeTakesATagWithALineBreakInAValue)
{
    page("<html>\r\n<img srcset=\"a.jpg 1x,\r\n            b.jpg 2x\" alt=\"x\">\r\n<p>keep me</p>\r\n</html>\r\n");
    select(QStringLiteral("srcset"), 2, 0);
    // The answer has 17 characters and the result says 15, yet the tag is replaced by all of it:
    // in this mode the split point does not show in the text.
    answer(QStringLiteral("<img src=\"c.jpg\">"), 15);
    expert(5005);
    EXPECT_TRUE(prompts.isEmpty());
    // The line break inside the value is a single CR in the document and CR LF in the exchange
    // file, and the program adds one more CR LF at the end.
    EXPECT_EQ(recorded("ExchangeText"), "<img srcset=\"a.jpg 1x,\r\n            b.jpg 2x\" alt=\"x\">\r\n");
    EXPECT_EQ(text(), "<html>\r<img src=\"c.jpg\">\r<p>keep me</p>\r</html>\r");
}

TEST_F(PluginWizardCall, EditModeOfAnElementTakesItUpToItsClosingTag)
{
    struct Case {
        const char *name;
        QByteArray page;
        QString caretAfter;  // the caret goes behind this text
        QString element;     // the element, stored line ends
        QString exchanged;   // what the exchange file holds, its line ends CR LF
    } cases[] = {
        {"anchor over two lines", "<p><a href=\"old.htm\">the\r\nlink</a> after</p>\r\n", "<a hr",
         "<a href=\"old.htm\">the\rlink</a>", "<a href=\"old.htm\">the\r\nlink</a>\r\n"},
        {"blank before the closing >", "<p><a href=\"old.htm\">the link</a > after</p>\r\n", "<a hr",
         "<a href=\"old.htm\">the link</a >", "<a href=\"old.htm\">the link</a >\r\n"},
        {"closing tag in other letter case", "<p><a\thref=\"old.htm\">the link</A> after</p>\r\n", "<a\thr",
         "<a\thref=\"old.htm\">the link</A>", "<a\thref=\"old.htm\">the link</A>\r\n"},
        {"name ends at a tab", "<p><a\thref=\"old.htm\">the link</a\t> after</p>\r\n", "<a\thr",
         "<a\thref=\"old.htm\">the link</a\t>", "<a\thref=\"old.htm\">the link</a\t>\r\n"},
    };
    // Ftype 1 makes the edit mode hand over the element up to its closing tag, where Ftype 0 hands
    // over the opening tag alone.
    table({{5003, QStringLiteral("TestWizard.dll"), QStringLiteral("LINK"), 1}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page(c.page);
        // The offset equals the length of the searched text, so the caret lands right behind it,
        // inside the opening tag.
        select(c.caretAfter, c.caretAfter.size(), 0);
        answer(QStringLiteral("<a href=\"new.htm\">the link</a>"), 18);
        expert(5003);
        EXPECT_TRUE(prompts.isEmpty());
        EXPECT_EQ(recorded("ExchangeText"), c.exchanged);
        QString expect = QString::fromUtf8(c.page);
        // The line ends have to be converted first: c.element is written with stored line ends, so
        // an element over two lines would not be found in the CR LF text.
        expect.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        expect.replace(c.element, QStringLiteral("<a href=\"new.htm\">the link</a>"));
        EXPECT_EQ(text(), expect);
    }
}

// The bracket in the name has a meaning in search patterns and must be matched as a plain
// character. The second element differs from the first in one letter of its name and has to stay
// as it is.
TEST_F(PluginWizardCall, ClosingTagOfANameWithPatternCharacters)
{
    table({{9001, QStringLiteral("TestWizard.dll"), QStringLiteral("LINK"), 1}});
    page("<x]y a=\"1\">in</x]y> <x]z>no</x]z>\r\n");
    select(QStringLiteral("a=\"1\""), 1, 0);
    answer(QStringLiteral("<x]y>new</x]y>"), 5);
    expert(9001);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(recorded("ExchangeText"), "<x]y a=\"1\">in</x]y>\r\n");
    EXPECT_EQ(text(), "<x]y>new</x]y> <x]z>no</x]z>\r");

    // No closing tag: a status message and no call.
    ini().EraseSection(kWizard);
    page("<a href=\"x\">open only\r\n");
    select(QStringLiteral("href"), 1, 0);
    expert(9001);
    EXPECT_FALSE(called());
    EXPECT_EQ(form->StatusPanelText(5), " Closing tag not found");
    EXPECT_EQ(text(), "<a href=\"x\">open only\r");
}

TEST_F(PluginWizardCall, BodyWizardEditsTheBodyTagItFinds)
{
    // The word body in the title is a trap for a search that takes text for a tag, and the
    // capitals check that letter case does not matter.
    page("<html>\r\n<head><title>body</title></head>\r\n<BODY bgcolor=\"white\">\r\n<p>Hello</p>\r\n</body>\r\n",
         QStringLiteral("Hello"));
    answer(QStringLiteral("<body text=\"red\"></body>"), 17);
    form->ExecuteCommand(5001);
    EXPECT_EQ(recorded("Entry"), "BODY");
    EXPECT_EQ(recorded("ExchangeExisted"), "1");
    EXPECT_EQ(recorded("ExchangeText"), "<BODY bgcolor=\"white\">\r\n");
    // Just the opening tag is exchanged. The whole answer goes into its place, closing tag
    // included, and the document's own closing tag stays where it was.
    EXPECT_EQ(text(), "<html>\r<head><title>body</title></head>\r<body text=\"red\"></body>\r<p>Hello</p>\r</body>\r");

    // Without a body tag it creates one at the selection, which the search left as it was.
    ini().EraseSection(kWizard);
    page("<p>Hello</p>\r\n", QStringLiteral("Hello"));
    answer(QStringLiteral("<body></body>"), 6);
    form->ExecuteCommand(5001);
    EXPECT_EQ(recorded("ExchangeExisted"), "0");
    EXPECT_EQ(text(), "<p><body>Hello</body></p>\r");
    EXPECT_EQ(selected(), "Hello");
}

// Tag and attribute names are put in capitals on both sides of the split at 15, the length of the
// opening tag. The mixed case in the answer's closing tag must not survive either.
TEST_F(PluginWizardCall, UppercaseTagsCasesBothTexts)
{
    ini().WriteBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), true);
    page("Hello\r\n", QStringLiteral("Hello"));
    answer(QStringLiteral("<font size=\"2\"></Font>"), 15);
    form->ExecuteCommand(5002);
    EXPECT_EQ(text(), "<FONT SIZE=\"2\">Hello</FONT>\r");
    EXPECT_EQ(form->LastWrapBefore, "<FONT SIZE=\"2\">");
    EXPECT_EQ(form->LastWrapAfter, "</FONT>");
}

TEST_F(PluginWizardCall, TheWizardsSettingsWritesAreSeenAtOnce)
{
    // The wizard switches the tag case in the settings file; the program's read after the call sees it.
    page("Hello\r\n", QStringLiteral("Hello"));
    answer(QStringLiteral("<b></b>"), 3);
    // The order gives section, key and value, which the library writes during its call. The answer
    // itself is in lower case, so capitals in the document can only come from a setting read
    // afterwards.
    ini().WriteString(kWizard, QStringLiteral("Set"), QStringLiteral("General|UppercaseTags|1"));
    form->ExecuteCommand(5002);
    EXPECT_EQ(text(), "<B>Hello</B>\r");
    EXPECT_EQ(ini().ReadInteger(kWizard, QStringLiteral("Calls"), 0), 1);
}

TEST_F(PluginWizardCall, UntitledDocumentAndUtf8Selection)
{
    TEditorEntry *entry = form->CurrentEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(IsUntitled(*form, entry->FileName));
    // The letters take two, three and four bytes in UTF-8, and the last one is a surrogate pair in
    // a QString. A count in the wrong unit or a lossy conversion would show.
    const QString word = QStringLiteral("Grüße € 𝄞");
    form->CurrentEditor()->SelectAll();
    form->CurrentEditor()->SetSelText(word);
    form->CurrentEditor()->SelectAll();
    answer(QStringLiteral("<b></b>"), 3);
    form->ExecuteCommand(5002);
    EXPECT_EQ(recorded("DocumentFileName"), AddSlash(entry->VirtualFolder) + QStringLiteral("noname.htm"));
    EXPECT_TRUE(recorded("DocumentFileName").endsWith(QStringLiteral("/noname.htm")));
    // Compares the bytes the wizard received, independently of how the settings file encodes its
    // text.
    EXPECT_EQ(recorded("SelectedHex"), QString::fromLatin1(word.toUtf8().toHex()));
    EXPECT_EQ(recorded("SelectedText"), word);
    // No line end follows, because the selection covered the whole document.
    EXPECT_EQ(text(), "<b>" + word + "</b>");
}

TEST_F(PluginWizardCall, LibraryAndEntryPointFailures)
{
    // A file that is found under its library name but cannot be loaded, unlike the other rows,
    // where the file or the function is missing.
    WriteFile(programDir.filePath(QStringLiteral("libbroken.so")), "not a library");
    struct Case {
        const char *name;
        TRow row;
        int command;
        QString message;
        QString secondLineStarts; // empty: one line
    } cases[] = {
        {"no row carries the number", {9001, "TestWizard.dll", "FONT", 0}, 9002,
         "The required function could not be found in an active plug-in expert. (Likely this means \"Not yet "
         "implemented...\")",
         {}},
        {"missing library", {9001, "nothere.dll", "FONT", 0}, 9001, "nothere.dll not found.", {}},
        {"empty library name", {9001, "", "FONT", 0}, 9001, " not found.", {}},
        {"a path is no library name", {9001, "../libtestwizard.so", "FONT", 0}, 9001,
         "../libtestwizard.so not found.", {}},
        {"a file that is no library", {9001, "broken.dll", "FONT", 0}, 9001, "broken.dll not found.", "\n"},
        {"missing entry point", {9001, "TestWizard.dll", "NOPE", 0}, 9001,
         "Function \"NOPE\" not found in TestWizard.dll", {}},
        {"empty entry point", {9001, "TestWizard.dll", "", 0}, 9001, "Function \"\" not found in TestWizard.dll", {}},
    };
    page("Hello\r\n", QStringLiteral("Hello"));
    answer(QStringLiteral("<b></b>"), 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        table({c.row});
        form->ExecuteCommand(c.command);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Type, mtError);
        if (c.secondLineStarts.isEmpty()) {
            EXPECT_EQ(prompts[0].Text, c.message);
        } else {
            EXPECT_TRUE(prompts[0].Text.startsWith(c.message + c.secondLineStarts)) << prompts[0].Text.toStdString();
            // More than the line break must follow the message, so the second line has to hold
            // some text. What it says is left open, as it is not the program's own wording.
            EXPECT_GT(prompts[0].Text.size(), c.message.size() + 1);
        }
        EXPECT_EQ(text(), "Hello\r");
        EXPECT_FALSE(called());
    }
}

TEST_F(PluginWizardCall, TheFirstRowOfANumberAndTheOldLibraryName)
{
    // Number 9001 stands twice, and the first row has to win. The third row uses the older library
    // name, which leads to libPelkor.so.
    table({{9001, QStringLiteral("TestWizard.dll"), QStringLiteral("TABLE"), 0},
           {9001, QStringLiteral("TestWizard.dll"), QStringLiteral("FRAME"), 0},
           {9002, QStringLiteral("pelkor.dll"), QStringLiteral("QLIST"), 0}});
    page("Hello\r\n", QStringLiteral("Hello"));
    answer(QStringLiteral("<b></b>"), 3);
    form->ExecuteCommand(9001);
    EXPECT_EQ(recorded("Entry"), "TABLE");
    form->ExecuteCommand(9002);
    EXPECT_EQ(recorded("Entry"), "QLIST");
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(PluginWizardCall, ExchangeFileThatCannotBeUsed)
{
    page("Hello\r\n", QStringLiteral("Hello"));
    answer(QStringLiteral("<b></b>"), 3);
    // A folder in its place can be neither deleted nor written: no call.
    ASSERT_TRUE(QDir().mkpath(exchangeFile()));
    form->ExecuteCommand(5002);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(exchangeFile())) << prompts[0].Text.toStdString();
    EXPECT_FALSE(called());
    prompts.clear();
    // With no tag at the selection the edit mode stops before it touches the exchange file, so the
    // folder in its place raises no message.
    expert(5002);
    ASSERT_EQ(prompts.size(), 0) << "the selection is no tag: nothing to edit";
    page("<b class=\"x\">bold</b>\r\n");
    select(QStringLiteral("class"), 1, 0);
    expert(5002);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(exchangeFile()));
    EXPECT_FALSE(called());
    // The folder has to go, or the part below would fail for the same reason as above instead of
    // testing a wizard that writes nothing.
    ASSERT_TRUE(QDir(exchangeFile()).removeRecursively());

    // The wizard leaves no exchange file to read back: named, and nothing inserted.
    prompts.clear();
    page("Hello\r\n", QStringLiteral("Hello"));
    // Orders the library to leave the exchange file unwritten. The call itself takes place, so the
    // failure shows up only when the program reads the answer.
    ini().WriteString(kWizard, QStringLiteral("Write"), QStringLiteral("0"));
    form->ExecuteCommand(5002);
    EXPECT_TRUE(called());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].Text.contains(exchangeFile()));
    EXPECT_EQ(text(), "Hello\r");
}

TEST_F(PluginWizardCall, DialogOverTheMainWindow)
{
    table({{9001, QStringLiteral("TestWizard.dll"), QStringLiteral("DIALOG"), 0}});
    struct Case {
        bool ok;
        QString expect;
    } cases[] = {{false, "Hello\r"}, {true, "<hr class=\"w\">Hello\r"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ok ? "OK" : "Cancel");
        page("Hello\r\n", QStringLiteral("Hello"));
        answer(QStringLiteral("<hr>"));
        bool modalOverWindow = false, cursorNormal = false;
        // ExecuteCommand() does not return until the dialog is closed, so the dialog is handled
        // from a timer that fires in its own event loop. If no dialog is found, both flags stay
        // false and the checks below fail.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            modalOverWindow = dialog->isModal() && dialog->parentWidget() == form.get();
            // While the dialog is open an arrow has to be the override cursor; once the command
            // has returned, no override may be left.
            cursorNormal = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::ArrowCursor;
            dialog->findChild<QLineEdit *>()->setText(QStringLiteral("<hr class=\"w\">"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            buttons->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        form->ExecuteCommand(9001);
        EXPECT_TRUE(modalOverWindow);
        EXPECT_TRUE(cursorNormal);
        EXPECT_EQ(text(), c.expect);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(PluginWizardCall, TheWizardLibraryFromTheFontCommand)
{
    // The wizard library built beside the program, in place of the test library.
    ASSERT_TRUE(QFile::remove(programDir.filePath(QStringLiteral("libPelkor.so"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_PELKOR), programDir.filePath(QStringLiteral("libPelkor.so"))));
    page("<p>Say Hello there</p>\r\n", QStringLiteral("Hello"));
    QString title, dialogClass;
    bool overWindow = false, centred = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialogClass = dialog->objectName();
        overWindow = dialog->isModal() && dialog->parentWidget() == form.get();
        // Position is judged only if the main window is visible. The centres may differ by 2
        // pixels in all, as halving odd sizes rounds.
        centred = !form->isVisible() ||
                  (dialog->frameGeometry().center() - form->frameGeometry().center()).manhattanLength() <= 2;
        dialog->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
    });
    form->ExecuteCommand(5002);
    EXPECT_EQ(title, "Font");
    EXPECT_EQ(dialogClass, "TForm1");
    EXPECT_TRUE(overWindow);
    EXPECT_TRUE(centred);
    EXPECT_EQ(text(), "<p>Say Hello there</p>\r");
    EXPECT_EQ(selected(), "Hello");
    // Cancel leaves no exchange file: it was deleted before the call, and the wizard wrote none.
    EXPECT_FALSE(QFile::exists(exchangeFile()));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PluginWizardCall, TheQuickListReplacesTheSelectionWithTheList)
{
    ASSERT_TRUE(QFile::remove(programDir.filePath(QStringLiteral("libPelkor.so"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_PELKOR), programDir.filePath(QStringLiteral("libPelkor.so"))));
    // The selection is given with stored line ends and includes the break after "blue". That break
    // must not become a fourth, empty item; it stays behind the list's closing tag.
    page("<p>\r\nred\r\ngreen\r\nblue\r\n</p>\r\n", QStringLiteral("red\rgreen\rblue\r"));
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
        QWidget *dialog = QApplication::activeModalWidget();
        EXPECT_EQ(dialog->objectName(), "TForm25");
        dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
    });
    form->ExecuteCommand(5010);
    EXPECT_EQ(text(), "<p>\r<ul>\r\t<li>red</li>\r\t<li>green</li>\r\t<li>blue</li>\r</ul>\r</p>\r");
}

} // namespace

TEST_F(PluginWizardCall, TheBodyAndImageWizardsFromTheWindow)
{
    ASSERT_TRUE(QFile::remove(programDir.filePath(QStringLiteral("libPelkor.so"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_PELKOR), programDir.filePath(QStringLiteral("libPelkor.so"))));
    // Has to be called before the command, which blocks while its dialog is open. The inner
    // function copies both pointers because it runs after this one has returned.
    auto okOn = [](const char *dialogClass, const char *title) {
        QTimer::singleShot(0, [dialogClass, title] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
            QWidget *dialog = QApplication::activeModalWidget();
            EXPECT_EQ(dialog->objectName(), dialogClass);
            EXPECT_EQ(dialog->windowTitle(), title);
            dialog->findChild<QPushButton *>(QStringLiteral("OkBtn"))->click();
        });
    };
    // The dialog is confirmed unchanged, so the tag has to come back with its attributes as they
    // were, the unquoted class included.
    page("<html>\r\n<BODY bgcolor=\"white\" class=k>\r\n<p>Hello</p>\r\n</body>\r\n", QStringLiteral("Hello"));
    okOn("TForm2", "Body");
    form->ExecuteCommand(5001);
    // The program's tag case (lower by default) applies to what the wizard wrote.
    EXPECT_EQ(text(), "<html>\r<body bgcolor=\"white\" class=k>\r<p>Hello</p>\r</body>\r");

    // The editor's pop-up on an image tag: an address stays as written.
    page("<p><img src=\"https://example.org/a.gif\" alt=x></p>\r\n");
    select(QStringLiteral("alt"), 1, 0);
    okOn("TForm2", "Image");
    expert(5005);
    // Confirming the image dialog as it is still rewrites the tag: the alt value gets quotes and a
    // border attribute is added, while the address keeps its spelling.
    EXPECT_EQ(text(), "<p><img src=\"https://example.org/a.gif\" alt=\"x\" border=\"0\"></p>\r");
}
