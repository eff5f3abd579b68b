// The preview copy of a large modified document (autosave mode 0) next to the
// editor's own save of the same text: the copy encodes the whole text once more.
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "shell/common/editor_entry.h"
#include "shell/window/main_form.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times GetPreviewUrl on a modified document of about 50 MiB against SaveToFile of the same
// editor. Both benchmarks share one fixture, made on first use, which writes the document, opens
// it in a main form and inserts a character to make it modified. If opening fails, entry stays
// null and the benchmarks report an error.
struct Fixture {
    QTemporaryDir program;
    QTemporaryDir folder;
    // Declared after the two folders so that it is destroyed before they are deleted.
    std::unique_ptr<orv::TMainForm> form;
    orv::TEditorEntry *entry = nullptr;
    QString name;

    Fixture()
    {
        name = folder.filePath(QStringLiteral("big.htm"));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly)) {
            const QByteArray line = "<p class=\"row\">Some text of a paragraph with <b>markup</b> in it.</p>\n";
            // Whole lines of 70 bytes are written until 50 MiB is reached: 748,983 lines,
            // 52,428,810 bytes.
            for (qint64 written = 0; written < 50LL * 1024 * 1024; written += line.size())
                file.write(line);
        }
        // Flushes the last buffered lines, so that OpenFile finds the whole text on disk.
        file.close();
        orv::TMainFormSetup setup;
        setup.ProgramDir = program.path();
        setup.ReportError = [](const QString &) {};
        form = std::make_unique<orv::TMainForm>(setup);
        form->OnMessageDlg = [](const QString &, int, int) { return 7; };
        form->show();
        if (form->OpenFile(name, false, false, false))
            entry = form->CurrentEntry();
        if (entry) {
            entry->Memo->SetSelStart(0);
            entry->Memo->SetSelText(u"x");
        }
    }
};

std::unique_ptr<Fixture> theFixture;

Fixture &fixture()
{
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void BM_PreviewCopy(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.entry || !f.entry->Modified) {
        state.SkipWithError("the document did not open modified");
        return;
    }
    QString address;
    for (auto _ : state) {
        f.form->GetPreviewUrl(f.name, false, address);
        benchmark::DoNotOptimize(address);
    }
}
BENCHMARK(BM_PreviewCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EditorSaveToFile(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.entry) {
        state.SkipWithError("the document did not open");
        return;
    }
    // A separate target leaves big.htm as it was opened.
    const QString other = f.folder.filePath(QStringLiteral("saved.htm"));
    for (auto _ : state)
        f.entry->Memo->SaveToFile(other);
}
BENCHMARK(BM_EditorSaveToFile)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // The callback destroys the form explicitly; left to static destruction, it would outlive
    // main.
    return RunGuiBenchmarks(argc, argv, [] { theFixture.reset(); });
}
