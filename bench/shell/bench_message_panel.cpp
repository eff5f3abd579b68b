// A Perl message of one 16 MiB line in the message panel: its runs made and
// its row painted, as a paint of the list does for each row it shows; and a
// line of ordinary length for comparison. Then the whole way the window takes:
// the line stored in the Perl list once, and each paint taking it from there.
#include "bench/gui_bench_main.h"
#include "shell/common/message_lists.h"
#include "shell/common/message_panel.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// A paint of the row, the line taken by line().
void paintRow(benchmark::State &state, const std::function<QString()> &line)
{
    QImage row(900, 18, QImage::Format_RGB32);
    for (auto _ : state) {
        row.fill(Qt::white);
        QPainter painter(&row);
        painter.setPen(Qt::black);
        PaintMessageRuns(painter, row.rect(), orv::MessageRuns(line(), orv::mkPerlMessages, false), 0);
    }
    // Ink in the row: the line was drawn, not left empty.
    int dark = 0;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            dark += qGray(row.pixel(x, y)) < 128;
    state.counters["dark_pixels"] = dark;
}

void paintRow(benchmark::State &state, const QString &line)
{
    paintRow(state, [&line] { return line; });
}

void BM_PerlLineOf16MiB(benchmark::State &state)
{
    paintRow(state, QStringLiteral("2~/tmp/t.pl: ") + QString(16 << 20, u'x'));
}
BENCHMARK(BM_PerlLineOf16MiB)->Unit(benchmark::kMillisecond);

void BM_PerlLineOf80Characters(benchmark::State &state)
{
    paintRow(state, QStringLiteral("2~/tmp/t.pl(3): ") + QString(80, u'x'));
}
BENCHMARK(BM_PerlLineOf80Characters)->Unit(benchmark::kMicrosecond);

// The time to store the line in the list is given apart; each paint then takes
// the line as held, as the window's drawing of a row does.
void BM_PerlLineOf16MiBStoredAndPainted(benchmark::State &state)
{
    QElapsedTimer clock;
    clock.start();
    orv::TMessageList list;
    list.append(QStringLiteral("2~/tmp/t.pl: ") + QString(16 << 20, u'x'));
    state.counters["store_ms"] = clock.nsecsElapsed() / 1e6;
    paintRow(state, [&list] { return list.storedAt(0, orv::kMessageRunsLength); });
}
BENCHMARK(BM_PerlLineOf16MiBStoredAndPainted)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
