#include "platform/virtual_list_box.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace orv;

namespace {

// A shown list box of 16-pixel rows that records the rows it is asked to draw.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.resize(200, 16 * 10 + 2 * box.frameWidth());
        box.OnDrawItem = [this](TCustomVirtualListBox &sender, int index, TOwnerDrawState state, const QRect &rect) {
            drawn.push_back(index);
            if (state & odSelected)
                selectedDrawn.push_back(index);
            canvasSet = canvasSet && sender.Canvas() != nullptr;
            EXPECT_EQ(rect.height(), 16);
        };
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    // The rows a full repaint draws now.
    std::vector<int> repaint()
    {
        drawn.clear();
        selectedDrawn.clear();
        box.viewport()->repaint();
        return drawn;
    }

    TVirtualListBox box;
    std::vector<int> drawn, selectedDrawn;
    bool canvasSet = true;
};

} // namespace

TEST_F(ListBoxTest, DrawsOnlyTheVisibleRowsAndReachesTheLast)
{
    box.SetItemCount(100000);
    EXPECT_EQ(box.ItemCount(), 100000);
    std::vector<int> rows = repaint();
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.size(), 11u);
    for (int row : rows)
        EXPECT_LT(row, 11);
    EXPECT_TRUE(canvasSet);
    EXPECT_EQ(box.Canvas(), nullptr);

    // The last row, by index and by key.
    box.SetItemIndex(99999);
    EXPECT_EQ(box.ItemIndex(), 99999);
    rows = repaint();
    EXPECT_LE(rows.size(), 11u);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 99999), rows.end());
    EXPECT_EQ(selectedDrawn, std::vector<int>{99999});
    EXPECT_EQ(box.TopIndex(), 99990);
    EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());

    box.SetItemIndex(0);
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_EQ(box.ItemIndex(), 99999);
    QTest::keyClick(&box, Qt::Key_PageUp);
    EXPECT_LT(box.ItemIndex(), 99999);
    EXPECT_GE(box.ItemIndex(), 99989);
    EXPECT_EQ(box.verticalScrollBar()->value(), box.verticalScrollBar()->maximum());
}

TEST_F(ListBoxTest, CountChangesKeepSelectionAndTopRow)
{
    box.SetItemCount(100);
    box.SetItemIndex(50);
    box.SetTopIndex(40);
    EXPECT_EQ(box.TopIndex(), 40);
    EXPECT_EQ(box.ItemIndex(), 50);

    box.SetItemCount(200); // lines were added
    EXPECT_EQ(box.ItemIndex(), 50);
    EXPECT_EQ(box.TopIndex(), 40);
    std::vector<int> rows = repaint();
    EXPECT_EQ(rows.front(), 40);

    for (TScrollStyle style : {ssNone, ssVertical, ssHorizontal, ssBoth}) {
        box.SetScrollBars(style);
        EXPECT_EQ(box.ScrollBars(), style);
        EXPECT_EQ(box.ItemIndex(), 50);
        EXPECT_EQ(box.TopIndex(), 40);
    }
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    box.SetScrollBars(ssHorizontal);
    EXPECT_EQ(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    box.SetScrollBars(ssBoth);

    // The same count draws the rows again, for lines that changed in place.
    drawn.clear();
    box.SetItemCount(200);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !drawn.empty(); }, 5000));

    // Fewer rows: the ones past the end go, a selection among them too.
    box.SetItemCount(60);
    EXPECT_EQ(box.ItemIndex(), 50);
    box.SetItemCount(30);
    EXPECT_EQ(box.ItemIndex(), -1);
    rows = repaint();
    for (int row : rows)
        EXPECT_LT(row, 30);

    box.SetItemCount(0);
    EXPECT_EQ(box.ItemCount(), 0);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_TRUE(repaint().empty());
    box.SetItemCount(-5);
    EXPECT_EQ(box.ItemCount(), 0);
}

TEST_F(ListBoxTest, KeysActAsOnAListBox)
{
    box.SetItemCount(50);
    // Without a caret row the keys start from the first row.
    box.setCurrentIndex(QModelIndex());
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_EQ(box.ItemIndex(), 49);
    box.SetItemIndex(0);
    std::vector<quint16> keys;
    box.OnKeyDown = [&keys](TCustomVirtualListBox &, quint16 &key, TShiftState) {
        keys.push_back(key);
        if (key == VK_RETURN)
            key = 0;
    };
    // Sent from another widget, as the editor hands its keys on.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &down);
    EXPECT_EQ(box.ItemIndex(), 1);
    QTest::keyClick(&box, Qt::Key_PageDown);
    EXPECT_GT(box.ItemIndex(), 5);
    QTest::keyClick(&box, Qt::Key_Home);
    EXPECT_EQ(box.ItemIndex(), 0);
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(keys, (std::vector<quint16>{VK_DOWN, VK_NEXT, VK_HOME, VK_RETURN}));

    // A handler that takes the key keeps the list box from moving.
    box.OnKeyDown = [](TCustomVirtualListBox &, quint16 &key, TShiftState) { key = 0; };
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.ItemIndex(), 0);
    // Letters search nothing: the rows hold no text.
    box.OnKeyDown = nullptr;
    QTest::keyClick(&box, Qt::Key_A);
    EXPECT_EQ(box.ItemIndex(), 0);
}

TEST_F(ListBoxTest, DoubleClickAndSelection)
{
    box.SetItemCount(20);
    int clicks = 0;
    box.OnDblClick = [&clicks](TCustomVirtualListBox &) { ++clicks; };
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(10, 16 * 3 + 5));
    EXPECT_EQ(box.ItemIndex(), 3);
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, QPoint(10, 16 * 3 + 5));
    EXPECT_EQ(clicks, 1);
    box.SetItemIndex(-1);
    EXPECT_EQ(box.ItemIndex(), -1);
    box.SetItemIndex(20);
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(ListBoxTest, WithoutAHandlerRowsAreOnlyFilled)
{
    box.OnDrawItem = nullptr;
    box.SetItemCount(5);
    box.SetItemIndex(1);
    box.SetItemHeight(20);
    EXPECT_EQ(box.ItemHeight(), 20);
    // Laid out again at once, not on the next pass of the event loop.
    EXPECT_EQ(box.visualRect(box.model()->index(1, 0)), QRect(0, 20, box.visualRect(box.model()->index(1, 0)).width(), 20));
    const QImage image = box.viewport()->grab().toImage();
    const QColor base = box.palette().color(QPalette::Base);
    const QColor highlight = box.palette().color(QPalette::Highlight);
    EXPECT_EQ(image.pixelColor(100, 10), base);
    EXPECT_EQ(image.pixelColor(100, 30), highlight);
    EXPECT_EQ(image.pixelColor(100, 50), base);
    EXPECT_EQ(image.pixelColor(100, 150), base); // below the rows
}
