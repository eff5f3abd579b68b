// The validation's checker against tidy itself: 200 pages of the corpus's real
// site (bench/make_corpus.sh), each checked once by zlv-wl and once by tidy with
// the options zlv-wl passes, in turns, in the same run (target: zlv-wl within
// 1.3 times tidy's time). A third run of tidy reports on standard error, as
// "tidy -q -e" does when typed. Then the check window taking 40,000 lines of a
// checker into the validation list (target: 1 s).
#include "bench/gui_bench_main.h"
#include "editor/control/syntax_editor.h"
#include "shell/common/message_lists.h"
#include "shell/window/main_form.h"
#include "tools/site_tools.h"
#include "platform/argument_vector.h"
#include "tools/checker/checker_command_line.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace orv;

namespace {

constexpr int kPages = 200;

struct TTimes {
    qint64 WallNs = 0;
    qint64 CpuNs = 0; // user and system time of the program and the programs it waited for
};

qint64 cpuNs(const rusage &usage)
{
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000LL +
           (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000LL;
}

// Runs the program with its output thrown away; its wall and processor times,
// WallNs -1 when it could not start.
TTimes runTimed(const QString &program, const QStringList &args, char *const *environment = environ)
{
    const TArgumentVector argv(program, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv.Program(), &actions, nullptr, argv.Argv(), environment);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return {-1, 0};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {timer.nsecsElapsed(), cpuNs(usage)};
}

// The first pages of the corpus's site of 2,000, in the order of their paths.
struct TPages {
    QTemporaryDir Dir;
    QStringList Files;
    TPages()
    {
        const QString corpus = qEnvironmentVariableIsEmpty("ORV_CORPUS") ? QStringLiteral(ORV_CORPUS_FOLDER)
                                                                         : qEnvironmentVariable("ORV_CORPUS");
        const QString site = corpus + QStringLiteral("/site2000");
        if (!QFile::exists(site + QStringLiteral("/.complete")))
            return;
        QDirIterator it(site, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            Files << it.next();
        Files.sort();
        Files = Files.mid(0, kPages);
    }
};

void BM_ZlvWlBesideTidy(benchmark::State &state)
{
    const TPages pages;
    if (pages.Files.size() < kPages) {
        state.SkipWithError("no corpus: run bench/make_corpus.sh");
        return;
    }
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    if (tidy.isEmpty()) {
        state.SkipWithError("tidy is not installed");
        return;
    }
    // ORV_ZLV_WL in the environment measures another build of the checker.
    const QString zlvWl = qEnvironmentVariableIsEmpty("ORV_ZLV_WL") ? QStringLiteral(ORV_ZLV_WL)
                                                                     : qEnvironmentVariable("ORV_ZLV_WL");
    const QString report = pages.Dir.filePath(QStringLiteral("report.txt"));
    // zlv-wl's own part: the same runs with a tidy that does nothing, beside what
    // starting that alone costs.
    const QString idle = QStandardPaths::findExecutable(QStringLiteral("true"));
    QDir(pages.Dir.path()).mkpath(QStringLiteral("idle"));
    QFile::link(idle, pages.Dir.filePath(QStringLiteral("idle/tidy")));
    QByteArray idlePath = "PATH=" + QFile::encodeName(pages.Dir.filePath(QStringLiteral("idle")));
    char *const idleEnvironment[] = {idlePath.data(), nullptr};
    TTimes zlv, tidyRun, tidyTyped, own, start;
    const auto add = [](TTimes &sum, const TTimes &run) {
        sum.WallNs += run.WallNs;
        sum.CpuNs += run.CpuNs;
    };
    for (auto _ : state) {
        zlv = tidyRun = tidyTyped = own = start = TTimes();
        for (const QString &file : pages.Files) {
            const TTimes z = runTimed(zlvWl, {file});
            // The options zlv-wl gives tidy for a page without settings.
            QStringList args;
            for (const std::string &arg :
                 TidyArguments({}, TPageEncoding::Utf8, file.toStdString(), report.toStdString()))
                args << QString::fromStdString(arg);
            const TTimes t = runTimed(tidy, args);
            const TTimes typed = runTimed(tidy, {QStringLiteral("-q"), QStringLiteral("-e"), file});
            if (z.WallNs < 0 || t.WallNs < 0 || typed.WallNs < 0) {
                state.SkipWithError("a program could not be started");
                return;
            }
            add(zlv, z);
            add(tidyRun, t);
            add(tidyTyped, typed);
            add(own, runTimed(zlvWl, {file}, idleEnvironment));
            add(start, runTimed(idle, {}));
        }
    }
    const auto ratio = [](qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0.0; };
    state.counters["zlv_wl_s"] = double(zlv.WallNs) / 1e9;
    state.counters["tidy_s"] = double(tidyRun.WallNs) / 1e9;
    state.counters["ratio"] = ratio(zlv.WallNs, tidyRun.WallNs);
    state.counters["cpu_ratio"] = ratio(zlv.CpuNs, tidyRun.CpuNs);
    state.counters["typed_ratio"] = ratio(zlv.WallNs, tidyTyped.WallNs);
    std::printf("%lld corpus pages: zlv-wl %.3f s (processor %.3f s), tidy %.3f s (processor %.3f s); "
                "ratio %.2f, processor ratio %.2f (target 1.30)\n",
                qlonglong(pages.Files.size()), double(zlv.WallNs) / 1e9, double(zlv.CpuNs) / 1e9, double(tidyRun.WallNs) / 1e9,
                double(tidyRun.CpuNs) / 1e9, ratio(zlv.WallNs, tidyRun.WallNs), ratio(zlv.CpuNs, tidyRun.CpuNs));
    std::printf("tidy -q -e, its report on standard error: %.3f s (processor %.3f s); zlv-wl takes %.2f of it "
                "(processor %.2f)\n",
                double(tidyTyped.WallNs) / 1e9, double(tidyTyped.CpuNs) / 1e9, ratio(zlv.WallNs, tidyTyped.WallNs),
                ratio(zlv.CpuNs, tidyTyped.CpuNs));
    const auto perPage = [](qint64 ns) { return double(ns) / 1e6 / kPages; };
    std::printf("zlv-wl with a tidy that does nothing: %.2f ms a page (processor %.2f ms); starting that tidy alone: "
                "%.2f ms (processor %.2f ms)\n",
                perPage(own.WallNs), perPage(own.CpuNs), perPage(start.WallNs), perPage(start.CpuNs));
}
BENCHMARK(BM_ZlvWlBesideTidy)->Iterations(1)->Unit(benchmark::kSecond);

// ---- the check window -------------------------------------------------------------

constexpr int kMessages = 40000;

// The validation of an open page of 40,000 lines whose checker (a stand-in beside
// the program, printing a file it was given) names each of them: every message a
// line of the list and a mark in the page.
void BM_CheckWindow40000Messages(benchmark::State &state)
{
    QTemporaryDir program, folder;
    const QString page = folder.filePath(QStringLiteral("page.htm"));
    const QString output = folder.filePath(QStringLiteral("messages.txt"));
    {
        QFile pageFile(page), outputFile(output), checker(program.filePath(QStringLiteral("zlv-wl")));
        if (!pageFile.open(QIODevice::WriteOnly) || !outputFile.open(QIODevice::WriteOnly) ||
            !checker.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the files could not be written");
            return;
        }
        for (int i = 1; i <= kMessages; ++i) {
            pageFile.write("<p>A paragraph <b>with a fault</p>\n");
            outputFile.write(QFile::encodeName(page) + '(' + QByteArray::number(i) +
                             "): Warning: missing </b> before </p> (column 16)\n");
        }
        checker.write("#!/bin/sh\nexec cat '" + QFile::encodeName(output) + "'\n");
        checker.setPermissions(checker.permissions() | QFile::ExeOwner);
    }
    TMainFormSetup setup;
    setup.ProgramDir = program.path();
    setup.ReportError = [](const QString &) {};
    TMainForm form(setup);
    form.OnMessageDlg = [](const QString &, int, int) { return 7; };
    form.SetServices(nullptr, std::make_unique<TSiteTools>(form));
    form.show();
    if (!form.OpenFile(page, false, false, false)) {
        state.SkipWithError("the page did not open");
        return;
    }
    // The first run finds the list empty; each run after it first takes away the
    // lines and marks of the one before.
    std::vector<qint64> runs;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        form.ExecuteCommand(301);
        runs.push_back(timer.nsecsElapsed());
        state.SetIterationTime(double(runs.back()) / 1e9);
    }
    const qsizetype lines = form.MessageLists().ValidateResults.size();
    state.counters["messages"] = double(lines);
    state.counters["first_s"] = runs.empty() ? 0.0 : double(runs.front()) / 1e9;
    state.counters["again_s"] = runs.size() < 2 ? 0.0 : double(runs.back()) / 1e9;
    std::printf("%lld messages into the check window: %.3f s (target 1 s)", qlonglong(lines),
                runs.empty() ? 0.0 : double(runs.front()) / 1e9);
    if (runs.size() >= 2)
        std::printf("; again, over the messages of the run before: %.3f s", double(runs.back()) / 1e9);
    std::printf("\n");
}
BENCHMARK(BM_CheckWindow40000Messages)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunGuiBenchmarks(argc, argv);
}
