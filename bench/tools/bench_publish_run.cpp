// Uploads to a loopback FTP server through the publishing run, next to the
// curl program uploading the same files with the same options (passive mode;
// and TLS, trusted through a certificate authority made for the run): 500
// small files in 25 folders, and one 200 MB file.
#include "platform/ftp_client.h"
#include "platform/message_dlg.h"
#include "tools/publish/publish_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>

using namespace orv;

namespace {

constexpr int kFolders = 25, kFilesPerFolder = 20, kSmallSize = 4096;
constexpr qint64 kLargeSize = 200LL * 1024 * 1024;

struct TServer {
    QProcess Process;
    int Port = 0;
    void Start(const QString &root, const QString &pem)
    {
        QStringList args{QStringLiteral(ORV_FTP_SERVER_SCRIPT), QStringLiteral("--root"), root};
        if (!pem.isEmpty())
            args << QStringLiteral("--tls") << pem;
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start(QStringLiteral("/usr/bin/python3"), args);
        const QDeadlineTimer deadline(20000);
        while (!Process.canReadLine() && !deadline.hasExpired())
            Process.waitForReadyRead(200);
        Port = Process.readLine().trimmed().toInt();
    }
    ~TServer()
    {
        Process.kill();
        Process.waitForFinished(10000);
    }
};

struct TSetup {
    QTemporaryDir Local, Remote, Certs;
    TServer Plain, Tls;
    QString CaFile;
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
        big.close();
        for (int f = 0; f < kFolders; ++f)
            QDir(Remote.path()).mkpath(QStringLiteral("curl/d%1").arg(f));
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(QStringLiteral("/usr/bin/python3"),
                   {QFileInfo(QStringLiteral(ORV_FTP_SERVER_SCRIPT)).absolutePath() + QStringLiteral("/make_cert.py"),
                    Certs.path()});
        make.waitForFinished(60000);
        CaFile = Certs.path() + QStringLiteral("/ca.pem");
        Plain.Start(Remote.path(), QString());
        Tls.Start(Remote.path(), Certs.path() + QStringLiteral("/trusted.pem"));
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
    bool AskTrustCertificate(const QString &, const QString &) override { return false; }
};

void publish(benchmark::State &state, const QList<TPublishFile> &files, bool tls)
{
    TStarFtp ftp;
    ftp.CaFile = setup().CaFile;
    TSilentAsker asker;
    TPublishRun run(ftp, asker);
    int published = 0;
    bool encrypted = false;
    QObject::connect(&run, &TPublishRun::ProcessLine, [&](const QString &line) {
        published += line.contains(QLatin1String("successfully published"));
        encrypted |= line.contains(QLatin1String("is encrypted"));
    });
    TPublishJob job;
    job.Files = files;
    job.Server = QStringLiteral("127.0.0.1");
    job.Port = QString::number(tls ? setup().Tls.Port : setup().Plain.Port);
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
        if (published != files.size() || encrypted != tls)
            state.SkipWithError("not every file was published as it should be");
    }
}

// One curl run for all the files, one connection: a config file of pairs.
void curlUpload(benchmark::State &state, const QList<TPublishFile> &files, bool tls)
{
    const QString config = setup().Local.path() + QStringLiteral("/curl.cfg");
    {
        QFile out(config);
        (void)out.open(QIODevice::WriteOnly);
        const int port = tls ? setup().Tls.Port : setup().Plain.Port;
        for (const TPublishFile &f : files)
            out.write("upload-file = \"" + f.Local.toUtf8() + "\"\nurl = \"ftp://127.0.0.1:" + QByteArray::number(port) +
                      "/curl/" + QString(f.Remote).replace(u'\\', u'/').toUtf8() + "\"\n");
    }
    QStringList args{QStringLiteral("-sS"), QStringLiteral("--ftp-pasv"), QStringLiteral("--user"),
                     QStringLiteral("user:secret"), QStringLiteral("-K"), config};
    if (tls)
        args << QStringLiteral("--ssl") << QStringLiteral("--cacert") << setup().CaFile;
    for (auto _ : state) {
        QProcess curl;
        curl.setProcessChannelMode(QProcess::ForwardedChannels);
        curl.start(QStringLiteral("curl"), args);
        if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
            state.SkipWithError("curl failed");
    }
}

void BM_PublishSmallFiles(benchmark::State &state)
{
    publish(state, setup().Small, state.range(0));
    state.SetItemsProcessed(state.iterations() * setup().Small.size());
    state.SetBytesProcessed(state.iterations() * setup().Small.size() * kSmallSize);
}

void BM_CurlSmallFiles(benchmark::State &state)
{
    curlUpload(state, setup().Small, state.range(0));
    state.SetItemsProcessed(state.iterations() * setup().Small.size());
    state.SetBytesProcessed(state.iterations() * setup().Small.size() * kSmallSize);
}

void BM_PublishLargeFile(benchmark::State &state)
{
    publish(state, setup().Large, state.range(0));
    state.SetBytesProcessed(state.iterations() * kLargeSize);
}

void BM_CurlLargeFile(benchmark::State &state)
{
    curlUpload(state, setup().Large, state.range(0));
    state.SetBytesProcessed(state.iterations() * kLargeSize);
}

// The argument: 0 plain FTP, 1 TLS.
BENCHMARK(BM_PublishSmallFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlSmallFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PublishLargeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_CurlLargeFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
