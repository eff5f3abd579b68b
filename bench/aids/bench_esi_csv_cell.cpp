// The cell on the last line of a 600 MB CSV file, taken by an "esicsv" element in a
// compiled page, next to `sed -n '$p'` on the same file: the time of each and the
// program's peak memory over its idle size while the element runs.
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "aids/esi/esi_aids.h"
#include "editor/control/syntax_editor.h"
#include "shell/common/editor_entry.h"
#include "shell/window/main_form.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kCsvBytes = qint64(600) << 20;

// Rows of about 60 bytes; the last one's first cell names itself.
bool writeCsv(const QString &name)
{
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (int i = 0; block.size() < (4 << 20); ++i)
        block += QByteArray::number(1000000 + i) + ",\"Surname, Given\",Some town,12.50,2024-03-05\r\n";
    for (qint64 written = 0; written < kCsvBytes; written += block.size())
        if (out.write(block) != block.size())
            return false;
    return out.write("last-cell,x,y\r\n") > 0;
}

// Resets the peak of the resident size to what is resident now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

struct Fixture {
    QTemporaryDir program;
    QTemporaryDir folder;
    std::unique_ptr<orv::TMainForm> form;
    orv::TEditorEntry *page = nullptr;
    bool ready = false;

    Fixture()
    {
        if (!writeCsv(folder.filePath(QStringLiteral("huge.csv"))))
            return;
        QFile html(folder.filePath(QStringLiteral("page.htm")));
        if (!html.open(QIODevice::WriteOnly))
            return;
        html.write("<p><esicsv src=huge.csv cells=\"0,1\"></esicsv></p>\r\n");
        html.close();
        orv::TMainFormSetup setup;
        setup.ProgramDir = program.path();
        setup.ReportError = [](const QString &) {};
        form = std::make_unique<orv::TMainForm>(setup);
        form->OnMessageDlg = [](const QString &, int, int) { return 6; }; // Yes
        form->SetServices(std::make_unique<orv::TEsiAids>(*form), nullptr);
        form->show();
        if (!form->OpenFile(html.fileName(), false, false, false))
            return;
        page = form->CurrentEntry();
        ready = page != nullptr;
    }
};

std::unique_ptr<Fixture> theFixture;

void BM_LastCsvCell(benchmark::State &state)
{
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    Fixture &f = *theFixture;
    if (!f.ready) {
        state.SkipWithError("the CSV file or the page could not be made");
        return;
    }
    const QString csv = f.folder.filePath(QStringLiteral("huge.csv"));
    // A first read puts the file in the page cache for both.
    {
        QFile warm(csv);
        if (warm.open(QIODevice::ReadOnly))
            while (!warm.read(1 << 20).isEmpty()) {
            }
    }
    double peakOverIdle = 0, compileSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        const double idle = ProcStatusBytes("VmRSS");
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        f.form->ExecuteCommand(211);
        compileSeconds += clock.nsecsElapsed() / 1e9;
        peakOverIdle = std::max(peakOverIdle, ProcStatusBytes("VmHWM") - idle);
        ++runs;
    }
    QElapsedTimer clock;
    clock.start();
    QProcess sed;
    sed.start(QStringLiteral("sed"), {QStringLiteral("-n"), QStringLiteral("$p"), csv});
    sed.waitForFinished(-1);
    const double sedSeconds = clock.nsecsElapsed() / 1e9;
    const double perRun = runs > 0 ? compileSeconds / runs : 0;
    state.counters["csv_MB"] = double(QFileInfo(csv).size()) / (1 << 20);
    state.counters["peak_over_idle_MB"] = peakOverIdle / (1 << 20);
    state.counters["element_s"] = perRun;
    state.counters["sed_s"] = sedSeconds;
    state.counters["time_vs_sed"] = sedSeconds > 0 ? perRun / sedSeconds : 0;
    state.counters["cell_found"] = f.page->Memo->Text().contains(QStringLiteral("last-cell")) ? 1 : 0;
}
BENCHMARK(BM_LastCsvCell)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] { theFixture.reset(); });
}
