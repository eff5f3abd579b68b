#include "aids/tagdialog/tag_form_layout.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

using K = TTagControlKind;

TTagRowInput row(K kind = K::Edit, bool isLong = false, int spacer = -1, int label = 40)
{
    TTagRowInput r;
    r.Kind = kind;
    r.Long = isLong;
    r.Spacer = spacer;
    r.LabelWidth = label;
    return r;
}

// Short rows fill the left and then the right column; a row pair is 25 high.
TEST(TagFormLayout, ShortRowsAlternateColumnsAndAlignByTheWidestLabel)
{
    const TTagFormLayout l = LayOutTagForm({row(K::Edit, false, -1, 40), row(K::Color, false, -1, 60),
                                            row(K::Check, false, -1, 70), row(K::Link, false, -1, 30)});
    ASSERT_EQ(l.Rows.size(), 4);
    const int half = kTagFormWidth / 2;
    // Left column: widest label 70; right column: 60.
    EXPECT_FALSE(l.Rows[0].Right);
    EXPECT_EQ(l.Rows[0].LabelLeft, 15);
    EXPECT_EQ(l.Rows[0].LabelTop, 22);
    EXPECT_EQ(l.Rows[0].ControlTop, 17);
    EXPECT_EQ(l.Rows[0].ControlLeft, 70 + 16);
    EXPECT_EQ(l.Rows[0].ControlWidth, 170);
    EXPECT_EQ(l.Rows[0].ButtonLeft, -1);
    EXPECT_TRUE(l.Rows[1].Right);
    EXPECT_EQ(l.Rows[1].LabelLeft, half + 15);
    EXPECT_EQ(l.Rows[1].ControlLeft, half + 60 + 16);
    EXPECT_EQ(l.Rows[1].ButtonLeft, half + 60 + 186);
    // The check box keeps its own left and is as wide as the label plus its box.
    EXPECT_FALSE(l.Rows[2].Right);
    EXPECT_EQ(l.Rows[2].ControlTop, 42);
    EXPECT_EQ(l.Rows[2].ControlLeft, 15);
    EXPECT_EQ(l.Rows[2].ControlWidth, 70 + 22);
    EXPECT_EQ(l.Rows[3].ControlLeft, half + 60 + 16);
    EXPECT_EQ(l.Rows[3].ButtonLeft, half + 60 + 186);
    // y ended at 70 with the column flag on the left: 70 - 25 + 112.
    EXPECT_EQ(l.Height, 45 + 112);
}

// A long row after a right-column row starts a new row and spans both columns.
TEST(TagFormLayout, ALongRowAfterARightColumnRowTakesTheNextRow)
{
    const TTagFormLayout l = LayOutTagForm(
        {row(K::Edit, false, -1, 50), row(K::Edit, false, -1, 80), row(K::Edit), row(K::Style, true, -1, 30)});
    const int half = kTagFormWidth / 2;
    // Third row left at y 45, then the long row forced down to y 70.
    EXPECT_EQ(l.Rows[2].ControlTop, 42);
    EXPECT_FALSE(l.Rows[3].Right);
    EXPECT_EQ(l.Rows[3].LabelTop, 72);
    EXPECT_EQ(l.Rows[3].ControlLeft, 50 + 16);
    EXPECT_EQ(l.Rows[3].ControlWidth, half + 80 - 50 + 170);
    // It ends where the right column's controls end, its button after it.
    EXPECT_EQ(l.Rows[3].ControlLeft + l.Rows[3].ControlWidth, half + 80 + 186);
    EXPECT_EQ(l.Rows[3].ButtonLeft, half + 80 + 186);
    // y 95 after the long row, flag left: 70 + 112.
    EXPECT_EQ(l.Height, 70 + 112);
}

TEST(TagFormLayout, SpacersEndTheRow)
{
    struct Case {
        int spacer;
        int secondTop; // the next row's label top
        bool secondRight;
    };
    // After a left-column row nothing moved y yet: the spacer alone moves it.
    const Case cases[] = {{-1, 22, true}, {0, 22, false}, {10, 32, false}};
    for (const Case &c : cases) {
        const TTagFormLayout l = LayOutTagForm({row(K::Edit, false, c.spacer), row()});
        EXPECT_EQ(l.Rows[1].LabelTop, c.secondTop) << c.spacer;
        EXPECT_EQ(l.Rows[1].Right, c.secondRight) << c.spacer;
    }
    // After a right-column row the spacer adds to the row's 25.
    const TTagFormLayout l = LayOutTagForm({row(), row(K::Edit, false, 10), row()});
    EXPECT_EQ(l.Rows[2].LabelTop, 20 + 25 + 10 + 2);
    EXPECT_FALSE(l.Rows[2].Right);
}

// Rows start while y is below 341; the rest go to the other attributes.
TEST(TagFormLayout, RowsOverflowExactlyAtTheLimitAndTheHeightIsCapped)
{
    // 20 + 12 * 25 = 320 and 345: long rows at y 20, 45, ..., 320 fit, then 345 does not.
    QList<TTagRowInput> rows(14, row(K::Edit, true));
    TTagFormLayout l = LayOutTagForm(rows);
    for (int i = 0; i < 13; ++i)
        EXPECT_TRUE(l.Rows[i].Placed) << i;
    EXPECT_FALSE(l.Rows[13].Placed);
    EXPECT_EQ(l.Height, 320 + 112);

    // Spacers bring y near the limit: 340 still gets a row, 341 does not.
    rows = QList<TTagRowInput>(12, row(K::Edit, true));
    rows.back().Spacer = 16; // 20 + 12 * 25 + 16 = 336
    rows << row(K::Edit, true, 5) << row() << row();
    l = LayOutTagForm(rows);
    EXPECT_TRUE(l.Rows[12].Placed); // at 336
    EXPECT_FALSE(l.Rows[13].Placed); // at 336 + 25 + 5 = 366
    rows[12].Spacer = -1;
    rows[11].Spacer = 20; // the 13th starts at 340, the 14th at 365
    l = LayOutTagForm(rows);
    EXPECT_TRUE(l.Rows[12].Placed);
    EXPECT_FALSE(l.Rows[13].Placed);
    rows[11].Spacer = 21; // the 13th starts at 341
    l = LayOutTagForm(rows);
    EXPECT_FALSE(l.Rows[12].Placed);

    // Many rows: at most 460 high.
    l = LayOutTagForm(QList<TTagRowInput>(40, row(K::Edit, false, 60)));
    EXPECT_EQ(l.Height, 460);
}

TEST(TagFormLayout, TheHeightTakesFourAndAHalfButtonsRoundedHalfToEven)
{
    const QList<TTagRowInput> one{row(K::Edit, true)};
    struct Case {
        int button;
        int below;
    };
    // 4.5 * 25 = 112.5 -> 112, 4.5 * 27 = 121.5 -> 122, 4.5 * 26 = 117.
    for (const Case &c : {Case{25, 112}, Case{27, 122}, Case{26, 117}})
        EXPECT_EQ(LayOutTagForm(one, 25, c.button).Height, 20 + c.below) << c.button;
    // A taller style control height is the pitch: a long row then moves y by it.
    const TTagFormLayout tall = LayOutTagForm({row(K::Edit, true), row(K::Edit, true)}, 30);
    EXPECT_EQ(tall.Rows[1].LabelTop, 52);
    EXPECT_EQ(tall.Height, 50 + 112);
}

} // namespace
