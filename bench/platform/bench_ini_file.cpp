// Reads of a settings file with no cache: every read maps and scans the file.
// Compared with the least a read-the-whole-file approach costs: QFile reading
// all of the file once per read, without parsing it.
#include "platform/ini_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSections = 100;
constexpr int kKeysPerSection = 19; // with the headers, 2,000 lines

struct Fixture {
    Fixture()
    {
        fileName = dir.filePath("ORVHTML.ini");
        QByteArray bytes;
        for (int s = 0; s < kSections; ++s) {
            bytes += "[Section" + QByteArray::number(s) + "]\r\n";
            for (int k = 0; k < kKeysPerSection; ++k)
                bytes += "Key" + QByteArray::number(k) + "=value of key " + QByteArray::number(k)
                         + " in section " + QByteArray::number(s) + "\r\n";
        }
        QFile f(fileName);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        fileSize = bytes.size();
        // Keys spread over the whole file, in a fixed random order.
        QRandomGenerator rng(14);
        for (int i = 0; i < 4096; ++i) {
            keys.append({QStringLiteral("section%1").arg(rng.bounded(kSections)),
                         QStringLiteral("KEY%1").arg(rng.bounded(kKeysPerSection))});
        }
    }
    QTemporaryDir dir;
    QString fileName;
    qsizetype fileSize = 0;
    QList<QPair<QString, QString>> keys;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_IniReadString(benchmark::State &state)
{
    Fixture &f = fixture();
    const orv::TIniFile ini(f.fileName);
    qsizetype i = 0, found = 0;
    for (auto _ : state) {
        const auto &[section, key] = f.keys[i++ & 4095];
        const QString v = ini.ReadString(section, key, QString());
        found += !v.isEmpty();
        benchmark::DoNotOptimize(v);
    }
    if (found != state.iterations())
        state.SkipWithError("a key was not found");
    state.counters["reads/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file bytes"] = double(f.fileSize);
}
BENCHMARK(BM_IniReadString)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_IniReadMissingKey(benchmark::State &state)
{
    // A missing key scans the whole file (repeated sections count as one).
    Fixture &f = fixture();
    const orv::TIniFile ini(f.fileName);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadInteger(QStringLiteral("Section50"), QStringLiteral("NoSuchKey"), 7));
    state.counters["reads/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IniReadMissingKey)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_QFileReadAllPerRead(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QFile file(f.fileName);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["reads/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QFileReadAllPerRead)->Iterations(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
