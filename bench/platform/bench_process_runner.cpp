// A child writing 10 MB, handed on one character at a time while the runner
// waits in 100 ms steps, next to the same child read whole at its end.
#include "platform/process_runner.h"

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

// 10 MiB in lines of 64 bytes, some of them not ASCII.
const QString kChild = QStringLiteral("perl -e \"for (1..163840) { print 'x' x 60, qq(\\xC3\\xA9\\r\\n) }\"");
constexpr qint64 kBytes = 163840LL * 64;

void BM_RunProcessRedirectChar(benchmark::State &state)
{
    orv::TRunProcess runner;
    qint64 chars = 0;
    runner.OnRedirectChar = [&chars](orv::TRunProcess *, QChar) { ++chars; };
    for (auto _ : state) {
        chars = 0;
        runner.UseShow = -2;
        runner.Command = kChild;
        runner.Execute();
    }
    state.counters["chars"] = double(chars);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_RunProcessRedirectChar)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QProcessReadAtEnd(benchmark::State &state)
{
    const QStringList args = QProcess::splitCommand(kChild);
    qsizetype bytes = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(args[0], args.mid(1));
        process.waitForFinished(-1);
        bytes = process.readAll().size();
    }
    state.counters["bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_QProcessReadAtEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
