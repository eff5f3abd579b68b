// The Quick list and the form-field wizards: their outputs from field texts, and
// each dialog as the program calls it.
#include "dialog_fields.h"
#include "wizard_harness.h"

#include "platform/ini_file.h"
#include "wizards/form_field_wizards.h"
#include "wizards/wizard_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <string>

using namespace orv;
using namespace orv::testing;

namespace {

// Checks the form-field wizards at two levels. The first group calls the output functions directly
// with field texts and compares the built text and its split position, with no dialog involved.
// The second group runs each wizard through the harness, works its dialog by object name and
// compares what comes back. The split position ties the two together: text before it returns as
// the opening part, the rest as the closing part. List lines end in CR LF when a function is
// called directly, but in a lone CR when read back after a dialog run.
const QString CRLF = QStringLiteral("\r\n");
// The exchange file reads back with the editor's own line ends.
const QString CR = QStringLiteral("\r");

// Collects the item texts in their order without changing the current index, so a test can check
// the choices and the empty selection separately.
QStringList entries(const QComboBox &combo)
{
    QStringList list;
    for (int i = 0; i < combo.count(); ++i)
        list << combo.itemText(i);
    return list;
}

// Finds a child at any depth by object name and widget type together. A wrong name or a wrong type
// gives null, which is recorded as a failure under that name before the pointer is returned. Names
// compare by exact letter case, so "edit1" and "Edit1" are different fields.
template <typename T>
T *field(QWidget &dialog, const char *name)
{
    auto *w = dialog.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

// CR, LF and the pair CR LF each count as one line end. An end closes its line and opens no
// further one, so "a\r\n" is one line, while "a\r\n\r\nb" keeps the empty line in the middle. In
// "a\n\r" the two characters are no pair: LF closes "a" and CR closes an empty second line.
TEST(FormFieldOutputs, SelectedLinesSplitAtEveryLineEnd)
{
    const struct {
        const char *text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\rb\nc\r\n", {"a", "b", "c"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\r", {"a", ""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectedLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

// Every output with its split position: the text as typed, lengths as the
// program relies on them.
TEST(FormFieldOutputs, EachWizardBuildsItsElement)
{
    const QStringList three = {"one", "two", "three"};
    // The arguments follow the order of the members in TQuickListFields, since they fill it as an
    // aggregate. Item count and start stay texts, so the cases can pass "3.7" or "junk" just as a
    // field might hold them.
    auto list = [](bool ordered, const char *items, const char *type, const char *start, bool compact, bool close) {
        return TQuickListFields{ordered, QString::fromLatin1(items), QString::fromLatin1(type),
                                QString::fromLatin1(start), compact, close};
    };
    // Only the maximum length is set; TYPE="text" and SIZE="0" in the expected tag come from the
    // defaults of the structure.
    TTextInputFields maxLength5;
    maxLength5.MaxLength = QStringLiteral("5");
    TTextInputFields password;
    password.Type = TTextInputType::Password;
    password.Name = QStringLiteral("pw");
    // Double quotes within a value make the output wrap it in single quotes, giving VALUE='a "b"'.
    password.Value = QStringLiteral("a \"b\"");
    // An empty size leaves out SIZE altogether, where the untouched default writes SIZE="0".
    password.Size = QString();
    // A maximum length that is not a number is dropped, so the expected tag has no MAXLENGTH.
    password.MaxLength = QStringLiteral("abc");
    // Stays empty: a new form has no further attributes to carry over.
    TAttributeList none;

    // A split of -1 stands for the end of the text. Form and textarea split inside it, right after
    // the opening tag: "<FORM></FORM>" at 6, the untouched textarea at 28. The other explicit
    // numbers equal the whole length; the list for an empty selection is 6 + 5 + 5 + 2 + 7 = 25
    // characters. Number texts are cut to their whole part, "3.7" to 3 and "7.9" to 7, and an item
    // count without a number gives one item.
    const struct {
        const char *name;
        // Holds a finished result: all wizard outputs are built while the table is initialised,
        // before the loop compares the first one.
        TWizardOutput got;
        QString text;
        int split;
    } cases[] = {
        {"list of three", QuickListOutput(list(false, "3", "", "1", false, true), three),
         "<UL>" + CRLF + "\t<LI>one</li>" + CRLF + "\t<LI>two</li>" + CRLF + "\t<LI>three</li>" + CRLF + "</UL>" + CRLF,
         -1},
        {"two items of three", QuickListOutput(list(false, "2", "", "1", false, true), three),
         "<UL>" + CRLF + "\t<LI>one</li>" + CRLF + "\t<LI>two</li>" + CRLF + "</UL>" + CRLF + "three" + CRLF, -1},
        {"ordered", QuickListOutput(list(true, "1", "i", "3", true, false), {"x"}),
         "<OL COMPACT TYPE=\"i\" START=\"3\">" + CRLF + "\t<LI>x" + CRLF + "</OL>" + CRLF, -1},
        {"empty selection", QuickListOutput(list(false, "1", "", "1", false, true), {}),
         "<UL>" + CRLF + "\t<LI></li>" + CRLF + "</UL>" + CRLF, 25},
        {"three items of one, start and items not numbers", QuickListOutput(list(false, "3.7", "", "x", false, true), {"a"}),
         "<UL>" + CRLF + "\t<LI>a</li>" + CRLF + "\t<LI></li>" + CRLF + "\t<LI></li>" + CRLF + "</UL>" + CRLF, -1},
        {"start with a fraction", QuickListOutput(list(true, "junk", "", "7.9", false, false), {}),
         "<OL START=\"7\">" + CRLF + "\t<LI>" + CRLF + "</OL>" + CRLF, -1},
        {"checkbox", CheckboxOutput({}, true), "<INPUT TYPE=\"checkbox\" CHECKED>", 31},
        {"checkbox named, unchecked", CheckboxOutput("n", false), "<INPUT TYPE=\"checkbox\" NAME=\"n\">", -1},
        {"radio", RadioButtonOutput({}, false), "<INPUT TYPE=\"radio\">", 20},
        {"radio named, checked", RadioButtonOutput("r", true), "<INPUT TYPE=\"radio\" NAME=\"r\" CHECKED>", -1},
        {"new form", FormOutput({}, true, none), "<FORM></FORM>", 6},
        {"new form filled", FormOutput({"post", "a.cgi", "text/plain"}, true, none),
         "<FORM METHOD=\"post\" ACTION=\"a.cgi\" ENCTYPE=\"text/plain\"></FORM>", 56},
        {"text input untouched", TextInputOutput({}), "<INPUT TYPE=\"text\" SIZE=\"0\">", 28},
        {"text input maxlength", TextInputOutput(maxLength5), "<INPUT TYPE=\"text\" SIZE=\"0\" MAXLENGTH=\"5\">", -1},
        {"password, quotes in the value", TextInputOutput(password),
         "<INPUT TYPE=\"password\" NAME=\"pw\" VALUE='a \"b\"'>", -1},
        {"textarea untouched", TextareaOutput({}, "0", "0"), "<TEXTAREA ROWS=\"0\" COLS=\"0\"></TEXTAREA>", 28},
        {"textarea named, empty rows", TextareaOutput("t", "", "40"), "<TEXTAREA NAME=\"t\" COLS=\"40\"></TEXTAREA>",
         29},
        {"dropdown untouched", DropDownOutput({}, "1"), "<SELECT>\r   <OPTION SELECTED>\r</SELECT>", 39},
        {"dropdown of three", DropDownOutput("d", "3"),
         "<SELECT NAME=\"d\">\r   <OPTION SELECTED>\r   <OPTION>\r   <OPTION>\r</SELECT>", -1},
        {"dropdown, options no number", DropDownOutput({}, "many"), "<SELECT>\r   <OPTION SELECTED>\r</SELECT>", 39},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.got.Text, c.text) << c.name;
        // The -1 is replaced by the length of the expected text, not of the text received, so a
        // wrong text cannot make its own split look right.
        EXPECT_EQ(c.got.Split, c.split < 0 ? int(c.text.size()) : c.split) << c.name;
    }
    // A hundred items at most, the rest of the lines after the list.
    QStringList many;
    // Two lines more than the limit, so both the cut and the order of the leftover lines can be
    // seen.
    for (int i = 1; i <= 102; ++i)
        many << QString::number(i);
    const QString big = QuickListOutput(list(false, "500", "", "1", false, true), many).Text;
    EXPECT_EQ(big.count(QStringLiteral("<LI>")), 100);
    EXPECT_TRUE(big.endsWith("</UL>" + CRLF + "101" + CRLF + "102" + CRLF));
}

// However the edited tag is written, its method, action and enctype reach the
// fields and nothing else of it is lost.
TEST(FormFieldOutputs, AnEditedFormTagKeepsItsOtherAttributes)
{
    // The tags vary in letter case, quoting, spaces around the equals sign and line breaks between
    // attributes. The remaining attributes are expected in sorted order with their original
    // spelling and quotes: NAME=f comes before onsubmit="go()" although the tag has them the other
    // way round.
    const struct {
        const char *tag;
        TFormFields fields;
        QStringList others;
    } cases[] = {
        {"<form method=\"post\" action=\"a.cgi\" target=\"_top\">", {"post", "a.cgi", ""}, {"target=\"_top\""}},
        {"<FORM METHOD = \"post\" ACTION='x.php' onsubmit=\"go()\" NAME=f>", {"post", "x.php", ""},
         {"NAME=f", "onsubmit=\"go()\""}},
        {"<form\r\n  method=get\r\n  enctype=\"multipart/form-data\"\r\n  novalidate>", {"get", "", "multipart/form-data"},
         {"novalidate"}},
        {"<form>", {}, {}},
    };
    for (const auto &c : cases) {
        TAttributeList others;
        // Splits the tag in two: the three known attributes are returned without their quotes,
        // everything else goes into the list passed in.
        const TFormFields fields = TakeFormFields(QString::fromLatin1(c.tag), others);
        // An attribute the tag lacks may come back as a null or an empty string; QString treats
        // the two as equal here.
        EXPECT_EQ(fields.Method, c.fields.Method) << c.tag;
        EXPECT_EQ(fields.Action, c.fields.Action) << c.tag;
        EXPECT_EQ(fields.Enctype, c.fields.Enctype) << c.tag;
        EXPECT_EQ(others.Entries(), c.others) << c.tag;
    }
    // Takes a tag apart and builds it again, the path an edited form goes through. The known
    // attributes come first, in upper case and quoted, then the others as they were written but
    // sorted, so id=f moves ahead of target=t.
    TAttributeList others;
    const TFormFields fields = TakeFormFields(QStringLiteral("<form method=post action=a target=t id=f>"), others);
    // With false for a new form no </FORM> is added, because the document already has one, and the
    // split falls at the very end.
    const TWizardOutput edited = FormOutput(fields, false, others);
    EXPECT_EQ(edited.Text, "<FORM METHOD=\"post\" ACTION=\"a\" id=f target=t>");
    EXPECT_EQ(edited.Split, edited.Text.size());
}

// Adds nothing to the harness; it gives the dialog tests a suite name of their own.
class FormFieldWizards : public WizardHarness {};

TEST_F(FormFieldWizards, QuickListOfTheSelectedLines)
{
    TWizardCallSpec spec = pelkor("QLIST");
    // Three lines with a final line end: the item count must open at 3, not 4.
    spec.SelectedText = QStringLiteral("one\r\ntwo\r\nthree\r\n");
    const TWizardOutcome outcome = runExpert(spec, Named("TForm25"), [](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Quick List");
        auto *items = field<TSpinField>(dialog, "SpinEdit1");
        auto *type = field<QComboBox>(dialog, "ComboBox1");
        auto *start = field<TSpinField>(dialog, "SpinEdit2");
        EXPECT_EQ(items->Text(), "3");
        EXPECT_TRUE(field<QRadioButton>(dialog, "RadioButton1")->isChecked());
        // The start number belongs to ordered lists only, so its field and label stay hidden while
        // the unordered kind is chosen.
        EXPECT_FALSE(start->isVisible());
        EXPECT_FALSE(field<QLabel>(dialog, "Label4")->isVisible());
        EXPECT_EQ(entries(*type), QStringList({"disc", "circle", "square"}));
        // No entry is chosen at first, which is what keeps TYPE out of the tag unless the user
        // picks or types one.
        EXPECT_EQ(type->currentIndex(), -1);
        EXPECT_TRUE(field<QCheckBox>(dialog, "CheckBox2")->isChecked());

        // Changing the kind swaps the entries for the numbering types. The selection must be empty
        // again afterwards, or the first new entry would end up in the tag unasked.
        field<QRadioButton>(dialog, "RadioButton2")->click();
        EXPECT_TRUE(start->isVisible());
        EXPECT_TRUE(field<QLabel>(dialog, "Label4")->isVisible());
        EXPECT_EQ(entries(*type), QStringList({"A", "a", "I", "i", "1"}));
        EXPECT_EQ(type->currentIndex(), -1);
        EXPECT_EQ(type->currentText(), "");
        // Typed, the field left: lower-case Roman numbering stays lower case.
        typeThenTab(dialog, "ComboBox1", "i");
        EXPECT_EQ(type->currentText(), "i");
        typeThenTab(dialog, "SpinEdit2", "3");
        field<QCheckBox>(dialog, "CheckBox1")->setChecked(true);
        Click(dialog, "OkBtn");
    });
    // The whole list arrives as the opening part because its split lies at the end of the text,
    // which leaves the closing part empty.
    EXPECT_EQ(outcome.Opening, "<OL COMPACT TYPE=\"i\" START=\"3\">" + CR + "\t<LI>one</li>" + CR +
                                   "\t<LI>two</li>" + CR + "\t<LI>three</li>" + CR + "</OL>" + CR);
    EXPECT_EQ(outcome.Closing, "");
    // The fallback is false, so the check passes only if the key is really there and set.
    EXPECT_TRUE(TIniFile(ini).ReadBool("Listexpert", "useclosingli", false));
}

// Choosing the kind by key leaves the buttons where they are: Ok does not
// move under the pointer.
TEST_F(FormFieldWizards, QuickListKeepsItsButtonsWhenTheKindChanges)
{
    runExpert(pelkor("QLIST"), Named("TForm25"), [](QWidget &dialog) {
        // Key presses and focus need an active window, so this comes before any of them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto *ok = field<QPushButton>(dialog, "OkBtn");
        // Taken in screen coordinates, so a move of the dialog itself is noticed as well as a
        // shift within it.
        const QPoint okAt = ok->mapToGlobal(QPoint(0, 0));
        const QSize size = dialog.size();
        auto *unordered = field<QRadioButton>(dialog, "RadioButton1");
        unordered->setFocus();
        // Arrow keys move the choice within a group of radio buttons, so the kind changes without
        // the mouse.
        QTest::keyClick(unordered, Qt::Key_Down); // to "Ordered list"
        ASSERT_TRUE(field<QRadioButton>(dialog, "RadioButton2")->isChecked());
        ASSERT_TRUE(QTest::qWaitFor([&] { return field<QLabel>(dialog, "Label4")->isVisible(); }, 5000));
        // Lets pending layout work finish before measuring; otherwise the old positions could be
        // compared with themselves.
        QApplication::processEvents();
        EXPECT_EQ(ok->mapToGlobal(QPoint(0, 0)), okAt);
        EXPECT_EQ(dialog.size(), size);
        ClickCancel(dialog);
    });
}

TEST_F(FormFieldWizards, QuickListKindSwitchBackDropsStartAndCancelKeepsTheSetting)
{
    // Sets start and type for an ordered list, then goes back. The start must return to 1 and the
    // type text must empty, so neither value can leak into the <UL> tag.
    TWizardCallSpec spec = pelkor("QLIST");
    spec.SelectedText = QStringLiteral("a");
    const TWizardOutcome outcome = runExpert(spec, Named("TForm25"), [](QWidget &dialog) {
        field<QRadioButton>(dialog, "RadioButton2")->click();
        field<TSpinField>(dialog, "SpinEdit2")->SetText("5");
        field<QComboBox>(dialog, "ComboBox1")->setEditText("A");
        field<QRadioButton>(dialog, "RadioButton1")->click();
        EXPECT_EQ(field<TSpinField>(dialog, "SpinEdit2")->Text(), "1");
        EXPECT_EQ(field<QComboBox>(dialog, "ComboBox1")->currentText(), "");
        // Turned off, this drops the </li> from the items, and the choice is stored for the next
        // run.
        field<QCheckBox>(dialog, "CheckBox2")->setChecked(false);
        Click(dialog, "OkBtn");
    });
    EXPECT_EQ(outcome.Opening, "<UL>" + CR + "\t<LI>a" + CR + "</UL>" + CR);

    // Cancel still keeps the choice, read back on the next show; the exchange file stays as it was.
    runExpert(spec, Named("TForm25"), [](QWidget &dialog) {
        // The second dialog opens with the choice the first one stored. The box is then ticked
        // again to prove that Cancel stores it too.
        EXPECT_FALSE(field<QCheckBox>(dialog, "CheckBox2")->isChecked());
        field<QCheckBox>(dialog, "CheckBox2")->setChecked(true);
        Click(dialog, "CancelBtn");
    });
    EXPECT_TRUE(TIniFile(ini).ReadBool("Listexpert", "useclosingli", false));
    EXPECT_EQ(ReadFile(exchange), "<missing>");
}

TEST_F(FormFieldWizards, FormEditsTheOpeningTagOnly)
{
    TWizardCallSpec spec = pelkor("FORM");
    // Spaces around the equals sign and single quotes have to be read; the output then uses double
    // quotes for the fields.
    spec.Tag = QStringLiteral("<form method = \"post\" action='go.cgi' target=\"_top\">");
    const TWizardOutcome outcome = runExpert(spec, Named("TForm14"), [](QWidget &dialog) {
        EXPECT_EQ(field<QLineEdit>(dialog, "Edit1")->text(), "go.cgi");
        EXPECT_EQ(field<QComboBox>(dialog, "ComboBox1")->currentText(), "post");
        // The text "post" is shown without being matched to the entry "Post", which would have
        // changed its spelling.
        EXPECT_EQ(field<QComboBox>(dialog, "ComboBox1")->currentIndex(), -1);
        EXPECT_EQ(field<QLineEdit>(dialog, "Edit3")->text(), "");
        field<QLineEdit>(dialog, "Edit3")->setText("text/plain");
        Click(dialog, "OkBtn");
    });
    EXPECT_EQ(outcome.Opening, "<FORM METHOD=\"post\" ACTION=\"go.cgi\" ENCTYPE=\"text/plain\" target=\"_top\">");
    EXPECT_EQ(outcome.Closing, "");

    // Without a tag to edit the same wizard makes a new form and returns both halves, so a
    // selection can go between them.
    const TWizardOutcome fresh =
        runExpert(pelkor("FORM"), Named("TForm14"), [](QWidget &dialog) { Click(dialog, "OkBtn"); });
    EXPECT_EQ(fresh.Opening, "<FORM>");
    EXPECT_EQ(fresh.Closing, "</FORM>");

    // A method typed in lower case is not respelled as the entry "Post".
    const TWizardOutcome typed = runExpert(pelkor("FORM"), Named("TForm14"), [](QWidget &dialog) {
        typeThenTab(dialog, "ComboBox1", "post");
        EXPECT_EQ(textOf(dialog, "ComboBox1"), "post");
        Click(dialog, "OkBtn");
    });
    EXPECT_EQ(typed.Opening, "<FORM METHOD=\"post\">");
}

// A tag of 300,000 attributes is read whole before the dialog shows: each
// kept once, in the list's order, a repeat in another letter case dropped.
TEST_F(FormFieldWizards, AFormOfManyAttributesIsReadWhole)
{
    // At most six digits are needed, up to 299999, so the padded names sort as text in the same
    // order as their numbers.
    constexpr int count = 300000;
    // Made as bytes: 600,000 formatted strings would take longer than the call.
    auto attribute = [](int i) {
        // The longest attribute, such as x299999="299999", takes 16 characters and its terminator.
        char text[32];
        std::snprintf(text, sizeof text, "x%06d=\"%d\"", i, i);
        return std::string(text);
    };
    std::string tag = "<form method=post", kept;
    // Written from the highest number down while the expected text runs upwards, so the attributes
    // really have to be sorted.
    for (int i = count - 1; i >= 0; --i)
        tag += ' ' + attribute(i);
    for (int i = 0; i < count; ++i)
        kept += ' ' + attribute(i);
    // Repeats x000007 in upper case; the expected text holds that attribute once, in its first
    // spelling.
    tag += " X000007=\"7\">";
    TWizardCallSpec spec = pelkor("FORM");
    spec.Tag = QString::fromStdString(tag);
    const TWizardOutcome outcome = runExpert(spec, Named("TForm14"), [](QWidget &dialog) {
        EXPECT_EQ(textOf(dialog, "ComboBox1"), "post");
        typeThenTab(dialog, "Edit1", QStringLiteral("go.cgi"));
        Click(dialog, "OkBtn");
    });
    // Compared as a plain condition, since a failing EXPECT_EQ would print both texts of several
    // million characters. The first 200 are enough to show what went wrong.
    EXPECT_TRUE(outcome.Opening == "<FORM METHOD=\"post\" ACTION=\"go.cgi\"" + QString::fromStdString(kept) + u'>')
        << outcome.Opening.left(200).toStdString();
}

// Typing into Method completes from its entries in any letter case; the
// letters typed keep their case, also once the field is left.
TEST_F(FormFieldWizards, MethodCompletesInAnyCaseKeepingTheTypedLetters)
{
    // Only the missing letters are taken from the entry: "gE" matches "Get" and gains its "t",
    // giving "gEt". "POST" is already complete and stays as typed, and "x" matches nothing.
    const struct {
        const char *typed, *written;
    } cases[] = {
        {"p", "post"}, {"P", "Post"}, {"gE", "gEt"}, {"POST", "POST"}, {"x", "x"},
    };
    for (const auto &c : cases) {
        const TWizardOutcome outcome = runExpert(pelkor("FORM"), Named("TForm14"), [&c](QWidget &dialog) {
            typeThenTab(dialog, "ComboBox1", QString::fromLatin1(c.typed));
            EXPECT_EQ(textOf(dialog, "ComboBox1"), QString::fromLatin1(c.written)) << c.typed;
            Click(dialog, "OkBtn");
        });
        EXPECT_EQ(outcome.Opening, QStringLiteral("<FORM METHOD=\"%1\">").arg(QString::fromLatin1(c.written)))
            << c.typed;
    }

    // The completed rest is selected: typing on replaces it, Backspace takes it away.
    const TWizardOutcome backspace = runExpert(pelkor("FORM"), Named("TForm14"), [](QWidget &dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QLineEdit *edit = editOf(dialog, "ComboBox1");
        QTest::mouseClick(edit, Qt::LeftButton);
        // The keys go to whichever widget has the focus, so typing has to wait until the click has
        // moved it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("g"));
        EXPECT_EQ(edit->text(), "get");
        EXPECT_EQ(edit->selectedText(), "et");
        // Backspace removes just the selected "et", and the remaining "g" must not be completed
        // again at once, or the user could never get rid of the suggestion.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "g");
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        EXPECT_EQ(edit->text(), "gx");
        Click(dialog, "OkBtn");
    });
    EXPECT_EQ(backspace.Opening, "<FORM METHOD=\"gx\">");
}

// Each opens with the focus in its first field, so that what the user types at
// once lands there and Enter then writes it.
TEST_F(FormFieldWizards, EachOpensWithTheFocusOnItsFirstField)
{
    // A null typed text marks the dialogs that open on a radio button, where there is nothing to
    // type. Their expected output is that of an untouched dialog.
    const struct {
        const char *entry, *dialog, *first, *typed, *opening;
    } cases[] = {
        {"QLIST", "TForm25", "RadioButton1", nullptr, "<UL>\r\t<LI></li>\r</UL>\r"},
        {"CHECKBOX", "TForm17", "edit1", "agree", "<INPUT TYPE=\"checkbox\" NAME=\"agree\" CHECKED>"},
        {"RADIOBUTTON", "TForm18", "Edit1", "r", "<INPUT TYPE=\"radio\" NAME=\"r\">"},
        {"FORM", "TForm14", "Edit1", "go.cgi", "<FORM ACTION=\"go.cgi\">"},
        {"TEXTINPUT", "TForm15", "RadioButton1", nullptr, "<INPUT TYPE=\"text\" SIZE=\"0\">"},
        {"TEXTAREA", "TForm16", "Edit1", "t", "<TEXTAREA NAME=\"t\" ROWS=\"0\" COLS=\"0\">"},
        {"DROPDOWN", "TForm19", "Edit1", "d", "<SELECT NAME=\"d\">\r   <OPTION SELECTED>\r</SELECT>"},
    };
    for (const auto &c : cases) {
        const TWizardOutcome outcome =
            runExpert(pelkor(c.entry), Named(QString::fromLatin1(c.dialog)), [&c](QWidget &dialog) {
                ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
                // Asked of the application instead of looked up by name, so the test sees where
                // typed keys would really land.
                QWidget *focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr) << c.entry;
                EXPECT_EQ(focused->objectName(), QString::fromLatin1(c.first)) << c.entry;
                if (c.typed)
                    QTest::keyClicks(focused, QString::fromLatin1(c.typed));
                // Enter goes to the same field and must set off Ok from there, without the focus
                // moving to the button first.
                QTest::keyClick(focused, Qt::Key_Return);
            });
        EXPECT_EQ(outcome.Opening, QString::fromUtf8(c.opening)) << c.entry;
    }
}

// The fields' texts on show, the single radio option, the Textarea's own place.
TEST_F(FormFieldWizards, TheSmallDialogsAsShown)
{
    TWizardOutcome outcome = runExpert(pelkor("TEXTAREA"), Named("TForm16"), [](QWidget &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Textarea");
        // Measured with the window frame included, so the point is the outer corner of the window.
        EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(263, 150));
        EXPECT_EQ(field<TSpinField>(dialog, "Edit2")->Text(), "0");
        EXPECT_EQ(field<TSpinField>(dialog, "edit3")->Text(), "0");
        Click(dialog, "OkBtn");
    });
    // The result is the split position, here the 28 characters of <TEXTAREA ROWS="0" COLS="0">,
    // and the closing tag follows separately.
    EXPECT_EQ(outcome.Result, 28);
    EXPECT_EQ(outcome.Closing, "</TEXTAREA>");

    outcome = runExpert(pelkor("RADIOBUTTON"), Named("TForm18"), [](QWidget &dialog) {
        auto *checked = field<QRadioButton>(dialog, "RadioButton1");
        EXPECT_FALSE(checked->isChecked());
        checked->click();
        // The second click must not clear the option: a radio button that is on stays on when
        // clicked.
        checked->click();
        EXPECT_TRUE(checked->isChecked());
        field<QLineEdit>(dialog, "Edit1")->setText("r");
        Click(dialog, "OkBtn");
    });
    EXPECT_EQ(outcome.Opening, "<INPUT TYPE=\"radio\" NAME=\"r\" CHECKED>");

    outcome = runExpert(pelkor("CHECKBOX"), Named("TForm17"), [](QWidget &dialog) {
        EXPECT_TRUE(field<QCheckBox>(dialog, "CheckBox1")->isChecked());
        Click(dialog, "OkBtn");
    });
    // The box starts ticked, so the 31 characters include CHECKED.
    EXPECT_EQ(outcome.Result, 31);

    outcome = runExpert(pelkor("TEXTINPUT"), Named("TForm15"), [](QWidget &dialog) {
        EXPECT_TRUE(field<QRadioButton>(dialog, "RadioButton1")->isChecked());
        EXPECT_EQ(field<TSpinField>(dialog, "edit3")->Text(), "0");
        // Both number fields show 0, yet only SIZE="0" appears in the output; MAXLENGTH is left
        // out.
        EXPECT_EQ(field<TSpinField>(dialog, "Edit4")->Text(), "0");
        field<QRadioButton>(dialog, "RadioButton2")->click();
        Click(dialog, "OkBtn");
    });
    // Choosing the hidden type does not remove the size, which is written as for a text field.
    EXPECT_EQ(outcome.Opening, "<INPUT TYPE=\"hidden\" SIZE=\"0\">");

    outcome = runExpert(pelkor("DROPDOWN"), Named("TForm19"), [](QWidget &dialog) {
        EXPECT_EQ(field<TSpinField>(dialog, "Edit2")->Text(), "1");
        field<TSpinField>(dialog, "Edit2")->SetText("2");
        Click(dialog, "OkBtn");
    });
    // Two options are asked for, and only the first is marked SELECTED.
    EXPECT_EQ(outcome.Opening, "<SELECT>\r   <OPTION SELECTED>\r   <OPTION>\r</SELECT>");

    // Escape is Cancel in each.
    outcome = runExpert(pelkor("DROPDOWN"), Named("TForm19"),
                        [](QWidget &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // Cancelling gives -1, which cannot be mistaken for a split position, since those start at 0.
    EXPECT_EQ(outcome.Result, -1);
    EXPECT_EQ(ReadFile(exchange), "<missing>");
}
