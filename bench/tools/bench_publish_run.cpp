// Uploads to a loopback FTP server through the publishing run, next to a bare
// libcurl loop over one connection to the same server: files/s and bytes/s.
#include "platform/ftp_client.h"
#include "platform/message_dlg.h"
#include "tools/publish/publish_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>

using namespace orv;

namespace {

constexpr int kFolders = 50, kFilesPerFolder = 20, kSmallSize = 4096;
constexpr qint64 kLargeSize = 100LL * 1024 * 1024;

struct TSetup {
    QTemporaryDir Local, Remote;
    QProcess Server;
    int Port = 0;
    QList<TPublishFile> Small, Large;

    TSetup()
    {
        const QByteArray block(kSmallSize, 'x');
        for (int f = 0; f < kFolders; ++f) {
            QDir(Local.path()).mkpath(QStringLiteral("d%1").arg(f));
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const QString name = QStringLiteral("d%1/f%2.htm").arg(f).arg(i);
                QFile file(Local.path() + u'/' + name);
                (void)file.open(QIODevice::WriteOnly);
                file.write(block);
                Small.append({file.fileName(), QString(name).replace(u'/', u'\\'), false});
            }
        }
        QFile big(Local.path() + QStringLiteral("/big.bin"));
        (void)big.open(QIODevice::WriteOnly);
        const QByteArray chunk(1024 * 1024, 'b');
        for (qint64 i = 0; i < kLargeSize / chunk.size(); ++i)
            big.write(chunk);
        Large.append({big.fileName(), QStringLiteral("big.bin"), false});
        for (int f = 0; f < kFolders; ++f)
            QDir(Remote.path()).mkpath(QStringLiteral("bare/d%1").arg(f));
        big.close();
        Server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ORV_FTP_SERVER_SCRIPT), QStringLiteral("--root"), Remote.path()});
        const QDeadlineTimer deadline(20000);
        while (!Server.canReadLine() && !deadline.hasExpired())
            Server.waitForReadyRead(200);
        Port = Server.readLine().trimmed().toInt();
    }
    ~TSetup()
    {
        Server.kill();
        Server.waitForFinished(10000);
    }
};

TSetup &setup()
{
    static TSetup s;
    return s;
}

struct TSilentAsker : TPublishAsker {
    int AskOverwrite(const QString &) override { return mrYes; }
    bool AskPassword(QString &) override { return false; }
    void ShowError(const QString &) override {}
    void ShowMessage(const QString &) override {}
};

void publish(benchmark::State &state, const QList<TPublishFile> &files)
{
    TStarFtp ftp;
    TSilentAsker asker;
    TPublishRun run(ftp, asker);
    int published = 0;
    QObject::connect(&run, &TPublishRun::ProcessLine, [&](const QString &line) {
        published += line.contains(QLatin1String("successfully published"));
    });
    TPublishJob job;
    job.Files = files;
    job.Server = QStringLiteral("127.0.0.1");
    job.Port = QString::number(setup().Port);
    job.User = QStringLiteral("user");
    job.Password = QStringLiteral("secret");
    job.Overwrite = 1;
    for (auto _ : state) {
        published = 0;
        // A loop that sleeps only in the event dispatcher, as the program's does.
        QEventLoop loop;
        QObject::connect(&run, &TPublishRun::Idle, &loop, &QEventLoop::quit);
        if (run.Start(job))
            loop.exec();
        if (published != files.size())
            state.SkipWithError("not every file was published");
    }
}

size_t readFile(char *buffer, size_t size, size_t count, void *file)
{
    return size_t(std::max<qint64>(0, static_cast<QFile *>(file)->read(buffer, qint64(size * count))));
}

void bareCurl(benchmark::State &state, const QList<TPublishFile> &files)
{
    const QByteArray base = "ftp://127.0.0.1:" + QByteArray::number(setup().Port) + "/%2Fbare/";
    for (auto _ : state) {
        CURL *easy = curl_easy_init();
        for (const TPublishFile &f : files) {
            QFile file(f.Local);
            (void)file.open(QIODevice::ReadOnly);
            const QByteArray url = base + QString(f.Remote).replace(u'\\', u'/').toUtf8();
            curl_easy_setopt(easy, CURLOPT_URL, url.constData());
            curl_easy_setopt(easy, CURLOPT_USERNAME, "user");
            curl_easy_setopt(easy, CURLOPT_PASSWORD, "secret");
            curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
            curl_easy_setopt(easy, CURLOPT_FTP_USE_EPRT, 0L);
            curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
            curl_easy_setopt(easy, CURLOPT_READFUNCTION, &readFile);
            curl_easy_setopt(easy, CURLOPT_READDATA, &file);
            if (curl_easy_perform(easy) != CURLE_OK)
                state.SkipWithError("a bare upload failed");
        }
        curl_easy_cleanup(easy);
    }
}

void BM_PublishManyFiles(benchmark::State &state)
{
    publish(state, setup().Small);
    state.SetItemsProcessed(state.iterations() * setup().Small.size());
    state.SetBytesProcessed(state.iterations() * setup().Small.size() * kSmallSize);
}

void BM_BareCurlManyFiles(benchmark::State &state)
{
    bareCurl(state, setup().Small);
    state.SetItemsProcessed(state.iterations() * setup().Small.size());
    state.SetBytesProcessed(state.iterations() * setup().Small.size() * kSmallSize);
}

void BM_PublishLargeFile(benchmark::State &state)
{
    publish(state, setup().Large);
    state.SetBytesProcessed(state.iterations() * kLargeSize);
}

void BM_BareCurlLargeFile(benchmark::State &state)
{
    bareCurl(state, setup().Large);
    state.SetBytesProcessed(state.iterations() * kLargeSize);
}

BENCHMARK(BM_PublishManyFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareCurlManyFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PublishLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareCurlLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
