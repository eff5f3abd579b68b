// Uploads to Debian's vsftpd on the loopback through the publishing run: 500
// small text files in 25 folders over TLS next to the same over plain FTP, and
// one 200 MB file over TLS next to the curl program uploading it with the same
// options (TLS required, at most 1.2, as the run uses). The server is the
// tests' (tests/vsftpd_server.h), with its default TLS settings. And the longest
// the event loop waits for a turn while a run connects and sends one file:
// checked against the system's trust store (as the program does; the server's
// certificate is then trusted by the user) next to a session that pinned its key.
#include "platform/ftp_client.h"
#include "platform/message_dlg.h"
#include "tests/vsftpd_server.h"
#include "tools/publish/publish_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orv;

namespace {

constexpr int kFolders = 25, kFilesPerFolder = 20, kSmallSize = 4096;
constexpr qint64 kLargeSize = 200LL * 1024 * 1024;

struct TSetup {
    QTemporaryDir Local, Remote, PlainRemote, TlsFolder, PlainFolder;
    std::unique_ptr<TVsftpdServer> Tls, Plain;
    QList<TPublishFile> Small, Large;

    TSetup()
    {
        QByteArray block;
        while (block.size() < kSmallSize)
            block += "<p>a line of text</p>\n";
        block.truncate(kSmallSize - 1);
        block += '\n';
        for (int f = 0; f < kFolders; ++f) {
            QDir(Local.path()).mkpath(QStringLiteral("d%1").arg(f));
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const QString name = QStringLiteral("d%1/f%2.htm").arg(f).arg(i);
                QFile file(Local.path() + u'/' + name);
                (void)file.open(QIODevice::WriteOnly);
                file.write(block);
                // Text files, sent in ASCII mode: a TYPE A before each STOR.
                Small.append({file.fileName(), QString(name).replace(u'/', u'\\'), true});
            }
        }
        QFile big(Local.path() + QStringLiteral("/big.bin"));
        (void)big.open(QIODevice::WriteOnly);
        const QByteArray chunk(1024 * 1024, 'b');
        for (qint64 i = 0; i < kLargeSize / chunk.size(); ++i)
            big.write(chunk);
        Large.append({big.fileName(), QStringLiteral("big.bin"), false});
        big.close();
        for (const QTemporaryDir *remote : {&Remote, &PlainRemote})
            for (int f = 0; f < kFolders; ++f)
                QDir(remote->path()).mkpath(QStringLiteral("d%1").arg(f));
        Tls = std::make_unique<TVsftpdServer>(Remote.path(), TlsFolder.path());
        Plain = std::make_unique<TVsftpdServer>(PlainRemote.path(), PlainFolder.path(), false);
        // The folders made here are the server's to write, also when it runs as nobody.
        for (const QTemporaryDir *remote : {&Remote, &PlainRemote})
            for (int f = 0; f < kFolders; ++f)
                QFile::setPermissions(remote->path() + QStringLiteral("/d%1").arg(f), QFile::Permissions(0x7777));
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
    bool AskTrustCertificate(const TCertificateFacts &) override { return false; }
    bool AskPlainConnection(const QString &) override { return true; }
};

void publish(benchmark::State &state, const QList<TPublishFile> &files, bool tls)
{
    TVsftpdServer &server = tls ? *setup().Tls : *setup().Plain;
    if (!server.Up()) {
        state.SkipWithError("vsftpd is not installed or did not start");
        return;
    }
    TStarFtp ftp;
    ftp.CaFile = server.CertFile();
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
    job.Port = QString::number(server.Port());
    job.User = QStringLiteral("anonymous");
    job.Password = QStringLiteral("bench");
    job.Overwrite = 1;
    job.PlainOk = !tls;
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

// The longest wait of the event loop for a turn during each run, in milliseconds;
// trustStore: checked against the system's store, else the key pinned.
void publishGap(benchmark::State &state, bool trustStore)
{
    TVsftpdServer &server = *setup().Tls;
    if (!server.Up()) {
        state.SkipWithError("vsftpd is not installed or did not start");
        return;
    }
    struct TTrustingAsker : TSilentAsker {
        bool AskTrustCertificate(const TCertificateFacts &) override { return true; }
    } asker;
    TStarFtp ftp;
    TPublishRun run(ftp, asker);
    QString key;
    QObject::connect(&run, &TPublishRun::KeyPinned, [&](const QString &fingerprint) { key = fingerprint; });
    int published = 0;
    QObject::connect(&run, &TPublishRun::ProcessLine,
                     [&](const QString &line) { published += line.contains(QLatin1String("successfully published")); });
    TPublishJob job;
    job.Files = setup().Small.mid(0, 1);
    job.Server = QStringLiteral("127.0.0.1");
    job.Port = QString::number(server.Port());
    job.User = QStringLiteral("anonymous");
    job.Password = QStringLiteral("bench");
    job.Overwrite = 1;
    const auto once = [&] {
        QEventLoop loop;
        QObject::connect(&run, &TPublishRun::Idle, &loop, &QEventLoop::quit);
        if (run.Start(job))
            loop.exec();
    };
    // The key the pinned session holds.
    once();
    if (key.isEmpty()) {
        state.SkipWithError("the server's key was not offered");
        return;
    }
    job.PinnedKey = trustStore ? QString() : key;
    // Each run's longest wait, in nanoseconds.
    std::vector<qint64> longest;
    for (auto _ : state) {
        published = 0;
        qint64 runLongest = 0;
        QElapsedTimer sinceTurn;
        QTimer turns;
        QObject::connect(&turns, &QTimer::timeout, [&] {
            runLongest = std::max(runLongest, sinceTurn.nsecsElapsed());
            sinceTurn.restart();
        });
        sinceTurn.start();
        turns.start(1);
        once();
        turns.stop();
        longest.push_back(runLongest);
        if (published != 1)
            state.SkipWithError("the file was not published");
    }
    if (longest.empty())
        return;
    // The median run's, and the worst run's (on a loaded machine a turn can wait for a core).
    std::sort(longest.begin(), longest.end());
    state.counters["longest_gap_ms"] = double(longest[longest.size() / 2]) / 1e6;
    state.counters["worst_gap_ms"] = double(longest.back()) / 1e6;
}

// curl uploading the large file as the run does: TLS required, at most 1.2.
void curlUpload(benchmark::State &state, const QList<TPublishFile> &files)
{
    TVsftpdServer &server = *setup().Tls;
    if (!server.Up()) {
        state.SkipWithError("vsftpd is not installed or did not start");
        return;
    }
    for (auto _ : state) {
        for (const TPublishFile &f : files) {
            QProcess curl;
            curl.setProcessChannelMode(QProcess::ForwardedChannels);
            curl.start(QStringLiteral("curl"),
                       {QStringLiteral("-sS"), QStringLiteral("--ssl-reqd"), QStringLiteral("--tls-max"),
                        QStringLiteral("1.2"), QStringLiteral("--cacert"), server.CertFile(), QStringLiteral("--user"),
                        QStringLiteral("anonymous:bench"), QStringLiteral("-T"), f.Local,
                        QStringLiteral("ftp://127.0.0.1:%1/curl-%2").arg(server.Port()).arg(QFileInfo(f.Local).fileName())});
            if (!curl.waitForFinished(600000) || curl.exitCode() != 0)
                state.SkipWithError("curl failed");
        }
    }
}

void BM_PublishSmallFiles(benchmark::State &state)
{
    publish(state, setup().Small, state.range(0));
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
    curlUpload(state, setup().Large);
    state.SetBytesProcessed(state.iterations() * kLargeSize);
}

void BM_ConnectGap(benchmark::State &state)
{
    publishGap(state, state.range(0));
}

// The argument: 0 plain FTP, 1 TLS. Compare the small files' TLS row with their
// plain one, and the large file's TLS row with curl's.
BENCHMARK(BM_PublishSmallFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PublishLargeFile)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// 0 the key pinned, 1 the system's trust store: compare their longest_gap_ms.
BENCHMARK(BM_ConnectGap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(21);
BENCHMARK(BM_CurlLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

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
