/*
 * Runs the options dialog against a live scheme with two editors attached, and checks what the
 * user sees in it and what reaches the scheme afterwards. Each test builds a program, hands an
 * action to a helper that opens the modal dialog and runs the action inside its event loop, then
 * looks at the scheme once the dialog has closed. The dialog edits a copy of the settings, so
 * checks inside an action read the copy and checks after it read the scheme. Errors fail the test
 * unless the action installs its own handler, and the key pair dialog is replaced by a function.
 */
#include "editor/control/key_assign_dialog.h"
#include "editor/control/options_dialog.h"
#include "editor/control/syntax_editor_messages.h"
#include "editor/scheme/editor_commands.h"
#include "editor/scheme/shipped/shipped_schemes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv;

namespace {

// Program editors of the HTML scheme in a shown window.
struct TProgram {
    TProgram()
    {
        LoadShippedScheme(QStringLiteral("HTMLParser"), Scheme.Tables(), Scheme.Settings());
        auto *layout = new QVBoxLayout(&Window);
        // The loop variable is a reference to the array's slot, so the assignment below fills
        // Editors itself.
        for (auto *&editor : Editors) {
            editor = new TSyntaxEditor(&Window);
            layout->addWidget(editor);
            editor->SetParser1(&Scheme);
            editor->SetLines({QStringLiteral("<b>bold</b> <!-- note -->")});
        }
        Window.resize(500, 300);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    // The scheme's styles in one string, so that a before and after comparison covers them
    // together.
    QString Styles() const
    {
        QString s;
        Scheme.StylesToString(s);
        return s;
    }
    // Declared before Window and so destroyed after it: the window deletes the editors first,
    // while their scheme still exists.
    TSyntaxEditorParser Scheme;
    QWidget Window;
    TSyntaxEditor *Editors[2] = {};
};

// Redraws first, so that the picture shows the settings of this moment; two pictures can then be
// compared pixel by pixel.
QImage Picture(TSyntaxEditor *editor)
{
    editor->Redraw();
    return editor->viewport()->grab().toImage();
}

// Opens the scheme's dialog, runs the action on it and cancels it if the action
// left it open. ran tells whether a dialog was there at all.
bool WithDialog(TSyntaxEditorParser &scheme, int pages, const std::function<void(TOptionsDialog &)> &action,
                bool *ran = nullptr)
{
    QTimer timer;
    timer.setSingleShot(true);
    bool seen = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TOptionsDialog *>(QApplication::activeModalWidget());
        // Without an options dialog in front there is nothing to act on, and ran stays false.
        if (!dialog)
            return;
        seen = true;
        // Set before the action runs, so an action that expects errors can put its own handler in
        // its place.
        dialog->ShowError = [](const QString &text) { ADD_FAILURE() << "unexpected error: " << text.toStdString(); };
        action(*dialog);
        // The modal call below returns only when the dialog is closed.
        if (dialog->isVisible())
            dialog->reject();
    });
    // Started before the blocking call; the timer fires from the dialog's event loop.
    timer.start(0);
    const bool result = scheme.ShowOptionsDialog(pages);
    // When no dialog opens, the call returns with the timer still pending. It must not fire in a
    // later event loop.
    timer.stop();
    if (ran)
        *ran = seen;
    return result;
}

// The row of the first item with exactly this text, or -1. Passing -1 on to setCurrentRow leaves
// nothing selected, so callers check what they got.
int RowOf(QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return row;
    }
    return -1;
}

// The assertion leaves only this helper when the name is missing; the calling test goes on with
// the old selection.
void SelectElement(TOptionsDialog &d, const char *name)
{
    const int row = RowOf(d.ElementList, QString::fromLatin1(name));
    ASSERT_GE(row, 0) << name;
    d.ElementList->setCurrentRow(row);
}

// Each box carries its option bit in the dynamic property "bit". The result is null when no box
// has the bit, and callers use it without a check.
QCheckBox *OptionBox(TOptionsDialog &d, quint32 bit)
{
    for (QCheckBox *box : d.OptionBoxes)
        if (box->property("bit").toUInt() == bit)
            return box;
    return nullptr;
}

// Editable styles are numbered from 1. The result is the style's index in the scheme, as GetStyle
// takes it, and not its number in this list; -1 when no style has the name.
int StyleOf(TSyntaxEditorParser &scheme, const char *name)
{
    for (int n = 1; n <= TSM_Settings::EditableStyleCount; ++n) {
        const TEditableStyle style = scheme.Settings().GetEditableStyle(n);
        if (style.Name == QLatin1String(name))
            return style.StyleIndex;
    }
    return -1;
}

} // namespace

TEST(OptionsDialog, CancelLeavesSchemeAndEditorsAsTheyWere)
{
    TProgram program;
    const QString before = program.Styles();
    // The second editor: the first may show a caret that blinks.
    const QImage picture = Picture(program.Editors[1]);
    // 31 has the five page bits set and shows the whole dialog. The action changes a colour, a
    // font style, an option and the gutter, so that Cancel has something of each kind to throw
    // away.
    const bool ok = WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        // The changes below go to this copy, which is what lets Cancel leave the scheme alone.
        EXPECT_NE(d.Copy(), &program.Scheme.Settings());
        SelectElement(d, "HTML Tags");
        d.ForeButton->ChooseColor(RGBColor(0, 200, 0));
        d.BoldBox->setChecked(!d.BoldBox->isChecked());
        OptionBox(d, smoShowGutter)->setChecked(true);
        SelectElement(d, "Gutter");
        d.BackButton->ChooseColor(RGBColor(1, 2, 3));
        // The program's editors keep their own settings while the dialog runs.
        for (TSyntaxEditor *editor : program.Editors)
            EXPECT_EQ(&editor->Settings(), &program.Scheme.Settings());
        EXPECT_EQ(program.Styles(), before);
        // The dialog's own two editors must not join the program's scheme, or they would be
        // counted here and take part in its repaints.
        EXPECT_EQ(program.Scheme.EditorCount(), 2);
        EXPECT_FALSE(program.Scheme.HasEditor(d.Sample));
        EXPECT_FALSE(program.Scheme.HasEditor(d.TemplateEditor));
        d.CancelButton->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(program.Styles(), before);
    // The styles alone would not show a changed option such as the gutter; the picture does.
    EXPECT_EQ(Picture(program.Editors[1]), picture);
    EXPECT_EQ(program.Scheme.EditorCount(), 2);
}

TEST(OptionsDialog, OkRepaintsEveryAttachedEditor)
{
    TProgram program;
    const int tags = StyleOf(program.Scheme, "HTML Tags");
    ASSERT_GT(tags, 0);
    const QImage picture = Picture(program.Editors[1]);
    // Declared outside the action so that the editor outlives the dialog, and after program so
    // that it is destroyed before its scheme.
    std::unique_ptr<TSyntaxEditor> late;
    const bool ok = WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        SelectElement(d, "HTML Tags");
        // While the default colour is ticked the colour button is disabled and takes no colour.
        d.DefaultForeBox->setChecked(false);
        EXPECT_TRUE(d.ForeButton->isEnabled());
        d.ForeButton->ChooseColor(RGBColor(0, 200, 0));
        // An editor that comes while the dialog is open joins the scheme itself.
        late = std::make_unique<TSyntaxEditor>();
        late->SetParser1(&program.Scheme);
        // It gets the scheme's own settings and not the dialog's copy, even though the dialog is
        // still open.
        EXPECT_EQ(&late->Settings(), &program.Scheme.Settings());
        d.OkButton->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(program.Scheme.Settings().GetStyle(tags).Foreground, RGBColor(0, 200, 0));
    EXPECT_NE(Picture(program.Editors[1]), picture);
    // Two from the program and the late one; the dialog's own editors have left no trace.
    EXPECT_EQ(program.Scheme.EditorCount(), 3);
    for (TSyntaxEditor *editor : {program.Editors[0], program.Editors[1], late.get()})
        EXPECT_EQ(&editor->Settings(), &program.Scheme.Settings());
    // The late editor was never shown, so this checks that it can still paint after the settings
    // were taken over.
    late->SetLines({QStringLiteral("<i>x</i>")});
    late->resize(300, 100);
    late->show();
    EXPECT_FALSE(Picture(late.get()).isNull());
    // Destroying an editor takes it off the scheme's list, which the count below confirms.
    late.reset();
    EXPECT_EQ(program.Scheme.EditorCount(), 2);
}

TEST(OptionsDialog, PageSets)
{
    TProgram program;
    // Pages is the set of bits asked for, Visible the number of tabs then shown, and Current the
    // tab in front. Taking the highlighting bit out of 31 leaves four tabs with "Options" in
    // front.
    const struct {
        int Pages;
        int Visible;
        const char *Current;
    } cases[] = {
        {31, 5, "Highlighting"},
        {31 & ~ppHIGHLIGHTING, 4, "Options"},
        {ppKEYS, 1, "Key assignments"},
        {ppTEMPLATES | ppAUTOCORRECT, 2, "Auto correct"},
    };
    for (const auto &c : cases) {
        bool ran = false;
        WithDialog(
            program.Scheme, c.Pages,
            [&](TOptionsDialog &d) {
                int visible = 0;
                // A visible tab counts as 1 and a hidden one as 0.
                for (int n = 0; n < d.Pages->count(); ++n)
                    visible += d.Pages->isTabVisible(n);
                EXPECT_EQ(visible, c.Visible) << c.Pages;
                EXPECT_EQ(d.Pages->tabText(d.Pages->currentIndex()).toStdString(), c.Current);
            },
            &ran);
        EXPECT_TRUE(ran);
    }
    // Starts as true, so that the false below is known to come from the helper.
    bool ran = true;
    // An empty page set opens no dialog at all and reports false.
    EXPECT_FALSE(WithDialog(program.Scheme, 0, [](TOptionsDialog &) {}, &ran));
    EXPECT_FALSE(ran);
    int modify = 0;
    // With this handler set the scheme calls it once in place of showing its own dialog, and the
    // result is false.
    program.Scheme.OnModifyProperties = [&](QObject *) { ++modify; };
    EXPECT_FALSE(WithDialog(program.Scheme, 31, [](TOptionsDialog &) {}, &ran));
    EXPECT_FALSE(ran);
    EXPECT_EQ(modify, 1);
}

TEST(OptionsDialog, ArticleColoursHideTheFonts)
{
    TProgram program;
    // This tag value alone switches the dialog to its article form, with another title and without
    // the font and language boxes.
    program.Scheme.Tag = 999;
    WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Colors/styles in article bodies");
        // isHidden tells whether the widget itself was hidden; it does not depend on which tab is
        // in front.
        EXPECT_TRUE(d.FontBox->isHidden());
        EXPECT_TRUE(d.LanguageEdit->isHidden());
        EXPECT_FALSE(d.ElementList->isHidden());
    });
}

TEST(OptionsDialog, HighlightingElements)
{
    TProgram program;
    const bool ok = WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        EXPECT_EQ(d.LanguageEdit->text().toStdString(), "HTML / JS / VBS");
        EXPECT_EQ(d.ElementList->item(0)->text().toStdString(), "Default Text");
        // The entries that are not ordinary styles stand at the end of the list, so they are
        // counted from there.
        const int count = d.ElementList->count();
        EXPECT_EQ(d.ElementList->item(count - 3)->text().toStdString(), "Selected text");
        EXPECT_EQ(d.ElementList->item(count - 1)->text().toStdString(), "Gutter");

        // This element has a background only, so both foreground controls are off.
        SelectElement(d, "Left margin");
        EXPECT_FALSE(d.ForeButton->isEnabled());
        EXPECT_FALSE(d.DefaultForeBox->isEnabled());
        EXPECT_TRUE(d.DefaultBackBox->isEnabled());
        d.DefaultBackBox->setChecked(true);
        EXPECT_FALSE(d.BackButton->isEnabled());
        const TColor margin = d.Copy()->MarginColor;
        // With the default ticked the choice must be ignored. The same colour is chosen again once
        // the tick is gone, and only then reaches the copy.
        d.BackButton->ChooseColor(RGBColor(9, 9, 9));
        EXPECT_EQ(d.Copy()->MarginColor, margin);
        d.DefaultBackBox->setChecked(false);
        EXPECT_TRUE(d.BackButton->isEnabled());
        d.BackButton->ChooseColor(RGBColor(9, 9, 9));
        EXPECT_EQ(d.Copy()->MarginColor, RGBColor(9, 9, 9));

        SelectElement(d, "Selected text");
        // The colour button is enabled exactly when the selection does not use its default
        // colours.
        EXPECT_TRUE(d.ForeButton->isEnabled() != bool(d.Copy()->SelTextDefault));
        EXPECT_TRUE(d.DefaultForeBox->isEnabled());

        SelectElement(d, "Comments");
        // The item's user data is the index of its style, which GetStyle takes.
        const int comments = d.ElementList->currentItem()->data(Qt::UserRole).toInt();
        d.ItalicBox->setChecked(!d.ItalicBox->isChecked());
        // Bit 2 of FontStyle is italic. The box is toggled and not set, so the check holds
        // whatever the scheme started with.
        EXPECT_EQ(d.Copy()->GetStyle(comments).FontStyle & 2, d.ItalicBox->isChecked() ? 2 : 0);
        // A change by hand marks the style as defined.
        EXPECT_EQ(d.Copy()->GetStyle(comments).Defined, 1);
        d.OkButton->click();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(program.Scheme.Settings().MarginColor, RGBColor(9, 9, 9));
}

TEST(OptionsDialog, ProportionalFontDisablesCaretBeyondEnd)
{
    TProgram program;
    WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        QString fixed, proportional;
        for (int n = 0; n < d.FontBox->count(); ++n) {
            const QString family = d.FontBox->itemText(n);
            // Asks which font the system really gives for the name, and sorts the families by
            // that. The first of each kind will do; the test needs one of both installed.
            const bool isFixed = QFontInfo(QFont(family)).fixedPitch();
            if (isFixed && fixed.isEmpty())
                fixed = family;
            if (!isFixed && proportional.isEmpty())
                proportional = family;
        }
        ASSERT_FALSE(fixed.isEmpty());
        ASSERT_FALSE(proportional.isEmpty());
        d.FontBox->setCurrentIndex(d.FontBox->findText(proportional));
        // The caret can go past the end of a line only with a fixed pitch font, so the option is
        // disabled here and comes back with the fixed one.
        EXPECT_FALSE(OptionBox(d, smoCaretAfterEOL)->isEnabled());
        EXPECT_EQ(d.Copy()->FontName, proportional);
        d.FontBox->setCurrentIndex(d.FontBox->findText(fixed));
        EXPECT_TRUE(OptionBox(d, smoCaretAfterEOL)->isEnabled());
        d.SizeBox->setCurrentIndex(d.SizeBox->findText(QStringLiteral("14")));
        EXPECT_EQ(d.Copy()->FontSize, 14);
    });
}

TEST(OptionsDialog, ClickOnAKeywordSelectsItsElement)
{
    TProgram program;
    WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        const qint64 at = d.Sample->Core().Text().indexOf(QStringLiteral("function"));
        ASSERT_GE(at, 0);
        // The line has to be in view before its place is worked out, or the click would miss the
        // viewport.
        d.Sample->ScrollTo(0, d.Sample->LocateOffset(at).Index, false, true);
        // Two characters into the word, a pixel to the right and half a line down, so the click
        // lands inside the word and not on its edge.
        const QPoint point = d.Sample->OffsetToPoint(at + 2) + QPoint(1, d.Sample->LineHeight() / 2);
        QTest::mouseClick(d.Sample->viewport(), Qt::LeftButton, {}, point);
        ASSERT_TRUE(d.ElementList->currentItem());
        EXPECT_EQ(d.ElementList->currentItem()->text().toStdString(), "JavaScript Keywords");
        // A second press at about the same place is not taken.
        SelectElement(d, "Numbers");
        // Three pixels right and two down still falls on the keyword; had it been taken, the
        // selection would jump back from "Numbers".
        QTest::mouseClick(d.Sample->viewport(), Qt::LeftButton, {}, point + QPoint(3, 2));
        EXPECT_EQ(d.ElementList->currentItem()->text().toStdString(), "Numbers");
    });
}

TEST(OptionsDialog, OptionBoxesAndNumberBoxes)
{
    TProgram program;
    // Set before the dialog opens, because the copy is made from the scheme then.
    program.Scheme.Settings().WrapColumn = 72;
    const bool ok = WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        EXPECT_EQ(d.OptionBoxes.size(), 22u);
        QCheckBox *wrap = OptionBox(d, smoWordWrap);
        wrap->setChecked(true);
        // Word wrap rules this option out; the box is enabled again once wrapping is off.
        EXPECT_FALSE(OptionBox(d, smoTabToColumn)->isEnabled());
        EXPECT_TRUE(d.Copy()->Options & smoWordWrap);
        wrap->setChecked(false);
        EXPECT_TRUE(OptionBox(d, smoTabToColumn)->isEnabled());
        OptionBox(d, smoLineNumbers)->setChecked(true);

        // An empty or wrong number is refused with a message and the old value stays.
        std::vector<QString> errors;
        // Replaces the handler that fails the test, since the errors here are expected and
        // counted.
        d.ShowError = [&](const QString &text) { errors.push_back(text); };
        EXPECT_EQ(d.WrapColumnEdit->text().toStdString(), "72");
        d.WrapColumnEdit->setText(QString());
        // setText does not send editingFinished, so the end of the edit is signalled by hand.
        // These boxes check and store their number only at that point.
        emit d.WrapColumnEdit->editingFinished();
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(d.WrapColumnEdit->text().toStdString(), "72");
        EXPECT_EQ(d.Copy()->WrapColumn, 72);
        d.WrapColumnEdit->setText(QStringLiteral("60"));
        emit d.WrapColumnEdit->editingFinished();
        EXPECT_EQ(d.Copy()->WrapColumn, 60);
        d.IndentStepEdit->setText(QStringLiteral("x"));
        emit d.IndentStepEdit->editingFinished();
        EXPECT_EQ(errors.size(), 2u);
        d.IndentStepEdit->setText(QStringLiteral("3"));
        emit d.IndentStepEdit->editingFinished();
        EXPECT_EQ(d.Copy()->IndentStep, 3);
        // Columns in falling order are refused, and the box goes back to what the sample editor
        // holds.
        d.TabColumnsEdit->setText(QStringLiteral("8 4"));
        emit d.TabColumnsEdit->editingFinished();
        EXPECT_EQ(errors.size(), 3u);
        EXPECT_EQ(d.TabColumnsEdit->text(), d.Sample->TabColumns());

        // Margin boxes: a number from 0 to 199, else 1; the box shows what the sample took.
        d.RightMarginEdit->setText(QStringLiteral("120"));
        // Unlike the number boxes above, a margin box acts on each change of its text, so no
        // signal is sent here.
        EXPECT_EQ(d.Copy()->RightMargin, 120);
        d.RightMarginEdit->setText(QStringLiteral("250"));
        // 250 is out of range and becomes 1, which is why one step up then gives 2.
        EXPECT_EQ(d.RightMarginEdit->text().toStdString(), "1");
        d.MarginUp->click();
        EXPECT_EQ(d.Copy()->RightMargin, 2);
        d.RightMarginEdit->setText(QStringLiteral("0"));
        // At 0 a step down stays at 0.
        d.MarginDown->click();
        EXPECT_EQ(d.RightMarginEdit->text().toStdString(), "0");
        d.RightMarginEdit->setText(QStringLiteral("80"));
        // Letters do not reach a number box.
        QTest::keyClick(d.RightMarginEdit, Qt::Key_A);
        EXPECT_EQ(d.RightMarginEdit->text().toStdString(), "80");
        d.OkButton->click();
    });
    ASSERT_TRUE(ok);
    const TSM_Settings &settings = program.Scheme.Settings();
    EXPECT_TRUE(settings.Options & smoLineNumbers);
    EXPECT_EQ(settings.WrapColumn, 60);
    EXPECT_EQ(settings.IndentStep, 3);
    EXPECT_EQ(settings.RightMargin, 80);
}

// ---- the list pages --------------------------------------------------------------------------

namespace {

// The name stored in the key map itself, which is empty for a command that has none there.
QString CommandName(TSyntaxEditorParser &scheme, int command)
{
    return scheme.Settings().KeyMap().GetCommandName(command);
}

// The command's key pairs in the order of the map. A shortcut of one stroke has 0 as its second
// key.
std::vector<TKeyPair> PairsOf(const TKeyboardActionContoller &map, int command)
{
    std::vector<TKeyPair> pairs;
    for (const auto &binding : map.Bindings())
        if (binding.Command == command)
            pairs.push_back({binding.First, binding.Second});
    return pairs;
}

} // namespace

TEST(OptionsDialogKeys, PairsKeptDeletedAndRefused)
{
    TProgram program;
    TKeyboardActionContoller &map = program.Scheme.Settings().KeyMap();
    // A command of the test's own with one pair of two strokes, so that deleting it touches no
    // shipped binding.
    map.SetCommandName(300, QStringLiteral("Zz two strokes"));
    map.AddKey(TShortCut(scCtrl | 'Q'), TShortCut('W'), 300);
    // The left command is never selected in the dialog; its pairs are compared at the end to show
    // that unviewed commands are kept.
    const auto leftBefore = PairsOf(map, caLEFT);
    ASSERT_FALSE(leftBefore.empty());
    // The shipped key map names no command: they are listed by their display names.
    ASSERT_TRUE(CommandName(program.Scheme, caRIGHT).isEmpty());
    // Holds the display name of caRIGHT, the command that gets the clashing pair below.
    const QString undo = EditorCommandDisplayName(caRIGHT);
    // Counted after the test's own pair was added, so deleting that pair must leave one fewer.
    const size_t bindings = map.Bindings().size();
    const bool ok = WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        std::vector<QString> errors;
        d.ShowError = [&](const QString &text) { errors.push_back(text); };
        d.CommandList->setCurrentRow(RowOf(d.CommandList, QStringLiteral("Zz two strokes")));
        ASSERT_EQ(d.PairList->count(), 1);
        EXPECT_EQ(d.PairList->item(0)->text().toStdString(), "[Ctrl+Q]  [W]");
        EXPECT_EQ(d.SelectedPair(), (TKeyPair{TShortCut(scCtrl | 'Q'), TShortCut('W')}));
        d.DeletePairClick();
        EXPECT_EQ(d.PairList->count(), 0);

        // A one-stroke Ctrl+Q for undo would clash with nothing now; Ctrl+Q then W was deleted.
        d.CommandList->setCurrentRow(RowOf(d.CommandList, undo));
        const int undoPairs = d.PairList->count();
        // Stands in for the modal key dialog, which would block here: it checks for the add mode
        // and answers with Ctrl+Left and no second stroke.
        d.RunKeyDialog = [](TShortCut &k1, TShortCut &k2, int mode, const QString &, const QString &,
                            const QString &) {
            EXPECT_EQ(mode, 1);
            k1 = TShortCut(scCtrl | VK_LEFT);
            k2 = 0;
            return true;
        };
        // Ctrl+Left is the word-left key: the pair clashes.
        d.AddPairClick();
        // Adding does not look for clashes, so the pair enters the list; the check comes with OK.
        EXPECT_EQ(d.PairList->count(), undoPairs + 1);
        d.OkButton->click();
        // One clash gives one message, and the dialog stays open for the user to correct it.
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_TRUE(d.isVisible());
        // The new pair was added last, so it is the last row.
        d.PairList->setCurrentRow(d.PairList->count() - 1);
        EXPECT_EQ(d.SelectedPair().First, TShortCut(scCtrl | VK_LEFT));
        d.DeletePairClick();
        d.OkButton->click();
        // Still the one error from before: without the clashing pair OK goes through and closes
        // the dialog.
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(ok);
    // Never viewed: kept. Deleted: gone, not reloaded.
    EXPECT_EQ(PairsOf(program.Scheme.Settings().KeyMap(), caLEFT), leftBefore);
    EXPECT_TRUE(PairsOf(program.Scheme.Settings().KeyMap(), 300).empty());
    // Deleting a command's last pair keeps its name.
    EXPECT_EQ(CommandName(program.Scheme, 300).toStdString(), "Zz two strokes");
    // The display name shown in the list must not be written into the key map.
    EXPECT_TRUE(CommandName(program.Scheme, caRIGHT).isEmpty());
    EXPECT_EQ(program.Scheme.Settings().KeyMap().Bindings().size(), bindings - 1);
}

TEST(OptionsDialogKeys, EditPair)
{
    TProgram program;
    program.Scheme.Settings().KeyMap().SetCommandName(301, QStringLiteral("Mine"));
    program.Scheme.Settings().KeyMap().AddKey(TShortCut(scCtrl | scAlt | 'M'), 0, 301);
    const bool ok = WithDialog(program.Scheme, ppKEYS, [&](TOptionsDialog &d) {
        d.CommandList->setCurrentRow(RowOf(d.CommandList, QStringLiteral("Mine")));
        EXPECT_EQ(d.PairList->item(0)->text().toStdString(), "[Ctrl+Alt+M]  [<none>]");
        // Besides giving the new keys, this checks what the dialog hands over: edit mode, the
        // current pair, the text of the first step and the command's name.
        d.RunKeyDialog = [](TShortCut &k1, TShortCut &k2, int mode, const QString &, const QString &step1,
                            const QString &command) {
            EXPECT_EQ(mode, 0);
            EXPECT_EQ(k1, TShortCut(scCtrl | scAlt | 'M'));
            EXPECT_EQ(step1, OptionsDialogText(4333));
            EXPECT_EQ(command.toStdString(), "Mine");
            k1 = TShortCut(scCtrl | 'K');
            k2 = TShortCut('M');
            return true;
        };
        d.EditPairClick();
        EXPECT_EQ(d.PairList->item(0)->text().toStdString(), "[Ctrl+K]  [M]");
        d.OkButton->click();
    });
    ASSERT_TRUE(ok);
    // Exactly one pair: the edited one takes the old one's place and is not added beside it.
    EXPECT_EQ(PairsOf(program.Scheme.Settings().KeyMap(), 301),
              (std::vector<TKeyPair>{{TShortCut(scCtrl | 'K'), TShortCut('M')}}));
}

TEST(OptionsDialogAutoCorrect, ButtonsAndTheTypedWordsEntry)
{
    TProgram program;
    TAutoReplace &words = program.Scheme.Settings().AutoReplace();
    words.AddReplacement(QStringLiteral("teh"), QStringLiteral("the"));
    words.AddReplacement(QStringLiteral("adn"), QStringLiteral("and"));
    words.AddReplacement(QStringLiteral("recieve"), QStringLiteral("receive"));
    const bool ok = WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        // The entries are listed in order of the word, not in the order they were added.
        EXPECT_EQ(d.AutoCorrectEntries(), (QStringList{"adn\tand", "recieve\treceive", "teh\tthe"}));
        d.ReplaceEdit->setText(QStringLiteral("newword"));
        // An unknown word can only be added, so the second button has nothing to act on.
        EXPECT_EQ(d.AcFirstButton->text().toStdString(), "Add");
        EXPECT_TRUE(d.AcFirstButton->isEnabled());
        EXPECT_FALSE(d.AcSecondButton->isEnabled());
        // Selecting an entry unchanged offers to delete it.
        d.EntryList->setCurrentRow(2);
        EXPECT_EQ(d.ReplaceEdit->text().toStdString(), "teh");
        EXPECT_EQ(d.AcSecondButton->text().toStdString(), "Delete");

        // Select X (adn), type a known word Y (teh) with X's replacement still in With.
        d.EntryList->setCurrentRow(0);
        d.ReplaceEdit->setText(QStringLiteral("teh"));
        // The buttons go by the typed word and not by the selected row: "teh" is known but its
        // replacement differs from the one in the box, so the offer is to replace.
        EXPECT_EQ(d.AcSecondButton->text().toStdString(), "Replace");
        d.AcSecondButton->click();
        // Only the typed word's entry changed; the selected "adn" is as it was.
        EXPECT_EQ(d.AutoCorrectEntries(), (QStringList{"adn\tand", "recieve\treceive", "teh\tand"}));

        // Select X (adn), type Y (recieve) with Y's replacement: Delete removes Y only.
        d.EntryList->setCurrentRow(0);
        // Typed with a capital on purpose: the word is looked up without regard to case and still
        // finds "recieve".
        d.ReplaceEdit->setText(QStringLiteral("Recieve"));
        d.WithEdit->setText(QStringLiteral("receive"));
        EXPECT_EQ(d.AcSecondButton->text().toStdString(), "Delete");
        d.AcSecondButton->click();
        EXPECT_EQ(d.AutoCorrectEntries(), (QStringList{"adn\tand", "teh\tand"}));

        d.ReplaceEdit->setText(QStringLiteral("Wierd"));
        d.WithEdit->setText(QStringLiteral("weird"));
        d.AcFirstButton->click();
        // The capital is kept, yet the entry sorts after "teh", so case does not count in the
        // order either.
        EXPECT_EQ(d.AutoCorrectEntries(), (QStringList{"adn\tand", "teh\tand", "Wierd\tweird"}));
        // The new entry is selected at once, and being unchanged it offers Delete.
        EXPECT_EQ(d.EntryList->currentRow(), 2);
        EXPECT_EQ(d.AcSecondButton->text().toStdString(), "Delete");
        d.TriggerEdit->setText(QStringLiteral(" .,"));
        emit d.TriggerEdit->editingFinished();
        d.OkButton->click();
    });
    ASSERT_TRUE(ok);
    const TAutoReplace &after = program.Scheme.Settings().AutoReplace();
    ASSERT_EQ(after.HotWords().size(), 3u);
    QString text;
    EXPECT_TRUE(after.GetTemplate(QStringLiteral("teh"), text));
    EXPECT_EQ(text.toStdString(), "and");
    // Stored as "Wierd" and found in lower case.
    EXPECT_TRUE(after.GetTemplate(QStringLiteral("wierd"), text));
    EXPECT_FALSE(after.GetTemplate(QStringLiteral("recieve"), text));
    EXPECT_EQ(after.TriggerText().toStdString(), " .,");
}

TEST(OptionsDialogTemplates, ButtonsAndTheTypedNamesEntry)
{
    TProgram program;
    TCodeTemplates &templates = program.Scheme.Settings().CodeTemplates();
    // Three of the test's own in place of the scheme's.
    templates.Clear();
    templates.AddTemplate(QStringLiteral("tab"), QStringLiteral("Table"), QStringLiteral("<table>\r</table>"));
    templates.AddTemplate(QStringLiteral("b"), QStringLiteral("Bold"), QStringLiteral("<b>|</b>"));
    templates.AddTemplate(QStringLiteral("i"), QStringLiteral("Italic"), QStringLiteral("<i>|</i>"));
    const bool ok = WithDialog(program.Scheme, 31, [&](TOptionsDialog &d) {
        // Sorted by name, although "tab" was added first.
        EXPECT_EQ(d.TemplateEntries(), (QStringList{"b\tBold", "i\tItalic", "tab\tTable"}));
        EXPECT_EQ(d.TemplateEditor->SelLineStyle(), lsLF);
        d.TemplateList->setCurrentRow(2);
        EXPECT_EQ(d.NameEdit->text().toStdString(), "tab");
        // The template's single line break must arrive as one character, whichever of the two it
        // is, and not as a pair.
        EXPECT_EQ(d.TemplateEditor->Text().count(u'\n') + d.TemplateEditor->Text().count(u'\r'), 1);
        EXPECT_EQ(d.CtSecondButton->text().toStdString(), "Delete");
        // Changing only the text turns Delete into Replace.
        d.TemplateEditor->SetSelection(0, 0);
        // An insertion at the start is enough of a change, with name and description left alone.
        d.TemplateEditor->SetSelText(u"x");
        EXPECT_EQ(d.CtSecondButton->text().toStdString(), "Replace");
        d.CtSecondButton->click();
        QString text;
        EXPECT_TRUE(d.Copy()->CodeTemplates().GetTemplate(QStringLiteral("tab"), text));
        // Templates are stored with a bare carriage return for a line break, though the editor's
        // line style is LF.
        EXPECT_EQ(text.toStdString(), "x<table>\r</table>");
        // What is in the boxes now equals the stored entry again, so the offer goes back to
        // Delete.
        EXPECT_EQ(d.CtSecondButton->text().toStdString(), "Delete");

        // Select X (b), type the known name Y (i) with Y's entry: Delete removes Y.
        d.TemplateList->setCurrentRow(0);
        d.NameEdit->setText(QStringLiteral("I"));
        d.DescriptionEdit->setText(QStringLiteral("Italic"));
        d.TemplateEditor->SetTextMessage(nullptr);
        QString italic = QStringLiteral("<i>|</i>");
        d.TemplateEditor->SetTextMessage(&italic);
        EXPECT_EQ(d.CtSecondButton->text().toStdString(), "Delete");
        d.CtSecondButton->click();
        EXPECT_EQ(d.TemplateEntries(), (QStringList{"b\tBold", "tab\tTable"}));
        EXPECT_FALSE(d.Copy()->CodeTemplates().GetTemplate(QStringLiteral("i"), text));

        // Select X (b), type Y (tab) with X's description: Replace rewrites Y's entry only.
        d.TemplateList->setCurrentRow(0);
        d.NameEdit->setText(QStringLiteral("tab"));
        // The name is known, but the description and text still belong to "b", so they differ from
        // the entry of "tab".
        EXPECT_EQ(d.CtSecondButton->text().toStdString(), "Replace");
        d.CtSecondButton->click();
        // "tab" took over the description of "b", and "b" itself is still there.
        EXPECT_EQ(d.TemplateEntries(), (QStringList{"b\tBold", "tab\tBold"}));
        EXPECT_TRUE(d.Copy()->CodeTemplates().GetTemplate(QStringLiteral("b"), text));

        d.NameEdit->setText(QStringLiteral("ul"));
        EXPECT_TRUE(d.CtFirstButton->isEnabled());
        EXPECT_FALSE(d.CtSecondButton->isEnabled());
        d.DescriptionEdit->setText(QStringLiteral("List"));
        // Entered with line feeds; the check after OK finds carriage returns in the stored text.
        QString list = QStringLiteral("<ul>\n<li>|</li>\n</ul>");
        d.TemplateEditor->SetTextMessage(&list);
        d.CtFirstButton->click();
        EXPECT_EQ(d.TemplateEntries(), (QStringList{"b\tBold", "tab\tBold", "ul\tList"}));

        // A plain T becomes Alt+T, so this field adds Alt by itself.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier);
        QCoreApplication::sendEvent(d.TemplateHotKey, &press);
        EXPECT_EQ(d.TemplateHotKey->text().toStdString(), "Alt+T");
        // Called directly, as no focus change takes place here; the key must be in the settings
        // after OK.
        d.HotKeyExit();
        d.OkButton->click();
    });
    ASSERT_TRUE(ok);
    const TCodeTemplates &after = program.Scheme.Settings().CodeTemplates();
    QString text;
    ASSERT_TRUE(after.GetTemplate(QStringLiteral("ul"), text));
    EXPECT_EQ(text.toStdString(), "<ul>\r<li>|</li>\r</ul>");
    EXPECT_EQ(after.HotKey, TShortCut(scAlt | 'T'));
    // "b", "tab" and "ul": of the three at the start one was deleted, and one was added.
    EXPECT_EQ(after.HotWords().size(), 3u);
}
