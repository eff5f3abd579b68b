// Lines into the message list shown in the lower tab row, as a Perl run or a
// search fills it: one at a time and as one batch, until the view shows them all.
#include "bench/gui_bench_main.h"
#include "platform/virtual_list_box.h"
#include "shell/common/message_lists.h"
#include "shell/window/main_form.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// program is declared before form, so the form is destroyed first and its folder is removed only
// after that.
struct Fixture {
    QTemporaryDir program;
    std::unique_ptr<orv::TMainForm> form;
    QStringList lines;

    Fixture()
    {
        orv::TMainFormSetup setup;
        setup.ProgramDir = program.path();
        setup.ReportError = [](const QString &) {};
        form = std::make_unique<orv::TMainForm>(setup);
        form->OnMessageDlg = [](const QString &, int, int) { return 7; };
        form->resize(1200, 800);
        form->show();
        for (int i = 0; i < 100000; ++i)
            lines << QStringLiteral("2~/site/script.pl(%1): Use of uninitialized value at /site/script.pl line %1.").arg(i + 1);
    }
    // The Perl tab in front, its list empty.
    void showEmptyPerlTab()
    {
        orv::ClearMessages(*form, orv::mkPerlMessages);
        form->LowerPC->setCurrentIndex(orv::mkPerlMessages);
        form->LowerPCChange();
        // Handles the events left by the clearing and the tab change now, while the callers have
        // the timer paused.
        QApplication::processEvents();
    }
    // Runs the event loop until the list box holds exactly count items. The list must therefore
    // start empty and get no other lines, or the wait does not end.
    void waitUntilShown(qsizetype count)
    {
        while (form->Messages->ItemCount() != count)
            QApplication::processEvents();
    }
};

std::unique_ptr<Fixture> theFixture;

Fixture &fixture()
{
    // Built on first use, not as a static object, because widgets need the application to exist
    // first.
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void BM_AddMarkerIntoTheShownList(benchmark::State &state)
{
    Fixture &f = fixture();
    const qsizetype count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        f.showEmptyPerlTab();
        state.ResumeTiming();
        for (qsizetype i = 0; i < count; ++i)
            f.form->MessageLists().AddMarker(f.lines[i], orv::mkPerlMessages);
        f.waitUntilShown(count);
    }
    state.counters["lines"] = double(count);
}
BENCHMARK(BM_AddMarkerIntoTheShownList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AddMarkersIntoTheShownList(benchmark::State &state)
{
    Fixture &f = fixture();
    const qsizetype count = state.range(0);
    // Cut once before the loop, so copying the lines is not timed.
    const QStringList batch = f.lines.mid(0, count);
    for (auto _ : state) {
        state.PauseTiming();
        f.showEmptyPerlTab();
        state.ResumeTiming();
        f.form->MessageLists().AddMarkers(batch, orv::mkPerlMessages);
        f.waitUntilShown(count);
    }
    state.counters["lines"] = double(count);
}
BENCHMARK(BM_AddMarkersIntoTheShownList)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Frees the form through the callback instead of leaving it to static destruction after main.
    return RunGuiBenchmarks(argc, argv, [] { theFixture.reset(); });
}
