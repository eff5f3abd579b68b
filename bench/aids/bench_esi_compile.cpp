// Compiling a document's ESI elements in its tab (Yes at every prompt), next to
// loading the same text into an editor control: 500 elements in 200 KB and 5,000
// in 2 MB. Each compile must stay one undo step.
// An esiexe element whose program prints 60 MB: its output is cut at 16 MiB, and
// the compile's peak stays within 300 MB over idle (peak_MB; page_Mchars, the page after it).
#include "bench/gui_bench_main.h"
#include "bench/proc_status.h"
#include "aids/esi/esi_aids.h"
#include "editor/control/syntax_editor.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/window/main_form.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Elements with filler between them, about 400 bytes for each element.
QByteArray pageText(int elements)
{
    // The size target grows by 400 with each element, so the overshoot of one 71-byte filler line
    // never adds up: 500 elements give at least 200,000 bytes and at most 70 more.
    QByteArray text;
    const QByteArray filler = "<p class=\"row\">Some text of a paragraph with <b>markup</b> in it.</p>\r\n";
    for (int i = 0; i < elements; ++i) {
        text += "<esiget text=\"value " + QByteArray::number(i) + " of the page\">old</esiget>\r\n";
        while (text.size() < qsizetype(i + 1) * 400)
            text += filler;
    }
    return text;
}

// One main form serves every page size, and each opened page stays in the pages map for later
// runs. The folders are declared before the form, so the form is destroyed first, while its files
// still exist.
struct Fixture {
    QTemporaryDir program;
    QTemporaryDir folder;
    std::unique_ptr<orv::TMainForm> form;
    std::map<int, orv::TEditorEntry *> pages;

    Fixture()
    {
        orv::TMainFormSetup setup;
        setup.ProgramDir = program.path();
        setup.ReportError = [](const QString &) {};
        form = std::make_unique<orv::TMainForm>(setup);
        // Every prompt gets the same answer at once, so no dialog can hold up a timed compile.
        form->OnMessageDlg = [](const QString &, int, int) { return 6; }; // Yes
        auto aids = std::make_unique<orv::TEsiAids>(*form);
        // This stands in for running an element: it takes the text attribute, expands it and hands
        // it back as the result. The benchmark so times the compile around the elements and not
        // the work of real ones.
        aids->OnRunElement = [](orv::TEsiEngine &engine, const QString &, orv::TEsiAttributes &attributes, bool,
                                const QString &, const QString &document) {
            QString value;
            orv::TEsiEngine::TakeESIAttribute(attributes, QStringLiteral("text"), &value);
            return orv::TEsiElementResult{engine.ExpandESIText(0, value, document), true};
        };
        form->SetServices(std::move(aids), nullptr);
        form->show();
    }

    // The page is written once for each element count. Compiling and plain loading then read the
    // same bytes. The name comes back even if writing failed, which leaves the failure to whoever
    // opens the file.
    QString file(int elements)
    {
        const QString name = folder.filePath(QStringLiteral("page%1.htm").arg(elements));
        if (!QFile::exists(name)) {
            QFile out(name);
            if (out.open(QIODevice::WriteOnly))
                out.write(pageText(elements));
        }
        return name;
    }

    // The open page, selected; the first compile of each page tells whether one undo takes it back.
    orv::TEditorEntry *page(int elements)
    {
        // The reference is the map's own slot, so the assignment below is what remembers the page.
        // A failed open leaves the slot null, and the next call tries again.
        orv::TEditorEntry *&entry = pages[elements];
        if (!entry && form->OpenFile(file(elements), false, false, false)) {
            entry = form->CurrentEntry();
            const QString before = entry->Memo->Text();
            form->ExecuteCommand(211);
            // Without this check a compile that did nothing would pass as one undo step, because
            // the text would equal the old one after Undo as well.
            const bool changed = entry->Memo->Text() != before;
            entry->Memo->Core().Undo();
            oneUndoStep[elements] = changed && entry->Memo->Text() == before;
        }
        if (entry) {
            // The compile command takes no page argument, so the wanted tab is brought to the
            // front on every call; a page of another size may have been opened since.
            form->SetTabIndex(orv::FindOpenDocument(*form, entry->FileName));
            form->UpperPCChange();
        }
        return entry;
    }
    std::map<int, bool> oneUndoStep;
};

std::unique_ptr<Fixture> theFixture;

Fixture &fixture()
{
    // Built at the first call from a benchmark, not during static initialization, so the form
    // comes into being only after main has started.
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void BM_CompileEsis(benchmark::State &state)
{
    Fixture &f = fixture();
    const int elements = int(state.range(0));
    // Fetched before the loop, which keeps writing the file, opening it and the trial compile with
    // its undo out of the measured time.
    orv::TEditorEntry *entry = f.page(elements);
    if (!entry) {
        state.SkipWithError("the page did not open");
        return;
    }
    for (auto _ : state)
        f.form->ExecuteCommand(211);
    state.counters["elements"] = elements;
    state.counters["chars"] = double(entry->Memo->GetTextLength());
    state.counters["one_undo_step"] = f.oneUndoStep[elements] ? 1 : 0;
}
BENCHMARK(BM_CompileEsis)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadText(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString name = f.file(int(state.range(0)));
    // One editor serves all iterations: its construction is not timed, and loads after the first
    // go into an editor that has already loaded the page.
    TSyntaxEditor editor;
    for (auto _ : state)
        editor.LoadFromFile(name);
    state.counters["chars"] = double(editor.GetTextLength());
}
BENCHMARK(BM_LoadText)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// On Linux, writing 5 to clear_refs sets VmHWM back to the current resident size. If the file
// can't be opened, the peak still includes whatever ran earlier in the process.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The real elements, the program allowed to run.
void BM_EsiexeOfSixtyMegabytes(benchmark::State &state)
{
    QTemporaryDir program, folder;
    orv::TMainFormSetup setup;
    setup.ProgramDir = program.path();
    setup.ReportError = [](const QString &) {};
    // A form of its own is needed, since the shared fixture replaces the running of elements and
    // would start no program.
    orv::TMainForm form(setup);
    form.OnMessageDlg = [](const QString &, int, int) { return 6; };
    form.SetServices(std::make_unique<orv::TEsiAids>(form), nullptr);
    form.EsiSecurity = 2;
    form.show();
    const QString name = folder.filePath(QStringLiteral("exe.htm"));
    QFile out(name);
    if (!out.open(QIODevice::WriteOnly) || out.write("<esiexe command=\"yes | head -c 60000000\"></esiexe>\r\n") < 0) {
        state.SkipWithError("the page was not written");
        return;
    }
    // QFile buffers its writes, so the page must be closed before the form opens it by name.
    out.close();
    if (!form.OpenFile(name, false, false, false)) {
        state.SkipWithError("the page did not open");
        return;
    }
    orv::TEditorEntry *entry = form.CurrentEntry();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString page = QStringLiteral("<esiexe command=\"yes | head -c 60000000\"></esiexe>\r\n");
        // The previous compile left its output in the page. Putting the bare element back gives
        // each iteration the same input, and it has to happen before the idle size is taken.
        entry->Memo->SetTextMessage(&page);
        const double idle = ProcStatusBytes("VmRSS");
        resetPeak();
        state.ResumeTiming();
        form.ExecuteCommand(211);
        state.PauseTiming();
        // The largest growth of the three iterations is kept, not their average, because the limit
        // applies to each compile.
        peak = std::max(peak, ProcStatusBytes("VmHWM") - idle);
        state.ResumeTiming();
    }
    // The program prints lines of "y" and LF. 16 MiB of that is 8 Mi lines, and at three
    // characters a line with CR LF, page_Mchars comes to about 24 and not 16.
    state.counters["peak_MB"] = peak / (1024.0 * 1024.0);
    // The editor counts each line end as CR LF.
    state.counters["page_Mchars"] = double(entry->Memo->GetTextLength()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_EsiexeOfSixtyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The callback destroys the form when it is called; otherwise the form would last until static
    // objects are destroyed, after main has returned.
    return RunGuiBenchmarks(argc, argv, [] { theFixture.reset(); });
}
