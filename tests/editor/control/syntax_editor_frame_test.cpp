/*
 * Checks the control's defaults and the rules its setters keep: which values are taken, corrected
 * or refused, and what remains after a refusal. Scheme tests follow one thread: the active slot
 * decides which settings object the control is attached to, and the settings-backed properties
 * then read and write that object. Notification tests record ChangeFlags inside OnChange, since
 * the flags gather until a notification delivers them. Measuring tests compare the control's own
 * figures with Qt's font metrics and the viewport size.
 */
#include "editor/control/syntax_editor.h"
#include "tests/editor/fake_scheme.h"

#include <gtest/gtest.h>

#include <set>

TEST(SyntaxEditorFrame, Defaults)
{
    TSyntaxEditor editor;
    EXPECT_EQ(editor.Version(), QStringLiteral("3.00.39"));
    // The setter leaves the version as it is, so the same string is expected again.
    editor.SetVersion(QStringLiteral("9"));
    EXPECT_EQ(editor.Version(), QStringLiteral("3.00.39"));
    EXPECT_EQ(editor.SaveFormat(), sfTEXT);
    EXPECT_EQ(editor.SelLineStyle(), lsCRLF);
    EXPECT_EQ(editor.ScrollBars(), ssBoth);
    EXPECT_EQ(editor.BorderStyle(), bsSingle);
    EXPECT_EQ(editor.FlatScrollBarStyle, fssFLAT);
    EXPECT_EQ(editor.ClipCopyFormats, smTEXT | smRTF);
    EXPECT_TRUE(editor.HideSelection);
    EXPECT_TRUE(editor.MonoPrint);
    EXPECT_TRUE(editor.WantReturns);
    EXPECT_TRUE(editor.WantTab);
    EXPECT_FALSE(editor.ReadOnly);
    EXPECT_FALSE(editor.ShowFocusLine());
    EXPECT_FALSE(editor.WordWrap());
    EXPECT_EQ(editor.Gutter(), 34);
    EXPECT_EQ(editor.def_TextColor(), 0);
    EXPECT_EQ(editor.def_BackColor(), 0xFFFFFF);
    EXPECT_EQ(editor.ActiveParser(), 1);
    for (int slot = 1; slot <= 6; ++slot)
        EXPECT_EQ(editor.Parser(slot), nullptr);
    // Compares addresses, not contents: with the six slots empty, the settings in use must be the
    // control's own object.
    EXPECT_EQ(&editor.Settings(), &editor.OwnSettings());
    EXPECT_EQ(editor.EditorFont().pointSize(), 10);
    EXPECT_EQ(editor.size(), QSize(185, 89));
    EXPECT_FALSE(editor.Modified());
    EXPECT_EQ(editor.Core().Text(), QString());
    EXPECT_TRUE(editor.focusPolicy() & Qt::TabFocus);
}

// The gutter is 0 or at least 34 pixels wide, and at most a fifth of the view.
TEST(SyntaxEditorFrame, GutterWidthRule)
{
    // A refused value leaves the gutter at its starting width of 34. The share is a whole-number
    // percentage that may reach 20: in a view of 400, 80 gives 20 and is taken, while 84 gives 21
    // and is refused. At 162 pixels 34 gives 3400 / 162, cut to 20, and passes. Values below 34
    // other than 0, negative ones included, are raised to 34.
    const struct {
        int ViewWidth;
        int Value;
        int Expected;
    } cases[] = {
        {400, 33, 34}, {400, 1, 34}, {400, -5, 34}, {400, 0, 0},
        {162, 34, 34}, {400, 60, 60}, {400, 80, 80}, {400, 84, 34}, {161, 40, 34},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ViewWidth << " " << c.Value);
        TSyntaxEditor editor;
        // Without a frame and scroll bars the view is as wide as the widget, so the widths in the
        // table are exactly what the percentage is taken of.
        editor.setFrameShape(QFrame::NoFrame);
        editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor.resize(c.ViewWidth, 100);
        editor.show();
        ASSERT_EQ(editor.ViewWidth(), c.ViewWidth);
        editor.SetGutter(c.Value);
        EXPECT_EQ(editor.Gutter(), c.Expected);
    }
    // 34 is refused at 161 pixels: 34 * 100 / 161 is 21.
    TSyntaxEditor editor;
    editor.setFrameShape(QFrame::NoFrame);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.resize(161, 100);
    editor.show();
    // The gutter starts at 34, so a refused 34 would look like an accepted one; from 0 the two can
    // be told apart.
    editor.SetGutter(0);
    editor.SetGutter(34);
    EXPECT_EQ(editor.Gutter(), 0);
}

// Scheme slots: the active slot's scheme provides the settings; an empty slot
// or a removed scheme gives the control its own settings back.
TEST(SyntaxEditorFrame, SchemeSlotsSwitchSettings)
{
    // Declared before the editor, so they are destroyed after it and outlive any slot that still
    // points to them.
    TFakeScheme first, sixth;
    TSyntaxEditor editor;
    editor.SetParser1(&first);
    EXPECT_EQ(&editor.Settings(), &first.Settings());
    EXPECT_EQ(first.Editors.count(&editor), 1u);
    EXPECT_EQ(first.Settings().AttachedCount(), 1);
    // The control is attached to one settings object at a time: taking the scheme's drops the
    // count on its own to 0.
    EXPECT_EQ(editor.OwnSettings().AttachedCount(), 0);

    editor.SetActiveParser(6);
    EXPECT_EQ(&editor.Settings(), &editor.OwnSettings());
    // Filling the slot that is already active switches the settings at once, with no further
    // SetActiveParser call.
    editor.SetParser6(&sixth);
    EXPECT_EQ(&editor.Settings(), &sixth.Settings());
    EXPECT_EQ(first.Settings().AttachedCount(), 0);

    for (int bad : {0, 7, -1}) {
        try {
            editor.SetActiveParser(bad);
            ADD_FAILURE() << bad;
        } catch (const ESyntaxEditor &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Parser index out of range"));
        }
    }
    // The refused indexes, on both sides of 1 to 6, left the active slot alone.
    EXPECT_EQ(editor.ActiveParser(), 6);

    editor.SetActiveParser(1);
    EXPECT_EQ(&editor.Settings(), &first.Settings());
    // Removal empties the slot that held this scheme and moves the attachment back to the
    // control's own settings; slot 6 keeps its scheme.
    editor.SchemeRemoved(&first);
    EXPECT_EQ(editor.Parser1(), nullptr);
    EXPECT_EQ(&editor.Settings(), &editor.OwnSettings());
    EXPECT_EQ(first.Settings().AttachedCount(), 0);
    EXPECT_EQ(editor.OwnSettings().AttachedCount(), 1);
    EXPECT_EQ(editor.Parser6(), &sixth);

    // Settings-backed properties go to the settings in use.
    editor.SetActiveParser(6);
    // Slot 6 is active, so the write lands in that scheme's settings and the control's own margin
    // stays at 80.
    editor.SetRightMargin(100);
    EXPECT_EQ(sixth.Settings().RightMargin, 100);
    EXPECT_EQ(editor.OwnSettings().RightMargin, 80);
    editor.SetParser6(nullptr);
    EXPECT_TRUE(sixth.Editors.empty());
    EXPECT_EQ(sixth.Settings().AttachedCount(), 0);
}

// Change notification: held while painting is off or the update lock is set,
// and the reasons gathered meanwhile come with the next one.
TEST(SyntaxEditorFrame, ChangeWaitsForRedrawAndUpdateLock)
{
    TSyntaxEditor editor;
    std::vector<quint8> flags;
    // The flags are read inside the handler because they are back to 0 once the notification is
    // over, as checked below.
    editor.OnChange = [&](TCustomSyntaxEditor &sender) { flags.push_back(sender.ChangeFlags()); };

    editor.SetRedraw(false);
    editor.Core().InsertTextMessage(u"typed", false);
    editor.SetSelection(1, 2);
    editor.Setdef_TextColor(0x00FF00);
    EXPECT_TRUE(flags.empty());
    editor.SetRedraw(true);
    ASSERT_EQ(flags.size(), 1u);
    // Masked to the two bits of interest, so other reasons gathered meanwhile do not fail the
    // check.
    EXPECT_EQ(flags[0] & (cfSettings | cfDisplay), cfSettings | cfDisplay);
    EXPECT_EQ(editor.ChangeFlags(), 0);

    flags.clear();
    editor.SetUpdateLock(true);
    // Selects all five characters of "typed", inserted above, so this is a real change of
    // selection.
    editor.SetSelection(0, 5);
    editor.Setdef_TextColor(0x0000FF);
    EXPECT_TRUE(flags.empty());
    editor.SetUpdateLock(false);
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0] & (cfSelection | cfSettings | cfDisplay), cfSelection | cfSettings | cfDisplay);

    flags.clear();
    editor.SetOptions(editor.Options() | smoWordWrap);
    EXPECT_TRUE(editor.WordWrap());
    // One option may bring more than one notification, so only the last is checked for the options
    // bit.
    ASSERT_FALSE(flags.empty());
    EXPECT_TRUE(flags.back() & cfOptions);
}

// The first style entry behind the default-colour properties; a margin wider
// than a character is refused.
TEST(SyntaxEditorFrame, StyleEntryAndMargin)
{
    TSyntaxEditor editor;
    TStyleRecord style = editor.Settings().GetStyle(0);
    style.DefaultBackground = 1;
    style.DefaultForeground = 1;
    editor.Settings().SetStyle(0, style);

    // Setting the background also clears its default flag, so the new colour takes effect.
    editor.Setdef_BackColor(0x00FF00);
    EXPECT_EQ(editor.Settings().GetStyle(0).Background, 0x00FF00);
    EXPECT_EQ(editor.Settings().GetStyle(0).DefaultBackground, 0);
    // The text colour setter, unlike the background one, leaves the default flag set; it is the
    // font style setter below that clears it.
    editor.Setdef_TextColor(0x123456);
    EXPECT_EQ(editor.Settings().GetStyle(0).DefaultForeground, 1);
    editor.Setdef_FontStyle(1);
    EXPECT_EQ(editor.def_FontStyle(), 1);
    EXPECT_EQ(editor.Settings().GetStyle(0).DefaultForeground, 0);

    editor.SetMargin(editor.CharWidth());
    EXPECT_EQ(editor.Margin(), editor.CharWidth());
    // One pixel over the character width is refused, not cut down: the margin keeps its previous
    // value, which happens to be the limit.
    editor.SetMargin(editor.CharWidth() + 1);
    EXPECT_EQ(editor.Margin(), editor.CharWidth());
}

// With a scheme in the active slot a load re-applies the scheme's settings once
// the text is in, and the one change notification reports both.
TEST(SyntaxEditorFrame, LoadWithSchemeReappliesSettings)
{
    for (bool withScheme : {false, true}) {
        SCOPED_TRACE(withScheme);
        TFakeScheme scheme;
        TSyntaxEditor editor;
        if (withScheme)
            editor.SetParser1(&scheme);
        std::vector<quint8> flags;
        editor.OnChange = [&](TCustomSyntaxEditor &sender) { flags.push_back(sender.ChangeFlags()); };
        const QString text = QStringLiteral("<p>one</p>\n<p>two</p>\n");
        editor.SetTextMessage(&text);
        // Exactly one entry: the load and the re-applied settings must not notify separately.
        ASSERT_EQ(flags.size(), 1u);
        EXPECT_TRUE(flags[0] & cfText);
        EXPECT_EQ(bool(flags[0] & cfSettings), withScheme);
        EXPECT_EQ(editor.Core().Text(), QStringLiteral("<p>one</p>\r<p>two</p>\r"));
        // Detached after the checks, so nothing this reports can enter the count above.
        editor.SetParser1(nullptr);
    }
}

// The control measures through its metrics: the font's width, the view size less
// the text origin, and TAB columns from the tab settings.
TEST(SyntaxEditorFrame, MeasuresFollowFontViewAndTabs)
{
    TSyntaxEditor editor;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(12);
    editor.SetEditorFont(font);
    const int regularWidth = QFontMetrics(editor.font()).averageCharWidth();
    EXPECT_TRUE(editor.Metrics().FixedPitch);
    EXPECT_EQ(editor.CharWidth(), regularWidth);
    EXPECT_GE(editor.LineHeight(), QFontMetrics(editor.font()).height());

    editor.resize(600, 300);
    editor.show();
    const int origin = editor.TextLeft();
    // Whole columns only: the division drops a partly visible last column, as the row count below
    // drops a partial row.
    EXPECT_EQ(editor.VisibleColumns(), (editor.ViewWidth() - origin) / editor.CharWidth());
    EXPECT_EQ(editor.Core().Hooks().VisibleRows(), editor.viewport()->height() / editor.LineHeight());

    editor.SetSelText(u"\tx\r\n");
    editor.SetTabDefault(3);
    // Character 1 is the "x" after the TAB, so its column shows where the TAB ended: 3 with a
    // default width of 3.
    EXPECT_EQ(editor.Core().Hooks().CharToColumn(0, 1), 3);
    editor.SetTabColumns(QStringLiteral("6 10"));
    EXPECT_EQ(editor.TabColumns(), QStringLiteral("6 10"));
    // The list counts columns from 1 and the hook from 0, so stop 6 puts "x" at column 5. The list
    // takes precedence over the default width of 3.
    EXPECT_EQ(editor.Core().Hooks().CharToColumn(0, 1), 5);
    // Stops must ascend; the exception leaves the earlier list in force, just as the refused
    // default width below leaves 3.
    EXPECT_THROW(editor.SetTabColumns(QStringLiteral("6 4")), ESyntaxEditor);
    EXPECT_EQ(editor.TabColumns(), QStringLiteral("6 10"));
    EXPECT_THROW(editor.SetTabDefault(3000), ESyntaxEditor);
    EXPECT_EQ(editor.TabDefault(), 3);
}
