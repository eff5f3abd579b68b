#include "shell/common/message_panel.h"

#include "shell/common/message_lists.h"

#include "platform/win_colors.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace orv;

namespace {

QString describe(const QList<TMessageRun> &runs)
{
    QStringList parts;
    for (const TMessageRun &run : runs)
        parts << QStringLiteral("[%1|%2|%3]")
                     .arg(run.Text, run.Color.isValid() ? run.Color.name() : QStringLiteral("text"),
                          run.Bold ? QStringLiteral("bold") : QStringLiteral("normal"));
    return parts.join(QString());
}

TEST(MessagePanel, RunsByTabRangeAndAlarm)
{
    struct Case {
        const char *line;
        int tab;
        bool selected;
        const char *runs;
    };
    const Case cases[] = {
        // The hit counts in the text after the location, whose blank is its own.
        {"5,9~a.htm(3):  <b>bold</b>", 2, false,
         "[a.htm(3): |#000080|normal][ <b>|text|normal][bold|text|bold][</b>|text|normal]"},
        // Selected: no location colour, the hit stays bold.
        {"5,9~a.htm(3):  <b>bold</b>", 2, true,
         "[a.htm(3): |text|normal][ <b>|text|normal][bold|text|bold][</b>|text|normal]"},
        {"1~l.htm(9): broken link", 3, false, "[l.htm(9): |#0000ff|normal][broken link|text|normal]"},
        {"1~v.htm(2): warning", 4, false, "[v.htm(2): |#800000|normal][warning|text|normal]"},
        // ESI: only what follows the first "|" is shown.
        {"5~x.htm|inc.htm(4): text", 5, false, "[inc.htm(4): |#008080|normal][text|text|normal]"},
        {"1~p.pl(7): syntax error", 6, false, "[p.pl(7): |text|normal][syntax error|text|normal]"},
        // An alarm line is red and never bold, also with a range; selected it keeps the selection's colour.
        {"1,4~v.htm(2): line 2 * error", 4, false, "[v.htm(2): |#800000|normal][line 2 * error|#ff0000|normal]"},
        {"1,4~v.htm(2): line 2 * error", 4, true, "[v.htm(2): |text|normal][line 2 * error|text|normal]"},
        // No location: plain text.
        {"0~No messages", 2, false, "[No messages|text|normal]"},
        {"no head at all", 3, false, "[no head at all|text|normal]"},
        // A range past the text is cut at its end; a bad range leaves the text plain.
        {"3,99~f(1): abcd", 2, false, "[f(1): |#000080|normal][ab|text|normal][cd|text|bold]"},
        {"x,2~f(1): abcd", 2, false, "[f(1): |#000080|normal][abcd|text|normal]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(MessageRuns(QString::fromUtf8(c.line), c.tab, c.selected)), QString::fromUtf8(c.runs))
            << c.line << " tab " << c.tab;
}

// A row's drawing takes only the start of a line from its list: the runs are
// those of the whole line, cut with its mark, also where a pair of surrogates
// meets the cut.
TEST(MessagePanel, TheStartOfALineGivesTheRunsOfTheWholeLine)
{
    const QString pair = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString head = QStringLiteral("1~/tmp/t.pl: ");
    const QStringList lines = {
        head + QString(kMessageShownLength - head.size(), u'x'),
        head + QString(kMessageShownLength - head.size() + 1, u'x'),
        head + QString(kMessageShownLength - head.size() - 1, u'x') + pair + QString(100, u'y'),
        head + QString(kMessageShownLength - head.size() - 2, u'x') + pair + QString(100, u'y'),
        QStringLiteral("5,9~a.htm(3):  <b>bold</b> ") + QString(3 * kMessageShownLength, u'z'),
    };
    TMessageList list;
    list.append(lines);
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (const int tab : {2, 6})
            EXPECT_EQ(describe(MessageRuns(list.storedAt(i, kMessageRunsLength), tab, false)),
                      describe(MessageRuns(lines[i], tab, false)))
                << i << " tab " << tab;
}

// Paints the runs on white and reports where the first coloured pixel is, per colour.
TEST(MessagePanel, PaintShiftsTheDrawingLeftByTheScrollPosition)
{
    const QList<TMessageRun> runs = MessageRuns(QStringLiteral("1~a.htm(3): text"), 2, false);
    auto firstNavyColumn = [&runs](int shift) {
        QImage image(300, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        PaintMessageRuns(painter, QRect(0, 0, 300, 16), runs, shift);
        painter.end();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 60 && c.red() < 40 && c.green() < 40)
                    return x;
            }
        return -1;
    };
    const int unshifted = firstNavyColumn(0);
    ASSERT_GE(unshifted, 2);
    EXPECT_EQ(firstNavyColumn(1), unshifted - 1);
    // Shifted past the location, no navy is left.
    EXPECT_EQ(firstNavyColumn(400), -1);
}

} // namespace
