// The link check's two costs. 500 HEAD requests to a loopback server through the
// check's client, next to a bare libcurl loop over the same addresses in the same
// run (target: within 1.5 times). A site of 2,000 pages with 50 local links each
// checked with unused files on, next to the collection alone (target: within 1.5 times).
#include "bench/gui_bench_main.h"
#include "platform/http_get.h"
#include "platform/ini_file.h"
#include "tools/sitecheck/link_check.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <memory>
#include <random>

using namespace orv;

namespace {

// Both the number of addresses built and the number of 200 answers each pass must count, or its
// benchmark is marked as failed.
constexpr int kHeads = 500;

// The destructor's body runs before the members are destroyed, so the process has been killed, and
// waited for up to five seconds, before Dir deletes the folder that holds its log.
struct TServer {
    QTemporaryDir Dir;
    QProcess Process;
    QStringList Urls;
    ~TServer()
    {
        Process.kill();
        Process.waitForFinished(5000);
    }
};

// Returns the pointer itself by reference, so that Server() can fill it and main's callback can
// empty it. A static inside Server() would keep the process until the program's own static
// destruction.
std::unique_ptr<TServer> &ServerSlot()
{
    static std::unique_ptr<TServer> server;
    return server;
}

// The first caller starts the process; later callers get the same one, so both HEAD benchmarks ask
// the same server for the same addresses.
const TServer &Server()
{
    auto &server = ServerSlot();
    if (server)
        return *server;
    server = std::make_unique<TServer>();
    server->Process.start(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral(ORV_LINK_SERVER_SCRIPT), server->Dir.filePath(QStringLiteral("log"))});
    if (!server->Process.waitForStarted(10000) || !server->Process.waitForReadyRead(10000))
        qFatal("the loopback server does not start");
    const QString base =
        QStringLiteral("http://127.0.0.1:%1/ok/").arg(QString::fromLatin1(server->Process.readLine()).trimmed());
    for (int i = 0; i < kHeads; ++i)
        server->Urls << base + QString::number(i);
    return *server;
}

void BM_HeadsBareLibcurl(benchmark::State &state)
{
    const TServer &server = Server();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        int ok = 0;
        for (const QString &url : server.Urls) {
            // A new handle for each address, and libcurl keeps open connections with the handle,
            // so each request here pays for its own connection.
            CURL *easy = curl_easy_init();
            const QByteArray address = url.toUtf8();
            curl_easy_setopt(easy, CURLOPT_URL, address.constData());
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
            // Stays 0 when the transfer fails, so a failed request is not counted as answered.
            long status = 0;
            if (curl_easy_perform(easy) == CURLE_OK)
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            ok += status == 200;
            curl_easy_cleanup(easy);
        }
        if (ok != kHeads)
            state.SkipWithError("not every request was answered with 200");
    }
}
BENCHMARK(BM_HeadsBareLibcurl)->Iterations(3)->Unit(benchmark::kMillisecond);

// One client serves all requests, one after the other: each waits in its own event loop until
// Finished arrives.
void BM_HeadsThroughTheCheck(benchmark::State &state)
{
    const TServer &server = Server();
    THttpGet http;
    http.SetHeadOnly(true);
    for (auto _ : state) {
        int ok = 0;
        for (const QString &url : server.Urls) {
            QEventLoop loop;
            THttpResult result;
            // The loop is also the connection's context object: when it goes at the end of the
            // pass, the connection goes too, and no later Finished reaches a lambda whose result
            // no longer exists.
            QObject::connect(&http, &THttpGet::Finished, &loop, [&](const THttpResult &answer) {
                result = answer;
                loop.quit();
            });
            // Waits only if the request was started; otherwise nothing might ever end the loop,
            // and result keeps its initial state.
            if (http.Start(url))
                loop.exec();
            ok += result.Done && result.Status == 200;
        }
        if (ok != kHeads)
            state.SkipWithError("not every request was answered with 200");
    }
}
BENCHMARK(BM_HeadsThroughTheCheck)->Iterations(3)->Unit(benchmark::kMillisecond);

// 2,000 pages, each with 40 links to pages and 10 to pictures; a tenth of the
// pictures are missing and some files are linked from nowhere.
struct TSite {
    QTemporaryDir Dir;
    QStringList Pages;
};

// Written once, on the first call, and shared, so that both site benchmarks read identical pages
// and building them is not timed.
const TSite &Site()
{
    static std::unique_ptr<TSite> site;
    if (site)
        return *site;
    site = std::make_unique<TSite>();
    constexpr int pages = 2000;
    // The fixed seed repeats the same links from run to run, which keeps the counters comparable.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> anyPage(0, pages - 1);
    QDir().mkpath(site->Dir.filePath(QStringLiteral("img")));
    const auto write = [](const QString &name, const QByteArray &bytes) {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the site");
    };
    // Leaves out p9, p19 and so on up to p499: 450 pictures are written and 50 are missing.
    for (int i = 0; i < 500; ++i)
        if (i % 10 != 9)
            write(site->Dir.filePath(QStringLiteral("img/p%1.gif").arg(i)), "GIF89a");
    // No page links to these 200 files.
    for (int i = 0; i < 200; ++i)
        write(site->Dir.filePath(QStringLiteral("old%1.txt").arg(i)), "x");
    for (int p = 0; p < pages; ++p) {
        QByteArray text = "<html><head><title>Page</title></head><body>\r\n";
        for (int k = 0; k < 50; ++k) {
            // True for k = 4, 9, ... 49, which makes 10 pictures among the 50 links.
            if (k % 5 == 4)
                text += "<p>A picture: <img src=\"img/p" + QByteArray::number(anyPage(rng) % 500) + ".gif\" alt=x>\r\n";
            else
                text += "<p>Some words and <a href=\"page" + QByteArray::number(anyPage(rng) % (pages + 50))
                        + ".htm\">a link</a> in a line.</p>\r\n";
        }
        text += "</body></html>\r\n";
        const QString name = site->Dir.filePath(QStringLiteral("page%1.htm").arg(p));
        write(name, text);
        site->Pages << name;
    }
    return *site;
}

void BM_SiteCollectionAlone(benchmark::State &state)
{
    const TSite &site = Site();
    TIniFile ini(site.Dir.filePath(QStringLiteral("settings.ini")));
    int links = 0;
    for (auto _ : state) {
        // Collector and list are new in each pass, so nothing collected earlier shortens the next
        // one.
        TLinkCollector collector(ini, {});
        TLinkList result;
        CollectLinksOfStarts(collector, site.Pages, 0, {}, result);
        links = result.Count();
    }
    state.counters["links"] = links;
}
BENCHMARK(BM_SiteCollectionAlone)->Unit(benchmark::kMillisecond);

// Repeats the whole collection inside the timed loop before checking, so its time divides directly
// by that of BM_SiteCollectionAlone.
void BM_SiteCheckWithUnusedFiles(benchmark::State &state)
{
    const TSite &site = Site();
    TIniFile ini(site.Dir.filePath(QStringLiteral("settings.ini")));
    int missing = 0, unused = 0;
    for (auto _ : state) {
        TLinkCollector collector(ini, {});
        TLinkList result;
        CollectLinksOfStarts(collector, site.Pages, 0, {}, result);
        TLinkCheckHost host;
        // Set back in each pass, so the counter shows the reports of one pass and not their sum.
        missing = 0;
        host.Report = [&missing](const TMsgInfo &, const QString &) { ++missing; };
        CheckLinks(result, host);
        unused = int(FindUnusedFiles(result).size());
    }
    state.counters["missing"] = missing;
    state.counters["unused"] = unused;
}
BENCHMARK(BM_SiteCheckWithUnusedFiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Emptying the slot runs ~TServer; if no benchmark asked for the server, the slot is null and
    // nothing happens.
    return RunGuiBenchmarks(argc, argv, [] { ServerSlot().reset(); });
}
