#include "shell/window/wheel_mouse.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;

namespace {

// Logs the keys it gets.
class KeyLog : public QWidget {
public:
    using QWidget::QWidget;
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

struct Scroll {
    QWidget *sender;
    int lines, pages;
};

// A window with a long list and a key-logging widget, and its wheel component.
struct Window {
    QWidget form;
    QListWidget *list;
    KeyLog *keys;
    std::unique_ptr<TWheelMouse> wheel;
    QList<Scroll> scrolls;
    QList<int> raw;
    int lines = 3;

    Window()
    {
        QApplication::setWheelScrollLines(3);
        auto *layout = new QVBoxLayout(&form);
        list = new QListWidget(&form);
        for (int i = 0; i < 200; ++i)
            list->addItem(QStringLiteral("row %1").arg(i));
        keys = new KeyLog(&form);
        keys->setMinimumHeight(40);
        layout->addWidget(list);
        layout->addWidget(keys);
        form.resize(300, 300);
        form.show();
        wheel = std::make_unique<TWheelMouse>(&form);
        wheel->OnScroll = [this](QWidget *sender, Qt::KeyboardModifiers, int, int, int numLines, int pages) {
            scrolls << Scroll{sender, numLines, pages};
        };
        wheel->OnRawScroll = [this](int delta, int, int, int scrollLines) {
            raw << delta;
            EXPECT_EQ(scrollLines, QApplication::wheelScrollLines());
        };
    }
    ~Window() { QApplication::setWheelScrollLines(3); }
    // The list lays its rows out after it is shown.
    bool ready() const { return list->verticalScrollBar()->isVisible() && list->verticalScrollBar()->maximum() > 150; }
    bool turn(int delta, QWidget *over) { return wheel->HandleWheel(delta, over->mapToGlobal(QPoint(5, 5)), over); }
    int value() const { return list->verticalScrollBar()->value(); }
};

} // namespace

TEST(WheelMouse, MovementsAreCountedIntoNotchesPerTarget)
{
    Window w;
    // Not special: Qt's own delivery scrolls it, the component only reports.
    for (int delta : {40, 40, 40})
        EXPECT_FALSE(w.turn(delta, w.list->viewport()));
    ASSERT_EQ(w.scrolls.size(), 3);
    EXPECT_EQ(w.scrolls[0].lines, 0);
    EXPECT_EQ(w.scrolls[1].lines, 0);
    EXPECT_EQ(w.scrolls[2].lines, 3);
    EXPECT_EQ(w.scrolls[2].sender, w.list->viewport());
    EXPECT_EQ(w.raw, (QList<int>{40, 40, 40}));
    EXPECT_EQ(w.value(), 0);

    w.scrolls.clear();
    w.turn(-120, w.keys);
    w.turn(60, w.keys);
    EXPECT_EQ(w.scrolls[0].lines, -3);
    EXPECT_EQ(w.scrolls[1].lines, 0);
    EXPECT_EQ(w.wheel->Remainder(), 60);
    // Another control: the half notch is dropped.
    w.turn(80, w.list->viewport());
    EXPECT_EQ(w.scrolls[2].lines, 0);
    EXPECT_EQ(w.wheel->Remainder(), 80);

    // A widget of another window is none of the component's business.
    QWidget other;
    other.show();
    w.scrolls.clear();
    EXPECT_FALSE(w.turn(120, &other));
    EXPECT_TRUE(w.scrolls.isEmpty());
}

TEST(WheelMouse, SpecialControlsAreScrolledByBarStepsOrKeys)
{
    Window w;
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ready(); }, 10000));
    TWheelCtrlList &special = w.wheel->SpecialCtrls();
    ASSERT_EQ(special.Add(w.list, wtEmulate, wdEitherBar), 0);
    ASSERT_EQ(special.Add(w.keys, wtEmulate, wdUpDown), 1);
    EXPECT_EQ(special.Add(nullptr, wtEmulate, wdUpDown), -1);

    // Over a part of the list (its viewport) the list's own entry holds.
    EXPECT_TRUE(w.turn(-120, w.list->viewport()));
    EXPECT_EQ(w.value(), 3);
    EXPECT_EQ(w.scrolls.last().sender, w.list);
    EXPECT_TRUE(w.turn(-40, w.list));
    EXPECT_EQ(w.value(), 3);
    EXPECT_TRUE(w.turn(240, w.list));
    EXPECT_EQ(w.value(), 0);

    w.list->verticalScrollBar()->setValue(100);
    w.turn(120, w.list);
    EXPECT_EQ(w.value(), 97);

    // Keys: one pair per notch, Up for a turn away from the user.
    EXPECT_TRUE(w.turn(-240, w.keys));
    EXPECT_TRUE(w.turn(120, w.keys));
    EXPECT_EQ(w.keys->keys, (QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}));
    special.Delete(1);
    special.Add(w.keys, wtEmulate, wdLeftRight);
    w.turn(-120, w.keys);
    w.turn(120, w.keys);
    EXPECT_EQ(w.keys->keys.mid(3), (QList<int>{Qt::Key_Left, Qt::Key_Right}));

    // A control without the bar, or disabled, takes the turn and nothing moves.
    special.Clear();
    special.Add(w.list, wtEmulate, wdHorizontal);
    const int before = w.value();
    EXPECT_TRUE(w.turn(-120, w.list));
    w.list->setEnabled(false);
    special.Clear();
    special.Add(w.list, wtEmulate, wdVertical);
    EXPECT_TRUE(w.turn(-120, w.list));
    EXPECT_EQ(w.value(), before);
    w.list->setEnabled(true);

    // The widget's own wheel handling: left to Qt.
    special.Clear();
    special.Add(w.list, wtMessage, wdVertical);
    EXPECT_FALSE(w.turn(-120, w.list));
    EXPECT_EQ(w.value(), before);
}

TEST(WheelMouse, TheListOfSpecialControls)
{
    QWidget owner;
    TWheelMouse wheel(&owner);
    TWheelCtrlList &list = wheel.SpecialCtrls();
    auto *a = new QWidget(&owner);
    auto *b = new QWidget(&owner);
    list.Add(a, wtEmulate, wdUpDown);
    list.Add(b, wtMessage, wdVertical);
    EXPECT_EQ(list.IndexOf(b), 1);
    EXPECT_EQ(list.IndexOf(&owner), -1);
    for (int bad : {-1, 2})
        try {
            list.Delete(bad);
            ADD_FAILURE() << bad;
        } catch (const EListError &e) {
            EXPECT_EQ(e.text, QStringLiteral("Invalid index to Delete procedure"));
        }
    EXPECT_EQ(list.Count(), 2);

    TWheelMouse second(&owner);
    second.SpecialCtrls().Assign(list);
    ASSERT_EQ(second.SpecialCtrls().Count(), 2);
    EXPECT_EQ(second.SpecialCtrls().Item(0).Treatment, wtEmulate);
    EXPECT_EQ(second.SpecialCtrls().Item(0).Direction, wdUpDown);

    // A destroyed control leaves every list it was in.
    delete a;
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.IndexOf(b), 0);
    EXPECT_EQ(second.SpecialCtrls().Count(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);

    try {
        TWheelMouse onAPanel(b);
        ADD_FAILURE();
    } catch (const EWheelMouseError &e) {
        EXPECT_EQ(e.text, QStringLiteral("Owner must be a TCustomForm descendant"));
    }
}
