// Opening the project chooser ("Tools › New or change project…") with one
// project of 3,000 existing files and one small one: listing, counting and
// showing the active project's files, against a target of 200 ms.
#include "bench/gui_bench_main.h"
#include "tests/shell/fake_shell_context.h"
#include "tools/projects/template_form.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int Files = 3000;

std::unique_ptr<orv::testing::TFakeShellContext> gContext;
std::unique_ptr<QTemporaryDir> gSite;

// Builds the folder of pages, the two project files and the setting on the first call only; the
// benchmark calls it before its loop, so none of this is timed.
orv::testing::TFakeShellContext &context()
{
    if (gContext)
        return *gContext;
    gSite = std::make_unique<QTemporaryDir>();
    gContext = std::make_unique<orv::testing::TFakeShellContext>();
    const QString projects = gContext->ConfigDir() + QStringLiteral("projects/");
    QDir().mkpath(projects);
    // The project's text grows along with the pages: one head line, then for each group a line
    // indented by one space and its files' lines indented by two.
    QByteArray big("4000;big\r\n");
    for (int group = 0; group < 10; ++group) {
        big += " Group " + QByteArray::number(group) + "\r\n";
        // Each group takes the next tenth of the numbers: group 3 has 900 to 1199.
        for (int i = group * Files / 10; i < (group + 1) * Files / 10; ++i) {
            // Padded to four digits, as in page0007.htm.
            const QString page = gSite->filePath(QStringLiteral("page%1.htm").arg(i, 4, 10, QLatin1Char('0')));
            QFile file(page);
            if (file.open(QIODevice::WriteOnly))
                file.write("<p>page</p>\r\n");
            big += "  " + page.toUtf8() + "\r\n";
        }
    }
    for (const auto &[name, bytes] : {std::pair{QStringLiteral("big.dat"), big},
                                      std::pair{QStringLiteral("small.dat"), QByteArray("small\r\n")}}) {
        QFile file(projects + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    // Names big.dat without its ending, and is set before the first window is built.
    gContext->Ini().WriteString(QStringLiteral("General"), QStringLiteral("Lastproject"), QStringLiteral("big"));
    return *gContext;
}

void BM_OpenProjectChooser(benchmark::State &state)
{
    orv::testing::TFakeShellContext &shell = context();
    int listed = 0;
    for (auto _ : state) {
        // Built and destroyed in each pass, so the time covers closing the window as well as
        // filling it.
        orv::Ttemplateform window(shell, orv::Ttemplateform::TagProjects, nullptr);
        window.FormShow();
        listed = window.ListBox1->count();
    }
    // Checks the last window's list: any count but 3000 means that the time was not that of
    // showing the big project.
    if (listed != Files)
        state.SkipWithError("the active project's files are not all listed");
    state.counters["files"] = listed;
}
BENCHMARK(BM_OpenProjectChooser)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv, [] {
        // The shell context goes before the folder of pages its project lists.
        gContext.reset();
        gSite.reset();
    });
}
