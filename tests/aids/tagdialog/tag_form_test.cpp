/*
 * Drives the tag dialog through the main window: a page opens with the caret in a tag, command 200
 * runs, a callback acts on the modal form, and the page's text or saved bytes are compared with
 * what is expected. SetUp installs the shipped tag data and fresh writing aids; a test that needs
 * other definitions calls useTags again before it opens a page. Most tests go through editTag,
 * which leaves the number of dialogs it answered in shown and the number of its page in pages.
 * Values read from a control are copied into the test's locals while the dialog is open and
 * checked there or after it closes.
 */
#include "../../shell/main_form_fixture.h"
#include "../../platform/second_foundry_font.h"
#include "../../shell/modal_answer.h"
#include "aids/tagdialog/tag_form.h"
#include "aids/writing_aids.h"
#include "platform/ini_lists.h"
#include "platform/tag_file_codec.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>

using namespace orv;
using namespace orv::testing;

namespace {

// "Edit tag" in the program's window on a page whose caret stands in the tag.
class TagDialog : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // useTags writes below configDir() and uses form, so the base class sets up first.
        MainWindowFixture::SetUp();
        useTags({});
    }
    // The shipped tag data, or the fixture's definition lines (tag lines with one TAB).
    void useTags(const QStringList &lines)
    {
        const QString folder = configDir() + QStringLiteral("tags/");
        QDir().mkpath(folder);
        // QFile::copy does not overwrite, so a second call with an empty list would fail its
        // assertion if the earlier files were still there.
        for (const char *name : {"tag.dat", "tagonly.dat"})
            QFile::remove(folder + QLatin1String(name));
        if (lines.isEmpty()) {
            // An ASSERT that fails here while SetUp runs makes GoogleTest skip the test body, so
            // no test goes on with half the tag data.
            for (const char *name : {"tag.dat", "tagonly.dat"})
                ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_BUILT_TAG_FOLDER "/") + QLatin1String(name),
                                        folder + QLatin1String(name)));
        } else {
            WriteFile(folder + QStringLiteral("tag.dat"), EncodeTagDatabase(lines));
            // tagonly.dat gets the root line and the tag lines alone; lines with two TABs are
            // attributes of the tag above them and stay in tag.dat. Five lines that define two
            // tags thus give an index of three.
            QStringList index{QStringLiteral("root")};
            for (const QString &line : lines)
                if (line.startsWith(u'\t') && !line.startsWith(QLatin1String("\t\t")))
                    index << line;
            WriteFile(folder + QStringLiteral("tagonly.dat"), JoinTagLines(index));
        }
        // The aids are replaced and loaded only once both files are written, so that the dialog
        // works from the definitions just put there.
        form->SetServices(std::make_unique<TWritingAids>(*form), nullptr);
        form->Aids().LoadTagDatabase();
    }
    // Runs "Edit tag" with the caret after the tag's first character; the answer
    // acts on the dialog, which then closes with Ok unless it closed itself.
    QString editTag(const QByteArray &text, const std::function<void(TTagForm &)> &act = {}, bool ok = true,
                    qint64 caret = 1)
    {
        // A page of its own each time: an open file would only come to the front.
        TSyntaxEditor *editor = page(text, 1, 1, QStringLiteral("page%1.htm").arg(++pages));
        // ASSERT needs a function that returns void, so a marker text is returned and makes the
        // caller's comparison fail.
        if (!editor)
            return QStringLiteral("(not opened)");
        const TTextStore &store = editor->Store();
        // The last row gets its styles some time after the page opens. The event loop runs until
        // they are there or ten seconds have passed, and the command is sent only then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
        // Both ends are equal, so nothing is selected; the default of 1 puts the caret just behind
        // the opening bracket.
        editor->SetSelection(caret, caret);
        // The answer has to exist before the command runs, because the modal dialog keeps
        // ExecuteCommand from returning until it is closed. The callback therefore runs inside
        // that call, while the locals it refers to are still alive.
        TModalAnswer<TTagForm> answer([&](TTagForm &dialog) {
            if (act)
                act(dialog);
            // Button2 is Ok and Button1 is Cancel. The callback may have closed the dialog
            // already, as the test with the picked image does, and then no second click follows.
            if (dialog.isVisible())
                (ok ? dialog.Button2 : dialog.Button1)->click();
        });
        form->ExecuteCommand(200);
        shown = answer.Count;
        return editor->Core().Text();
    }
    // Finds a child by type and object name and gives null if there is none. The names are those
    // of the attributes in capitals; the button beside a control has Btn in front, as in
    // BtnBGCOLOR.
    template <class T>
    static T *control(TTagForm &dialog, const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }
    // Dialogs answered during the latest editTag, 0 if the command opened none. A page that did
    // not open leaves the former value.
    int shown = 0;
    // Number in the latest page's file name; the test that saves its pages needs it to find the
    // file.
    int pages = 0;
};

// Ok on the dialog as it opened gives the tag back, untouched values as written.
TEST_F(TagDialog, OkWithoutEditsGivesTheTagBack)
{
    struct Case {
        const char *tag;
        const char *expect;
        int pathStyle = 1;
        bool lowerAllFiles = false;
    };
    // Untouched values keep their text, but the tag around them is written anew: values of known
    // attributes get double quotes, and a line break between attributes becomes a space.
    const Case cases[] = {
        {"<table border=1 bgcolor=\"#123456\">", "<table border=\"1\" bgcolor=\"#123456\">"},
        {"<img src=\"img/A.gif\" alt='two words'>", "<img src=\"img/A.gif\" alt=\"two words\">", 0, true},
        {"<img\nsrc=\"a.gif\"\nalt=\"\">", "<img src=\"a.gif\" alt=\"\">"},
        {"<p class=\"a\" class=\"b\">", "<p class=\"a\" class=\"b\">"},
        // Only an entry equal character for character is dropped as a repeat.
        {"<p title=\"Ab\" TITLE=\"aB\">", "<p title=\"Ab\" title=\"aB\">"},
        {"<p title=\"Ab\" TITLE=\"aB\" title=\"Ab\">", "<p title=\"Ab\" title=\"aB\">"},
        {"<br />", "<br />"},
        // A value for a check box travels with the unknown ones, its letters kept.
        {"<img ISMAP=Yes>", "<img ismap=Yes>"},
    };
    for (const Case &c : cases) {
        // The second case turns LowerAllFiles on and still expects A.gif with its capital, so the
        // setting must not reach a link nobody edited.
        form->PathStyle = quint16(c.pathStyle);
        form->LowerAllFiles = c.lowerAllFiles;
        QStringList colorsFirst;
        const QString text = editTag(c.tag, [&](TTagForm &dialog) {
            for (QComboBox *box : dialog.findChildren<QComboBox *>())
                if (box->property("ColorBox").toBool())
                    colorsFirst << box->itemText(0);
            // Of two class attributes the field shows the first; the comparison below proves that
            // the second is not lost.
            if (QString::fromLatin1(c.tag).contains(QLatin1String("class"))) {
                EXPECT_EQ(control<QLineEdit>(dialog, "CLASS")->text(), QStringLiteral("a"));
            }
        });
        EXPECT_EQ(text, QLatin1String(c.expect)) << c.tag;
        EXPECT_EQ(shown, 1) << c.tag;
        if (QString::fromLatin1(c.tag).contains(QLatin1String("bgcolor"))) {
            // Comparing the whole list also proves that the table's form has exactly one colour
            // box. The tag's own colour is its first item.
            EXPECT_EQ(colorsFirst, QStringList{QStringLiteral("#123456")});
        }
    }
}

// Ok on a tag of an unchanged page gives the page back: a value over two lines
// or of any length whole, and nothing after the tag lost. The caret stands two
// characters into the tag; the page is saved and its bytes compared.
TEST_F(TagDialog, OkGivesBackEveryValueWholeAndKeepsTheTextAfterTheTag)
{
    // Grows by pieces of 18 bytes or more until it has at least 54 * 1024 = 55296. The inner
    // quotes are written as entities, since plain ones would end the attribute's value.
    QByteArray json;
    for (int i = 0; json.size() < 54 * 1024; ++i)
        json += "{&quot;k&quot;:" + QByteArray::number(i) + "},";
    // An empty expect means that the saved page must equal text byte for byte. It is filled in
    // only where Ok changes the order, the quotes or the line breaks of the tag.
    struct Case {
        const char *name;
        QByteArray text;
        QByteArray tag;    // where the caret goes, two characters on
        QByteArray expect; // the saved page
    } cases[] = {
        {"title over two lines", "<html>\n<div title=\"a\nb\">t</div>\n<p>keep me</p>\n</html>\n", "<div", {}},
        {"unknown attribute over two lines", "<html>\n<div data-x=\"a\nb\">t</div>\n<p>keep me</p>\n</html>\n",
         "<div", {}},
        {"srcset over two lines",
         "<html>\n<img srcset=\"a.jpg 1x,\n            b.jpg 2x\" alt=\"x\">\n<p>keep me</p>\n</html>\n", "<img",
         "<html>\n<img alt=\"x\" srcset=\"a.jpg 1x,\n            b.jpg 2x\">\n<p>keep me</p>\n</html>\n"},
        {"only the page's end after", "<html>\n<div title=\"a\nb\">\n</html>\n", "<div", {}},
        {"54 KB value", "<html>\n<div data-json=\"" + json + "\">t</div>\n<p>keep me</p>\n</html>\n", "<div", {}},
        {"54 KB title", "<html>\n<div title=\"" + json + "\">t</div>\n<p>keep me</p>\n</html>\n", "<div", {}},
        {"comment with > before", "<html>\n<!-- a > b -->\n<div title=\"a\nb\">t</div>\n<p>keep me</p>\n</html>\n",
         "<div", {}},
        {"apostrophe in an unquoted value", "<html>\n<p title=don't>t</p>\n<p>keep me</p>\n</html>\n", "<p title",
         "<html>\n<p title=\"don't\">t</p>\n<p>keep me</p>\n</html>\n"},
        {"tag over three lines", "<html>\n<img\nsrc=\"a.gif\"\nalt=\"x\">\n<p>keep me</p>\n</html>\n", "<img",
         "<html>\n<img src=\"a.gif\" alt=\"x\">\n<p>keep me</p>\n</html>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype at = c.text.indexOf(c.tag);
        // A tag that is not found gives -1, and the caret would land at 1, inside the html tag.
        ASSERT_GE(at, 0);
        // The byte index can serve as the caret position because the pages are plain ASCII. The
        // first div starts at 7, behind the html line, so its caret goes to 9, between d and i.
        editTag(c.text, {}, true, at + 2);
        EXPECT_EQ(shown, 1);
        // Command 6 saves the page. The text editTag returns is ignored here, because only the
        // file shows the line ends and the page's end as written.
        form->ExecuteCommand(6);
        const QByteArray saved = ReadFile(doc(QStringLiteral("page%1.htm").arg(pages)));
        const QByteArray &expect = c.expect.isEmpty() ? c.text : c.expect;
        // The size gives a short first hint. The bytes are compared inside EXPECT_TRUE so that a
        // mismatch prints 300 of them and not two pages of 54 KB.
        EXPECT_EQ(saved.size(), expect.size());
        EXPECT_TRUE(saved == expect) << saved.left(300).toStdString();
    }
    EXPECT_TRUE(prompts.isEmpty());
    // A long value typed into a field comes back whole too.
    const QString typed(40000, u'x');
    // A QLineEdit takes 32767 characters unless told otherwise and cuts what is longer, so 40000
    // come back only if the form has raised that limit.
    EXPECT_EQ(editTag("<p>", [&](TTagForm &dialog) { control<QLineEdit>(dialog, "TITLE")->setText(typed); }),
              QStringLiteral("<p title=\"") + typed + QStringLiteral("\">"));
}

// The font lists name each installed family once, without the foundry the font
// database adds to a family two foundries give; the family picked is written so.
TEST_F(TagDialog, TheFontListsNameEachFamilyOnceWithoutItsFoundry)
{
    // Declared outside the loop so that it lives through both dialogs.
    const SecondFoundryFont secondFoundry;
    ASSERT_TRUE(secondFoundry.Named());
    const QString family = QLatin1String(SecondFoundryFont::Family);
    for (const char *tag : {"<font face=\"x\">", "<basefont face=\"x\">"}) {
        SCOPED_TRACE(tag);
        QStringList items;
        const QString text = editTag(tag, [&](TTagForm &dialog) {
            auto *box = control<QComboBox>(dialog, "FACE");
            ASSERT_TRUE(box);
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            // A family that is not listed gives -1, which selects nothing, and the comparison of
            // the tag below then fails.
            box->setCurrentIndex(box->findText(family));
        });
        // Catches a missing family as well as a repeated one.
        EXPECT_EQ(items.count(family), 1);
        // Qt tells families of the same name apart as "Name [Foundry]", so an item with " [" in it
        // and "]" at its end still carries the foundry.
        for (const QString &item : std::as_const(items))
            EXPECT_FALSE(item.endsWith(u']') && item.contains(QLatin1String(" ["))) << item.toStdString();
        EXPECT_EQ(text, QString::fromLatin1(tag).replace(QStringLiteral("\"x\""), u'"' + family + u'"'));
    }
}

// An element of the current standard: its attributes show in their controls,
// and Ok gives the tag back.
TEST_F(TagDialog, AVideoTagShowsItsAttributesAndComesBackOnOk)
{
    QString source, title;
    QStringList names;
    bool controls = false, preloadValues = false;
    const QString text = editTag("<video src=a.mp4 controls>", [&](TTagForm &dialog) {
        title = dialog.windowTitle();
        // A control that is missing leaves its variable at the starting value, so the checks after
        // the dialog fail and the callback does not crash.
        if (auto *box = control<QComboBox>(dialog, "SRC"))
            source = box->currentText();
        if (auto *check = control<QCheckBox>(dialog, "CONTROLS"))
            controls = check->isChecked();
        // The tag has no preload, so the box must offer the value metadata but show nothing; a
        // preselected value would be written on Ok.
        if (auto *box = control<QComboBox>(dialog, "PRELOAD"))
            preloadValues = box->findText(QStringLiteral("metadata")) >= 0 && box->currentText().isEmpty();
        for (const auto &c : dialog.Controls())
            names << c.Control->objectName();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, QStringLiteral("video Tag"));
    // The link as the path it resolves to beside the page.
    EXPECT_TRUE(source.endsWith(QLatin1String("/a.mp4"))) << source.toStdString();
    EXPECT_TRUE(controls);
    EXPECT_TRUE(preloadValues);
    // Its own attributes first, then the shared ones.
    EXPECT_EQ(names.mid(0, 12), (QStringList{"SRC", "CROSSORIGIN", "POSTER", "PRELOAD", "AUTOPLAY", "PLAYSINLINE",
                                             "LOOP", "MUTED", "CONTROLS", "WIDTH", "HEIGHT", "ID"}));
    // The box showed a full path, yet the untouched link is written as a.mp4, and controls stays a
    // bare name.
    EXPECT_EQ(text, QStringLiteral("<video src=\"a.mp4\" controls>"));
}

// Covers names that cannot serve as control names as they are, and a tag that closes with two
// hyphens before the bracket.
TEST_F(TagDialog, TheFixturesNamesAndAClosingCommentComeBackAsWritten)
{
    useTags({QStringLiteral("\tp~1~~~~~1"), QStringLiteral("\t\txml:lang=~1~~Language~0~-1"),
             QStringLiteral("\t\tdata_x=~1~~Data~0~-1"), QStringLiteral("\t!--#echo~1~~~~~0"),
             QStringLiteral("\t\tvar=~1~~Variable~0~-1")});
    QStringList names;
    // The result follows the order of the definitions, so xml:lang moves ahead of data_x. onfoo is
    // not defined: it goes last and keeps its missing quotes.
    EXPECT_EQ(editTag("<p data_x=1 xml:lang=de onfoo=y>",
                      [&](TTagForm &dialog) {
                          for (const auto &c : dialog.Controls())
                              names << c.Control->objectName();
                      }),
              QStringLiteral("<p xml:lang=\"de\" data_x=\"1\" onfoo=y>"));
    // The colon and the underscore both turn into 1 in the control's name, and onfoo gets no
    // control.
    EXPECT_EQ(names, (QStringList{QStringLiteral("XML1LANG"), QStringLiteral("DATA1X")}));
    // The hyphens belong to the end of the tag. They must come back right after the value, neither
    // inside it nor as an attribute.
    EXPECT_EQ(editTag("<!--#echo var=\"x\"-->", [](TTagForm &dialog) {
                  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("!--#echo Tag"));
              }),
              QStringLiteral("<!--#echo var=\"x\"-->"));
}

TEST_F(TagDialog, TypedValuesAreQuotedSafelyAndTagCaseLeavesValuesAlone)
{
    struct Case {
        const char *typed;
        const char *expect;
    };
    // A value with double quotes only is put between apostrophes. One that holds both kinds stays
    // between double quotes, and its own double quotes become entities.
    for (const Case &c : {Case{"say \"hi\"", "<p title='say \"hi\"'>"},
                          Case{"it's \"x\"", "<p title=\"it's &quot;x&quot;\">"}}) {
        EXPECT_EQ(editTag("<p>", [&](TTagForm &dialog) { control<QLineEdit>(dialog, "TITLE")->setText(c.typed); }),
                  QLatin1String(c.expect));
    }
    // Switched on only now, because the two cases above expect names in small letters.
    form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("UppercaseTags"), true);
    // Both names turn to capitals and both values keep their letters. The unknown x keeps its
    // apostrophes too, though its value would not need them.
    EXPECT_EQ(editTag("<p title='say \"hi\" now' x='a b'>"), QStringLiteral("<P TITLE='say \"hi\" now' X='a b'>"));
}

TEST_F(TagDialog, ChangedLinksAreWrittenAsLinkPathsAndEmptiedValuesGo)
{
    form->PathStyle = 1;
    EXPECT_EQ(editTag("<img src=\"a.gif\" alt=\"x\">",
                      [&](TTagForm &dialog) {
                          // The fill shows the file the link names.
                          EXPECT_EQ(control<QComboBox>(dialog, "SRC")->currentText(), doc(QStringLiteral("a.gif")));
                          // The path typed is a full one; with PathStyle 1 it is written relative
                          // to the page, as pics/b.gif.
                          control<QComboBox>(dialog, "SRC")->setEditText(doc(QStringLiteral("pics/b.gif")));
                          // Clearing a filled field removes the attribute, whereas an empty alt
                          // that was never touched is kept, as the first test shows.
                          control<QLineEdit>(dialog, "ALT")->clear();
                          control<QCheckBox>(dialog, "ISMAP")->setChecked(true);
                      }),
              QStringLiteral("<img src=\"pics/b.gif\" ismap>"));
}

// Attributes past the room are reached through the other list; what is typed there comes back.
TEST_F(TagDialog, OtherAttributesKeepTypedValuesAcrossSwitchesAndComeBack)
{
    QStringList others;
    const QString text = editTag("<input type=text name=q onblur=\"b()\" readonly>", [&](TTagForm &dialog) {
        ASSERT_TRUE(dialog.Otheratts->isVisibleTo(&dialog));
        for (int i = 0; i < dialog.Otheratts->count(); ++i)
            others << dialog.Otheratts->itemText(i);
        // Sorted, with OtherValues beside them.
        QStringList sorted = others;
        // Sorted by character code, which is how QString compares.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(others, sorted);
        // The two lists run in parallel: the value of entry i is OtherValues[i], so they must have
        // the same length.
        EXPECT_EQ(dialog.OtherValues.size(), others.size());
        const int onkeyup = int(others.indexOf(QStringLiteral("onkeyup=")));
        const int onclick = int(others.indexOf(QStringLiteral("onclick=")));
        // A name that is not listed gives -1, which must not get as far as indexing OtherValues
        // below.
        ASSERT_GE(onkeyup, 0);
        ASSERT_GE(onclick, 0);
        // Choosing an entry brings its value into OthervalsE, and what was typed for the entry
        // before it must be kept on the way.
        dialog.Otheratts->setCurrentIndex(onkeyup);
        ASSERT_TRUE(dialog.OthervalsE->isVisibleTo(&dialog));
        dialog.OthervalsE->setText(QStringLiteral("up()"));
        dialog.Otheratts->setCurrentIndex(onclick);
        // onclick has no value yet; the text typed for onkeyup must not linger in the field.
        EXPECT_EQ(dialog.OthervalsE->text(), QString());
        dialog.OthervalsE->setText(QStringLiteral("c()"));
        dialog.Otheratts->setCurrentIndex(onkeyup);
        EXPECT_EQ(dialog.OthervalsE->text(), QStringLiteral("up()"));
        // The field shows onkeyup again, so the value of onclick is read from the list. onkeyup is
        // still chosen when Ok is clicked and has to be written as well.
        EXPECT_EQ(dialog.OtherValues[onclick], QStringLiteral("c()"));
    });
    // The database's order, then the other attributes in theirs, then the unknown ones.
    EXPECT_EQ(text, QStringLiteral("<input type=\"text\" name=\"q\" readonly onblur=\"b()\" onclick=\"c()\" "
                                   "onkeyup=\"up()\">"));
}

// A tag of many attributes opens; none is lost.
TEST_F(TagDialog, ATagWithHundredsOfAttributesOpensAndLosesNone)
{
    QByteArray tag = "<input type=text";
    for (int i = 0; i < 300; ++i)
        tag += " data" + QByteArray::number(i) + "=v";
    // onkeyup stands behind the 300 unknown names but is a known attribute, so it is expected
    // ahead of them. The bare name of 10000 letters makes the unknown part long in characters as
    // well as in entries.
    tag += " onkeyup=\"k()\" " + QByteArray(10000, 'x') + '>';
    const QString text = editTag(tag, [](TTagForm &dialog) {
        EXPECT_TRUE(dialog.unknown->isVisibleTo(&dialog));
        EXPECT_LE(dialog.height(), 460);
    });
    EXPECT_TRUE(text.startsWith(QLatin1String("<input type=\"text\" onkeyup=\"k()\" data0=v "))) << text.left(80).toStdString();
    // The space in front and the =v behind make the match exact: data1 is not found inside data10.
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(text.contains(QStringLiteral(" data%1=v").arg(i))) << i;
    EXPECT_TRUE(text.endsWith(QString(10000, u'x') + u'>'));
}

TEST_F(TagDialog, ColourBoxesStartOnDefaultWhichWritesNothingAndThePickerNamesColours)
{
    // Index 0 writes no attribute at all, so the red that the tag had is gone.
    EXPECT_EQ(editTag("<table bgcolor=red>", [](TTagForm &dialog) { control<QComboBox>(dialog, "BGCOLOR")->setCurrentIndex(0); }),
              QStringLiteral("<table>"));
    struct Case {
        bool names;
        const char *expect;
    };
    // usecolorname decides how the picked red is written: by its name when set, else as #FF0000.
    for (const Case &c : {Case{true, "<table bgcolor=\"red\">"}, Case{false, "<table bgcolor=\"#FF0000\">"}}) {
        form->Ini->WriteBool(QStringLiteral("General"), QStringLiteral("usecolorname"), c.names);
        // The picker opens on top of the tag dialog, inside the button's click, so its answer must
        // be ready before editTag starts.
        TModalAnswer<QColorDialog> picker([](QColorDialog &dialog) {
            dialog.setCurrentColor(Qt::red);
            dialog.accept();
        });
        EXPECT_EQ(editTag("<table>", [](TTagForm &dialog) { control<QToolButton>(dialog, "BtnBGCOLOR")->click(); }),
                  QLatin1String(c.expect));
        EXPECT_EQ(picker.Count, 1);
        // The picker's custom colours are stored in the ini file on each pass.
        EXPECT_TRUE(form->Ini->ReadString(QStringLiteral("LastColors"), QStringLiteral("CustCols"), QString())
                        .startsWith(QLatin1String("ColorA=")));
    }
}

TEST_F(TagDialog, CancelStillSavesAPickedPathOnTopOfAtMostFiftyRecentImages)
{
    QStringList recent;
    // Ten more than the list may hold. With the picked file in front, /old/0.gif to /old/48.gif
    // remain: 1 + 49 = 50.
    for (int i = 0; i < 60; ++i)
        recent << QStringLiteral("/old/%1.gif").arg(i);
    SaveStringList(recent, *form->Ini, QStringLiteral("LastImages"), QString());
    const QString picked = put(QStringLiteral("Pic.GIF"), "GIF89a");
    TModalAnswer<QFileDialog> chooser([&](QFileDialog &dialog) {
        dialog.selectFile(picked);
        // accept() is protected in QFileDialog but public in QDialog. The call through the base
        // class is virtual and still runs the file dialog's own version.
        static_cast<QDialog &>(dialog).accept();
    });
    const QString text = editTag("<img src=\"x.gif\">",
                                 [](TTagForm &dialog) {
                                     control<QToolButton>(dialog, "BtnSRC")->click();
                                     // click() on the picture's button returns only when the
                                     // chooser has closed, so Cancel follows a finished pick.
                                     dialog.Button1->click();
                                 },
                                 false);
    EXPECT_EQ(text, QStringLiteral("<img src=\"x.gif\">"));
    EXPECT_EQ(chooser.Count, 1);
    QStringList saved;
    LoadStringList(saved, *form->Ini, QStringLiteral("LastImages"), QString());
    ASSERT_EQ(saved.size(), 50);
    EXPECT_EQ(saved.front(), picked);
    EXPECT_EQ(saved[1], QStringLiteral("/old/0.gif"));
}

// A read-only document is refused before the dialog opens, with a message,
// so no edits are made that Ok could not write.
TEST_F(TagDialog, AReadOnlyDocumentIsRefusedBeforeTheDialogOpens)
{
    // The steps of editTag are written out here because the page must become read-only after it
    // has opened and before the command runs.
    TSyntaxEditor *editor = page("<p class=\"a\">", 1, 1, QStringLiteral("locked.htm"));
    ASSERT_TRUE(editor);
    const TTextStore &store = editor->Store();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.RowStyles(store.RowCount() - 1) != nullptr; }, 10000));
    editor->ReadOnly = true;
    editor->SetSelection(1, 1);
    TModalAnswer<TTagForm> answer([](TTagForm &dialog) { dialog.Button2->click(); });
    form->ExecuteCommand(200);
    // The answer would have clicked Ok, so a count of 0 shows that no dialog came up.
    EXPECT_EQ(answer.Count, 0);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.front().Text, QStringLiteral("\"") + doc(QStringLiteral("locked.htm")) +
                                        QStringLiteral("\" is read-only: its tag was not changed."));
    EXPECT_EQ(editor->Core().Text(), QStringLiteral("<p class=\"a\">"));
}

// No dialog where there is no whole, known opening tag with attributes.
TEST_F(TagDialog, NothingOpensOffAKnownOpeningTag)
{
    // An unknown tag, a closing tag, plain text and a tag without a name, with the caret at 1 each
    // time.
    for (const char *text : {"<unknowntag a=1>", "</p>", "text", "<>"}) {
        EXPECT_EQ(editTag(text), QLatin1String(text)) << text;
        EXPECT_EQ(shown, 0) << text;
    }
    // A command that did nothing would also open no dialog. This rules out that the status bar
    // reported it as not available.
    EXPECT_NE(form->StatusPanelText(5), QStringLiteral(" Not available yet: Edit tag"));
}

} // namespace
