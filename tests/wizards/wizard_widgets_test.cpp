// The wizards' shared controls as the dialogs fill and read them.
#include "wizards/wizard_widgets.h"

#include "tests/test_files.h"

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orv;

// GoogleTest finds this overload through argument-dependent lookup, because QString lives in the
// global namespace. It has to stay outside the unnamed namespace below to be found; failed
// comparisons then show readable text.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The names c0, c1 and so on never equal a colour name the tests insert, so a lookup by name can
// only hit the inserted entry.
QList<TColorListItem> colours(int n)
{
    QList<TColorListItem> items;
    for (int i = 0; i < n; ++i)
        items.append({QStringLiteral("c%1").arg(i), i});
    return items;
}

} // namespace

TEST(WizardLists, FillingMakesNoneCurrentAndKeepsTheText)
{
    QComboBox combo;
    MakeEditableCombo(combo);
    combo.setEditText(QStringLiteral("typed"));
    // The text was typed before the list is filled, and filling must neither replace it nor select
    // an entry.
    SetComboEntries(combo, {"a.htm", "b.htm"});
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), "typed");
    EXPECT_EQ(combo.count(), 2);

    combo.setCurrentIndex(1);
    combo.setEditText(QStringLiteral("b.htm#top"));
    // Editing the text leaves entry 1 current in a QComboBox. A plain setCurrentIndex(-1) would
    // empty the edit line as well, so the helper has to drop the selection and still keep
    // "b.htm#top".
    ClearComboSelection(combo);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), "b.htm#top");

    QComboBox fixed; // a list without a text of its own shows nothing current
    // Qt makes the first entry current when items go into an empty list that cannot be edited;
    // SetComboEntries has to undo that.
    SetComboEntries(fixed, {"left", "right"});
    EXPECT_EQ(fixed.currentIndex(), -1);
}

TEST(WizardLists, EnterAddsNoEntry)
{
    QComboBox combo;
    MakeEditableCombo(combo);
    SetComboEntries(combo, {});
    combo.show();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("new.htm"));
    // By default an editable QComboBox appends the typed text to its list on Return. A count of 0
    // shows that MakeEditableCombo has switched this off.
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), "new.htm");
}

TEST(WizardLists, RecentEntriesMoveToTheFront)
{
    struct Case {
        QStringList entries;
        const char *text;
        Qt::CaseSensitivity cs;
        QStringList after;
    } cases[] = {
        {{"a.htm", "b.htm", "c.htm"}, "c.htm", Qt::CaseSensitive, {"c.htm", "a.htm", "b.htm"}},
        {{"a.htm", "B.htm"}, "b.htm", Qt::CaseSensitive, {"b.htm", "a.htm", "B.htm"}}, // file names are exact
        {{"a@x.org", "B@x.org"}, "b@x.org", Qt::CaseInsensitive, {"B@x.org", "a@x.org"}},
        {{"a.htm"}, "", Qt::CaseSensitive, {"a.htm"}},
        {{}, "first.htm", Qt::CaseSensitive, {"first.htm"}},
    };
    for (const Case &c : cases) {
        QComboBox combo;
        MakeEditableCombo(combo);
        SetComboEntries(combo, c.entries);
        combo.setEditText(QString::fromUtf8(c.text));
        PromoteComboEntry(combo, 0, c.cs);
        EXPECT_EQ(ComboEntries(combo), c.after) << c.text;
        // The edit line keeps what was typed even where the promoted entry is spelled differently.
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.text));
    }

    // Typed into an edit box with no entry current: inserted without a search.
    QComboBox combo;
    QLineEdit edit;
    SetComboEntries(combo, {"a@x.org", "b@x.org"});
    edit.setText(QStringLiteral("b@x.org"));
    // No entry is current after filling, so the text goes in front although the list already holds
    // it, and the list grows to three with a duplicate.
    PromoteEditToCombo(combo, edit, 0, Qt::CaseInsensitive);
    EXPECT_EQ(ComboEntries(combo), QStringList({"b@x.org", "a@x.org", "b@x.org"}));
    combo.setCurrentIndex(1);
    PromoteEditToCombo(combo, edit, 0, Qt::CaseInsensitive);
    EXPECT_EQ(ComboEntries(combo), QStringList({"a@x.org", "b@x.org", "b@x.org"}));
}

TEST(WizardLists, RecentListSections)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ORVHTML.ini"));
    // The count claims 900 entries but only two keys exist; reading must return those two without
    // blank entries for the rest.
    WriteFile(ini, "[LastLinks]\r\nnum=900\r\n1=a.htm\r\n2=b.htm\r\n");
    EXPECT_EQ(ReadRecentList(ini, QStringLiteral("LastLinks")), QStringList({"a.htm", "b.htm"}));
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many << QStringLiteral("%1.htm").arg(i);
    WriteRecentList(ini, QStringLiteral("LastLinks"), many);
    // Of 60 entries the first 50 come back, 0.htm to 49.htm, so the bound cuts the tail and keeps
    // the front of the list.
    EXPECT_EQ(ReadRecentList(ini, QStringLiteral("LastLinks")), many.mid(0, 50));
    EXPECT_EQ(ReadRecentList(ini, QStringLiteral("Lastemails")), QStringList());
    // The path given is the folder itself, which cannot be written as a file, so the failure must
    // reach the caller as an exception.
    EXPECT_THROW(WriteRecentList(dir.path(), QStringLiteral("LastLinks"), many), EIniFileError);
}

TEST(WizardColorList, InsertedBelowTheRecentColoursOrAppended)
{
    struct Case {
        // The expected index is the smaller of the wanted position and the number of entries: 17
        // of 20 stays 17, while 17 of 10 becomes 10, an append.
        int entries, at, index;
    } cases[] = {{20, 17, 17}, {17, 17, 17}, {10, 17, 10}, {0, 16, 0}};
    for (const Case &c : cases) {
        TColorComboBox list;
        list.SetColors(colours(c.entries));
        EXPECT_EQ(list.currentIndex(), -1);
        // Colour numbers hold red in the lowest byte, the reverse of the HTML text: #FF8000 has
        // red FF, green 80 and blue 00, which gives 0x0080FF.
        list.InsertColor(c.at, {QStringLiteral("#FF8000"), 0x0080FF});
        EXPECT_EQ(list.count(), c.entries + 1);
        EXPECT_EQ(list.NameAt(c.index), "#FF8000") << c.entries;
        EXPECT_EQ(list.ColorAt(c.index), 0x0080FF);
        EXPECT_EQ(list.IndexOfName(QStringLiteral("#ff8000")), c.index) << "colour names are case-blind";
    }
    TColorComboBox list;
    list.SetColors({{"default", 0xFFFFFF}, {"red", 0xFF}});
    EXPECT_EQ(list.Colors(), (QList<TColorListItem>{{"default", 0xFFFFFF}, {"red", 0xFF}}));
    EXPECT_EQ(list.IndexOfName(QStringLiteral("RED")), 1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("blue")), -1);
}

TEST(WizardSpinField, TakesAnyTextAndSteps)
{
    TSpinField field;
    field.SetRange(1, 7);
    field.SetText(QStringLiteral("abc"));
    EXPECT_EQ(field.Text(), "abc") << "free text stays as typed";
    // Text that is no number counts as 1 here, the lower end of the range, while StrictValue
    // refuses it.
    EXPECT_EQ(field.LenientValue(), 1);
    int value = 0;
    EXPECT_FALSE(field.StrictValue(value));
    // Stepping starts from the lenient value and replaces the text: "abc" counts as 1, and 1 + 2
    // gives "3".
    field.stepBy(2);
    EXPECT_EQ(field.Text(), "3");
    // 3 + 10 would be 13, so the step stops at the upper end of the range.
    field.stepBy(10);
    EXPECT_EQ(field.Text(), "7");
    field.SetText(QStringLiteral("4.9"));
    EXPECT_EQ(field.LenientValue(), 4);
    // "4.9" counts as 4, the fraction being cut and not rounded, so one step down gives "3" and
    // not "4".
    field.stepBy(-1);
    EXPECT_EQ(field.Text(), "3");
    EXPECT_TRUE(field.StrictValue(value));
    EXPECT_EQ(value, 3);
}

TEST(WizardColorPicker, ChosenColourAndItsText)
{
    // A colour name is used only when names are allowed and the colour has one: orange gives
    // "#FF8000" even with names on. In the rejected row the number and the text must keep their
    // earlier values.
    struct Case {
        QColor chosen;
        bool names, accept;
        qint32 color;
        const char *text;
    } cases[] = {
        {QColor(255, 0, 0), true, true, 0x0000FF, "red"},
        {QColor(255, 0, 0), false, true, 0x0000FF, "#FF0000"},
        {QColor(255, 128, 0), true, true, 0x0080FF, "#FF8000"},
        {QColor(255, 0, 0), true, false, 0x123456, "before"},
    };
    for (const Case &c : cases) {
        QColorDialog dialog;
        // PickHtmlColor blocks until the dialog closes, so the answer is queued first and runs
        // inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            // The timer may fire before the dialog is up, so it waits until this very dialog is
            // the active modal one before it sets a colour.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &dialog; }, 10000));
            EXPECT_TRUE(dialog.testOption(QColorDialog::DontUseNativeDialog));
            dialog.setCurrentColor(c.chosen);
            c.accept ? dialog.accept() : dialog.reject();
        });
        qint32 color = 0x123456;
        QString text = QStringLiteral("before");
        EXPECT_EQ(PickHtmlColor(dialog, c.names, color, text), c.accept);
        EXPECT_EQ(color, c.color);
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
}

TEST(WizardColorPicker, CustomColoursFromAndToTheSettings)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ORVHTML.ini"));
    // The hexadecimal digits run blue, green, red, so ColorA=0000FF is red. The letters A to P
    // stand for Qt's slots 0 to 15.
    WriteFile(ini, "[LastColors]\r\nCustCols=ColorA=0000FF,ColorB=00FF00,ColorP=FF0000\r\n");
    LoadCustomColors(ini);
    EXPECT_EQ(QColorDialog::customColor(0), QColor(255, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(1), QColor(0, 255, 0));
    EXPECT_EQ(QColorDialog::customColor(15), QColor(0, 0, 255));
    // Qt keeps custom colours for the whole application, so no dialog is needed to set one. Red
    // 12, green 34, blue 56 must be written in reverse, as 563412, in the third slot, ColorC.
    QColorDialog::setCustomColor(2, QColor(0x12, 0x34, 0x56));
    SaveCustomColors(ini);
    EXPECT_TRUE(TIniFile(ini)
                    .ReadString("LastColors", "CustCols", "")
                    .startsWith("ColorA=0000FF,ColorB=00FF00,ColorC=563412,"));
}
