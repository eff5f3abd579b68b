// A Perl message of one 16 MiB line in the message panel: its runs made and
// its row painted, as a paint of the list does for each row it shows; and a
// line of ordinary length for comparison.
#include "bench/gui_bench_main.h"
#include "shell/common/message_lists.h"
#include "shell/common/message_panel.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void paintRow(benchmark::State &state, const QString &line)
{
    QImage row(900, 18, QImage::Format_RGB32);
    for (auto _ : state) {
        row.fill(Qt::white);
        QPainter painter(&row);
        painter.setPen(Qt::black);
        PaintMessageRuns(painter, row.rect(), orv::MessageRuns(line, orv::mkPerlMessages, false), 0);
    }
    // Ink in the row: the line was drawn, not left empty.
    int dark = 0;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            dark += qGray(row.pixel(x, y)) < 128;
    state.counters["dark_pixels"] = dark;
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

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
