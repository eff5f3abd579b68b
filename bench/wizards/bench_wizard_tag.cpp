// What a wizard reads before its dialog shows, at the sizes a user's files
// may reach: the edited tag's attributes taken apart and sorted (300,000 of
// them, about 4 MB of exchange file), the image wizard's own taken out; and a
// colour history of 50,000 entries from the settings file.
#include "wizards/wizard_routines.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kAttributes = 300000;
constexpr int kColours = 50000;

// Unsorted, as a page generator may write them, with a few repeats.
QString manyAttributes()
{
    // Built as bytes and converted once: appends to a QString may copy it whole.
    std::string tag = "<img src=\"pic.gif\"";
    tag.reserve(std::size_t(kAttributes) * 16);
    for (std::int64_t i = 0; i < kAttributes; ++i) {
        // A stride prime to the count visits every name once, out of order.
        const std::string name = std::to_string(i * 7919 % kAttributes);
        tag += " d" + name + "=\"" + std::to_string(i % 100) + '"';
        if (i % 1000 == 999)
            tag += " D" + name + "=\"" + std::to_string(i % 100) + '"';
    }
    tag += " width=\"10\" height=\"20\">";
    return QString::fromStdString(tag);
}

void BM_ReadManyAttributes(benchmark::State &state)
{
    const QString tag = manyAttributes();
    int left = 0;
    for (auto _ : state) {
        orv::TAttributeList list;
        orv::SplitTagAttributes(tag, list);
        for (const char *name : {"src", "lowsrc", "alt", "width", "height", "align", "border", "vspace", "hspace",
                                 "usemap"})
            benchmark::DoNotOptimize(orv::TakeAttribute(list, QString::fromLatin1(name)));
        benchmark::DoNotOptimize(orv::TakeFlagAttribute(list, QStringLiteral("ismap")));
        left = list.Count();
    }
    state.counters["attributes"] = double(kAttributes);
    state.counters["kept"] = double(left);
    state.counters["tag bytes"] = double(tag.toUtf8().size());
}
BENCHMARK(BM_ReadManyAttributes)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ReadLongColourHistory(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ORVHTML.ini"));
    QByteArray bytes = "[LastColors]\r\nnum=" + QByteArray::number(kColours) + "\r\n";
    for (int i = 1; i <= kColours; ++i)
        bytes += "c" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\ncn" + QByteArray::number(i) +
                 "=#" + QByteArray::number(i, 16).rightJustified(6, '0') + "\r\n";
    QFile file(ini);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("the settings file could not be written");
        return;
    }
    file.close();
    qsizetype read = 0;
    for (auto _ : state)
        read = orv::LoadColorHistory(ini).size();
    if (read != kColours)
        state.SkipWithError("not every colour was read");
    state.counters["colours"] = double(read);
    state.counters["file bytes"] = double(bytes.size());
}
BENCHMARK(BM_ReadLongColourHistory)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
