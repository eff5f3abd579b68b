// The validation's checker against tidy itself: 200 pages, each checked once by
// zlv-wl and once by tidy with the options zlv-wl passes, in turns, in the same
// run (target: zlv-wl within 1.3 times tidy's time). A third run of tidy reports
// on standard error, as "tidy -q -e" does when typed.
#include "bench/site_pages.h"
#include "platform/argument_vector.h"
#include "tools/checker/checker_command_line.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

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

struct TPages {
    QTemporaryDir Dir;
    QStringList Files;
    TPages()
    {
        TSitePages site;
        site.Pages = kPages;
        site.Folders = 4;
        site.PageBytes = 12 * 1024;
        // A few faults in each page, so tidy has lines to report.
        site.Head = {"<!DOCTYPE html>", "<html><head><title>Page</title></head><body>",
                     "<p>An <b>unclosed paragraph", "<img src=\"a.gif\">", "<table summary=\"x\">"};
        WriteSitePages(Dir.path(), site);
        for (int i = 0; i < kPages; ++i)
            Files << Dir.filePath(QStringLiteral("f%1/page%2.htm").arg(i % site.Folders).arg(i));
    }
};

void BM_ZlvWlBesideTidy(benchmark::State &state)
{
    const TPages pages;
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
    std::printf("%d pages: zlv-wl %.3f s (processor %.3f s), tidy %.3f s (processor %.3f s); "
                "ratio %.2f, processor ratio %.2f (target 1.30)\n",
                kPages, double(zlv.WallNs) / 1e9, double(zlv.CpuNs) / 1e9, double(tidyRun.WallNs) / 1e9,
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

} // namespace

BENCHMARK_MAIN();
