// The link collection over generated sites of 200 and 2,000 pages with 50 links
// each (40 pages, 10 pictures), three extra levels deep from the first page, next
// to reading and decoding the same files in the same run. Target: ten times the
// pages in at most about twelve times the time.
#include "bench/gui_bench_main.h"
#include "platform/text_codec.h"
#include "shell/common/link_collection.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <random>

using namespace orv;

namespace {

// Pages holds the file names in page number order, so its first entry is page0.htm. The files last
// as long as Dir, which removes its folder when it is destroyed.
struct TSite {
    QTemporaryDir Dir;
    QStringList Pages;
};

// Builds the site on the first call for a size and hands out the same one after that, so both
// benchmarks work on the same files. They call it before their timed loops, which keeps the
// writing out of the times.
const TSite &Site(int pages)
{
    static std::map<int, std::unique_ptr<TSite>> sites;
    auto &site = sites[pages];
    if (site)
        return *site;
    site = std::make_unique<TSite>();
    // Seeded with the page count, so a site of a given size gets the same links in every run.
    std::mt19937 rng(pages);
    std::uniform_int_distribution<int> anyPage(0, pages - 1);
    QDir().mkpath(site->Dir.filePath(QStringLiteral("img")));
    for (int p = 0; p < pages; ++p) {
        QByteArray text = "<html><head><title>Page</title><link rel=stylesheet href=\"site.css\"></head><body>\r\n";
        for (int k = 0; k < 50; ++k) {
            // k = 4, 9, ..., 49 give the 10 pictures, the other 40 values the page links.
            if (k % 5 == 4)
                text += "<p>A picture: <img src=\"img/p" + QByteArray::number(anyPage(rng) % 100) + ".gif\" alt=x>\r\n";
            else
                text += "<p>Some words of text and <a href=\"page" + QByteArray::number(anyPage(rng))
                        + ".htm#s\">a link</a> in a line.</p>\r\n";
        }
        text += "</body></html>\r\n";
        const QString name = site->Dir.filePath(QStringLiteral("page%1.htm").arg(p));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write the site");
        site->Pages << name;
    }
    return *site;
}

void BM_ReadAndDecodeBaseline(benchmark::State &state)
{
    const TSite &site = Site(int(state.range(0)));
    for (auto _ : state) {
        qsizetype characters = 0;
        for (const QString &name : site.Pages) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read the site");
            characters += DecodeText(file.readAll()).text.size();
        }
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_ReadAndDecodeBaseline)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CollectLinksRecursive(benchmark::State &state)
{
    const TSite &site = Site(int(state.range(0)));
    TIniFile ini(site.Dir.filePath(QStringLiteral("settings.ini")));
    int links = 0;
    for (auto _ : state) {
        // A new collector and empty lists for each pass, so none starts with the links of the one
        // before.
        TLinkCollector collector(ini, {});
        TLinkList result, known;
        // At 40 page links each, the three levels lead to at most 40, 1,600 and 64,000 pages, so
        // even the site of 2,000 can be reached almost whole.
        collector.CollectLinksRecursive(site.Pages.first(), 3, result, known, {});
        links = result.Count();
    }
    state.counters["links"] = links;
}
BENCHMARK(BM_CollectLinksRecursive)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return RunGuiBenchmarks(argc, argv); }
