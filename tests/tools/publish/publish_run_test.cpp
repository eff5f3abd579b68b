#include "tools/publish/publish_run.h"

#include "platform/ftp_client.h"
#include "platform/message_dlg.h"
#include "tests/ftp_test_server.h"
#include "tests/test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <iostream>
#include <memory>

using namespace orv;

namespace {

struct TScriptedAsker : TPublishAsker {
    std::deque<int> Overwrites;
    std::deque<QString> Passwords; // an empty one cancels
    QStringList Questions, Errors, Messages;
    int PasswordAsks = 0;

    int AskOverwrite(const QString &question) override
    {
        Questions << question;
        if (Overwrites.empty())
            return mrCancel;
        const int answer = Overwrites.front();
        Overwrites.pop_front();
        return answer;
    }
    bool AskPassword(QString &password) override
    {
        ++PasswordAsks;
        password = Passwords.empty() ? QString() : Passwords.front();
        if (!Passwords.empty())
            Passwords.pop_front();
        return !password.isEmpty();
    }
    void ShowError(const QString &message) override { Errors << message; }
    void ShowMessage(const QString &message) override { Messages << message; }
    bool AskTrustCertificate(const TCertificateFacts &facts) override
    {
        TrustQuestions << facts.Reasons.join(QLatin1Char(' ')) + QLatin1Char(' ') + facts.Fingerprint;
        Facts.push_back(facts);
        return Trust;
    }
    bool AskPlainConnection(const QString &server) override
    {
        PlainQuestions << server;
        return Plain;
    }
    QStringList TrustQuestions, PlainQuestions;
    std::vector<TCertificateFacts> Facts;
    bool Trust = false, Plain = false;
};

class PublishRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&run, &TPublishRun::ProcessLine, [this](const QString &line) { process << line; });
        QObject::connect(&run, &TPublishRun::TraceLine, [this](const QString &line) { trace << line; });
        QObject::connect(&run, &TPublishRun::StatusText, [this](const QString &text) { status << text; });
        QObject::connect(&run, &TPublishRun::OverwriteChanged, [this](int index) { overwrites << index; });
    }
    void serve(const TFtpServerOptions &options = TFtpServerOptions())
    {
        server = std::make_unique<TFtpTestServer>(root.path(), options);
        ASSERT_GT(server->Port(), 0);
    }
    // A local file, and on the server when `remote` is given.
    QString local(const QString &name, const QByteArray &bytes = "new")
    {
        WriteFile(here.path() + u'/' + name, bytes);
        return here.path() + u'/' + name;
    }
    void remote(const QString &path, const QByteArray &bytes = "old")
    {
        QDir().mkpath(QFileInfo(root.path() + path).path());
        WriteFile(root.path() + path, bytes);
    }
    QByteArray stored(const QString &path) { return ReadFile(root.path() + path); }
    TPublishJob job(const QList<TPublishFile> &files)
    {
        TPublishJob j;
        j.Files = files;
        j.Server = QStringLiteral("127.0.0.1");
        j.Port = QString::number(server ? server->Port() : 21);
        j.User = QStringLiteral("user");
        j.Password = QStringLiteral("secret");
        // The servers here offer no TLS unless a test says so; the tests of the question clear this.
        j.PlainOk = true;
        return j;
    }
    // Starts the run and waits for the quit event.
    void publish(const TPublishJob &j)
    {
        QSignalSpy idle(&run, &TPublishRun::Idle);
        ASSERT_TRUE(run.Start(j));
        EXPECT_TRUE(run.Running());
        ASSERT_TRUE(QTest::qWaitFor([&] { return idle.count() > 0; }, 60000)) << process.join('\n').toStdString();
        EXPECT_FALSE(run.Running());
        EXPECT_FALSE(ftp.Connected());
    }
    int commands(const QString &prefix) const { return int(trace.filter(QRegularExpression("^< " + prefix)).size()); }
    std::string log() const { return (process + QStringList{"--"} + trace).join('\n').toStdString(); }

    QTemporaryDir root, here;
    std::unique_ptr<TFtpTestServer> server;
    TStarFtp ftp;
    TScriptedAsker asker;
    TPublishRun run{ftp, asker};
    QStringList process, trace, status;
    QList<int> overwrites;
};

} // namespace

// One CWD and one listing for the files of a folder, and back into the initial directory.
TEST_F(PublishRun, ChangesFolderOncePerFolderAndBack)
{
    QDir(root.path()).mkpath(QStringLiteral("www"));
    serve();
    publish(job({{local("a.htm", "one\ntwo\n"), "www\\a.htm", true},
                 {local("b.gif", QByteArray("GIF\r\n\0", 6)), "www\\b.gif", false},
                 {local("c.htm"), "c.htm", false}}));
    EXPECT_EQ(process, (QStringList{"Connecting to 127.0.0.1...",
                                    "The server does not offer TLS: the connection is not encrypted, the password "
                                    "included.",
                                    QStringLiteral("Logged in 127.0.0.1 port %1.").arg(server->Port()),
                                    "Initial directory is \"/\".", "Changed directory to \"/www/\".",
                                    "\"/www/a.htm\" successfully published.",
                                    "\"/www/b.gif\" successfully published.", "Changed directory to \"/\".",
                                    "\"/c.htm\" successfully published.", "Logged out.", ""}));
    EXPECT_EQ(trace.filter(QRegularExpression("^< CWD ")), (QStringList{"< CWD /www", "< CWD /"})) << log();
    EXPECT_EQ(commands("LIST"), 3);
    // The text file goes in TYPE A, set just before its STOR; the binary file
    // after it sets TYPE I again.
    EXPECT_EQ(trace.filter(QRegularExpression("^< (TYPE|STOR) ")),
              (QStringList{"< TYPE A", "< TYPE I", "< TYPE A", "< STOR a.htm", "< TYPE I", "< STOR b.gif", "< TYPE A",
                           "< TYPE I", "< STOR c.htm"}));
    EXPECT_EQ(commands("QUIT"), 1);
    EXPECT_EQ(stored("/www/a.htm"), "one\r\ntwo\r\n");
    EXPECT_EQ(stored("/www/b.gif"), QByteArray("GIF\r\n\0", 6));
    EXPECT_EQ(stored("/c.htm"), "new");
    EXPECT_EQ(trace.mid(trace.size() - 2), (QStringList{"Logged out.", ""}));
    EXPECT_TRUE(asker.Errors.isEmpty() && asker.Messages.isEmpty());
}

// A missing folder is made from the deepest one that can be entered, each part
// below the one before it.
TEST_F(PublishRun, MakesMissingFoldersBelowTheDeepestExistingOne)
{
    QDir(root.path()).mkpath(QStringLiteral("www"));
    serve();
    publish(job({{local("a.gif"), "\\www\\img\\a.gif", false}, {local("b.gif"), "\\www\\x\\y\\b.gif", false}}));
    EXPECT_EQ(stored("/www/img/a.gif"), "new");
    EXPECT_EQ(stored("/www/x/y/b.gif"), "new");
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/img"));
    EXPECT_EQ(trace.filter(QRegularExpression("^< MKD ")), (QStringList{"< MKD /www/img", "< MKD /www/x", "< MKD /www/x/y"}));
    EXPECT_TRUE(process.contains("\"/www/img/\" created.")) << log();
    EXPECT_TRUE(process.contains("\"/www/x/y/\" created.")) << log();
    EXPECT_TRUE(process.contains("Changed directory to \"/www/x/y/\"."));
}

// "Delete all files in touched directories" cleans each touched folder once,
// lists it again, and so finds no file existing.
TEST_F(PublishRun, DeleteAllCleansEachTouchedFolderOnce)
{
    for (const char *name : {"/www/old1.htm", "/www/old2.htm", "/www/a.htm", "/other/old3.htm"})
        remote(QString::fromLatin1(name));
    serve();
    TPublishJob j = job({{local("a.htm"), "\\www\\a.htm", false},
                         {local("b.htm"), "\\www\\b.htm", false},
                         {local("c.htm"), "\\other\\c.htm", false}});
    j.DeleteAll = true;
    publish(j);
    EXPECT_EQ(trace.filter(QRegularExpression("^< DELE ")),
              (QStringList{"< DELE /www/a.htm", "< DELE /www/old1.htm", "< DELE /www/old2.htm", "< DELE /other/old3.htm"}))
        << log();
    EXPECT_TRUE(process.contains("All files in \"/www/\" deleted."));
    EXPECT_TRUE(process.contains("All files in \"/other/\" deleted."));
    EXPECT_TRUE(process.contains("\"/www/a.htm\" successfully published.")) << "relisted: not existing";
    EXPECT_TRUE(asker.Questions.isEmpty());
    EXPECT_EQ(QDir(root.path() + "/www").entryList(QDir::Files), (QStringList{"a.htm", "b.htm"}));
    EXPECT_EQ(QDir(root.path() + "/other").entryList(QDir::Files), QStringList{"c.htm"});
    // Initial listing, each folder's, and each folder's again after cleaning.
    EXPECT_EQ(commands("LIST"), 5);
}

// The overwrite choices and answers; the choice of a run returns afterwards.
TEST_F(PublishRun, OverwriteAnswers)
{
    for (int i = 1; i <= 5; ++i)
        remote(QStringLiteral("/f%1.htm").arg(i));
    serve();
    QList<TPublishFile> files;
    for (int i = 1; i <= 5; ++i)
        files.append({local(QStringLiteral("f%1.htm").arg(i)), QStringLiteral("F%1.htm").arg(i), false});
    const QString skipped = QStringLiteral("\"/F%1.htm\" already existed. Skipped file.");
    const QString overwritten = QStringLiteral("\"/F%1.htm\" successfully published (overwritten).");
    struct Case {
        int overwrite;
        std::deque<int> answers;
        int questions;
        std::vector<int> changes;
        QStringList lines; // for the five files
        int stores;
    } cases[] = {
        {0, {mrYes, mrNo, mrNoToAll}, 3, {2, 0}, {overwritten.arg(1), skipped.arg(2), skipped.arg(3), skipped.arg(4), skipped.arg(5)}, 1},
        {0, {mrNo, mrYesToAll}, 2, {1, 0}, {skipped.arg(1), overwritten.arg(2), overwritten.arg(3), overwritten.arg(4), overwritten.arg(5)}, 4},
        {0, {mrCancel}, 1, {}, {}, 0},
        {2, {}, 0, {}, {skipped.arg(1), skipped.arg(2), skipped.arg(3), skipped.arg(4), skipped.arg(5)}, 0},
        {1, {}, 0, {}, {overwritten.arg(1), overwritten.arg(2), overwritten.arg(3), overwritten.arg(4), overwritten.arg(5)}, 5},
    };
    for (const Case &c : cases) {
        process.clear();
        trace.clear();
        overwrites.clear();
        asker.Questions.clear();
        asker.Overwrites = c.answers;
        TPublishJob j = job(files);
        j.Overwrite = c.overwrite;
        publish(j);
        EXPECT_EQ(asker.Questions.size(), c.questions) << c.overwrite;
        if (c.questions) {
            EXPECT_EQ(asker.Questions[0], "\"/F1.htm\" already exists on the server. Would you like to overwrite it?");
        }
        EXPECT_EQ(std::vector<int>(overwrites.begin(), overwrites.end()), c.changes);
        EXPECT_EQ(run.Overwrite(), c.overwrite);
        EXPECT_EQ(run.SavedOverwrite(), -1);
        EXPECT_EQ(process.filter(QRegularExpression("F\\d\\.htm")), c.lines) << log();
        EXPECT_EQ(commands("STOR"), c.stores);
        EXPECT_EQ(commands("QUIT"), 1);
    }
}

// Relative remote paths go under the initial directory; "\x" and "c:x" stay as
// they are, the latter into the folder the run is in.
TEST_F(PublishRun, RemotePathsRelativeAbsoluteAndDriveLike)
{
    QDir(root.path()).mkpath(QStringLiteral("sub"));
    serve();
    publish(job({{local("c.htm"), "c:x.htm", false}, {local("r.htm"), "sub\\r.htm", false}, {local("x.htm"), "\\x.htm", false}}));
    EXPECT_EQ(stored("/c:x.htm"), "new") << log();
    EXPECT_EQ(stored("/sub/r.htm"), "new");
    EXPECT_EQ(stored("/x.htm"), "new");
    EXPECT_EQ(trace.filter(QRegularExpression("^< CWD ")), (QStringList{"< CWD /sub", "< CWD /"}));
}

// A refused STOR: its line, the error box, the end of the run.
TEST_F(PublishRun, ARefusedStoreEndsTheRun)
{
    TFtpServerOptions readOnly;
    readOnly.Perm = QStringLiteral("elr");
    serve(readOnly);
    publish(job({{local("a.htm"), "a.htm", false}, {local("b.htm"), "b.htm", false}}));
    EXPECT_TRUE(process.contains("*** \"/a.htm\" could not be created. ***")) << log();
    // The server's words are in the box, not only in the trace.
    ASSERT_EQ(asker.Errors.size(), 1);
    EXPECT_TRUE(asker.Errors[0].startsWith("/a.htm could not be created.\n\nThe server replied: 550 "))
        << asker.Errors[0].toStdString();
    EXPECT_EQ(commands("STOR"), 1);
    EXPECT_EQ(process.filter("successfully").size(), 0);
    EXPECT_EQ(process.last(), "");
}

// A server that drops the connection during an upload: its message and the
// "***" line, no "published" one; the next run works at once.
TEST_F(PublishRun, ADroppedUploadEndsTheRunAndTheNextOneWorks)
{
    TFtpServerOptions dropping;
    dropping.DropAfter = 64 * 1024;
    serve(dropping);
    publish(job({{local("big.bin", QByteArray(1024 * 1024, 'b')), "big.bin", false}}));
    EXPECT_TRUE(process.contains("*** \"/big.bin\" could not be created. ***")) << log();
    EXPECT_EQ(process.filter("successfully").size(), 0);
    EXPECT_EQ(asker.Messages, QStringList{"The connection was unexpectedly closed by the remote server"});
    EXPECT_TRUE(asker.Errors.isEmpty());

    process.clear();
    publish(job({{local("small.htm"), "small.htm", false}}));
    EXPECT_TRUE(process.contains("\"/small.htm\" successfully published.")) << log();
    EXPECT_EQ(stored("/small.htm"), "new");
}

// A connection that cannot be made or logged into: its message, idle again;
// a port out of range stops before anything is sent.
TEST_F(PublishRun, FailedConnectionsAndBadPorts)
{
    serve();
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closedPort = QString::number(probe.serverPort());
    probe.close();
    struct Case {
        QString port, password, message;
    } cases[] = {
        {QString::number(server->Port()), "wrong", "Access denied. Check your user ID and password."},
        {closedPort, "secret",
         "The server refused the connection. Make sure that you have entered the correct value in setup for your FTP server."},
    };
    for (const Case &c : cases) {
        asker.Messages.clear();
        process.clear();
        TPublishJob j = job({{local("a.htm"), "a.htm", false}});
        j.Port = c.port;
        j.Password = c.password;
        publish(j);
        EXPECT_EQ(asker.Messages, QStringList{c.message});
        EXPECT_EQ(process.first(), "Connecting to 127.0.0.1...");
        EXPECT_EQ(process.mid(1), (QStringList{"Logged out.", ""}));
    }
    for (const char *port : {"0", "65536", "x21", ""}) {
        asker.Errors.clear();
        process.clear();
        TPublishJob j = job({{local("a.htm"), "a.htm", false}});
        j.Port = QString::fromLatin1(port);
        EXPECT_FALSE(run.Start(j));
        EXPECT_FALSE(run.Running());
        ASSERT_EQ(asker.Errors.size(), 1);
        EXPECT_TRUE(asker.Errors[0].contains(QStringLiteral("\"%1\"").arg(port))) << asker.Errors[0].toStdString();
        EXPECT_TRUE(process.isEmpty());
    }
}

// An empty password is asked at each start, used once, kept nowhere; the
// trace shows it as stars.
TEST_F(PublishRun, AnEmptyPasswordIsAskedEachTime)
{
    serve();
    TPublishJob j = job({{local("a.htm"), "a.htm", false}});
    j.Password.clear();
    asker.Passwords = {QStringLiteral("secret"), QStringLiteral("secret")};
    publish(j);
    EXPECT_TRUE(process.contains("\"/a.htm\" successfully published.")) << log();
    EXPECT_TRUE(trace.contains("< PASS ****"));
    EXPECT_TRUE(ftp.UserPassword.isEmpty());
    publish(j);
    EXPECT_EQ(asker.PasswordAsks, 2);
    EXPECT_FALSE(trace.join('\n').contains("secret"));
    // Cancel: nothing starts.
    process.clear();
    EXPECT_FALSE(run.Start(j));
    EXPECT_EQ(asker.PasswordAsks, 3);
    EXPECT_TRUE(process.isEmpty());
}

TEST(PublishRunTexts, TransferSummaryRoundsSecondsHalfToEven)
{
    struct Case {
        qint64 bytes, milliseconds;
        const char *text;
    } cases[] = {
        {1536, 499, "2 KB transferred in 1 seconds."},  {1023, 1500, "1 KB transferred in 3 seconds."},
        {1024, 2500, "2 KB transferred in 3 seconds."}, {0, 0, "1 KB transferred in 1 seconds."},
        {10240, 3500, "11 KB transferred in 5 seconds."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransferSummary(c.bytes, c.milliseconds), QString::fromLatin1(c.text)) << c.bytes;
}

// Over TLS with a certificate that does not verify: the question, and Yes pins
// the key for the session; with it pinned a second run asks nothing.
TEST_F(PublishRun, AsksToTrustACertificateAndPinsIt)
{
    QTemporaryDir certs;
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    TFtpServerOptions options;
    options.TlsPem = made.Path(QStringLiteral("self-signed"));
    serve(options);
    QStringList pinned;
    QObject::connect(&run, &TPublishRun::KeyPinned, [&](const QString &key) { pinned << key; });
    TPublishJob j = job({{local("a.htm", "a\n"), "a.htm", true}});
    publish(j);
    ASSERT_EQ(asker.TrustQuestions.size(), 1);
    EXPECT_FALSE(root.isValid() && QFileInfo::exists(root.path() + QStringLiteral("/a.htm")));
    EXPECT_FALSE(trace.join('\n').contains("< USER")) << log();
    EXPECT_TRUE(process.contains("*** The server's certificate is self-signed. ***")) << log();

    asker.Trust = true;
    process.clear();
    trace.clear();
    publish(j);
    ASSERT_EQ(pinned.size(), 1);
    EXPECT_TRUE(asker.TrustQuestions.last().endsWith(pinned[0]));
    EXPECT_EQ(stored("/a.htm"), "a\r\n");
    EXPECT_TRUE(process.contains("The connection is encrypted (TLS).")) << log();
    EXPECT_TRUE(trace.contains("< AUTH TLS"));
    EXPECT_TRUE(trace.contains("< PROT P"));
    EXPECT_FALSE(trace.join('\n').contains("secret"));

    asker.TrustQuestions.clear();
    j.PinnedKey = pinned[0];
    remote("/a.htm", "old");
    j.Overwrite = 1;
    publish(j);
    EXPECT_TRUE(asker.TrustQuestions.isEmpty());
    EXPECT_EQ(stored("/a.htm"), "a\r\n");
}

// Where the server refuses passive mode the run goes on actively, and says so.
TEST_F(PublishRun, PublishesActivelyWherePassiveIsRefused)
{
    TFtpServerOptions options;
    options.RefusePassive = true;
    serve(options);
    publish(job({{local("a.gif", QByteArray("GIF\0", 4)), "a.gif", false}}));
    EXPECT_EQ(stored("/a.gif"), QByteArray("GIF\0", 4));
    EXPECT_TRUE(process.contains(
        "The server refused passive mode (EPSV and PASV); active mode (PORT) is used on this connection."))
        << log();
    EXPECT_TRUE(process.contains("The server does not offer TLS: the connection is not encrypted, the password included."));
    // The two listings and the upload.
    EXPECT_EQ(commands("PORT "), 3);
}

// A remote root that begins with a separator is entered and made with one slash.
TEST_F(PublishRun, AnAbsoluteRemoteRootHasOneSlash)
{
    serve();
    publish(job({{local("a.htm", "a"), "\\site\\a.htm", false}}));
    EXPECT_EQ(stored("/site/a.htm"), "a");
    EXPECT_TRUE(trace.contains("< MKD /site")) << log();
    EXPECT_TRUE(trace.contains("< CWD /site"));
    EXPECT_TRUE(trace.filter(QStringLiteral("//")).isEmpty()) << log();
}

// A server without TLS: the question comes before USER; No sends nothing and
// ends the run, Yes publishes and tells the session; a session that agreed
// before is not asked.
TEST_F(PublishRun, APlainServerIsPublishedToOnlyAfterYes)
{
    serve();
    TPublishJob j = job({{local("a.htm", "plain"), "a.htm", false}});
    j.PlainOk = false;
    QSignalSpy agreed(&run, &TPublishRun::PlainAgreed);
    asker.Plain = false;
    publish(j);
    EXPECT_EQ(asker.PlainQuestions, QStringList{"127.0.0.1"});
    EXPECT_EQ(commands("USER"), 0) << log();
    EXPECT_EQ(commands("PASS"), 0);
    EXPECT_EQ(stored("/a.htm"), "<missing>");
    EXPECT_TRUE(process.contains("Publishing without encryption was refused; nothing was sent.")) << log();
    EXPECT_EQ(agreed.count(), 0);

    trace.clear();
    process.clear();
    asker.Plain = true;
    publish(j);
    EXPECT_EQ(asker.PlainQuestions.size(), 2);
    EXPECT_EQ(agreed.count(), 1);
    EXPECT_EQ(commands("USER"), 1) << log();
    EXPECT_EQ(stored("/a.htm"), "plain");
    EXPECT_TRUE(process.contains(
        "The server does not offer TLS: the connection is not encrypted, the password included."));

    j.PlainOk = true;
    publish(j);
    EXPECT_EQ(asker.PlainQuestions.size(), 2);
    EXPECT_FALSE(trace.join('\n').contains("secret"));
}

// A session that pinned a key publishes only encrypted: a server that refuses
// AUTH gets no USER, and the box names the refusal.
TEST_F(PublishRun, APinnedKeyRequiresTls)
{
    serve();
    TPublishJob j = job({{local("a.htm"), "a.htm", false}});
    j.PinnedKey = QStringLiteral("sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    publish(j);
    EXPECT_EQ(commands("USER"), 0) << log();
    EXPECT_TRUE(asker.PlainQuestions.isEmpty());
    ASSERT_EQ(asker.Messages.size(), 1);
    EXPECT_TRUE(asker.Messages[0].startsWith("The server refused encryption (500 ")) << asker.Messages[0].toStdString();
    EXPECT_EQ(stored("/a.htm"), "<missing>");
}

// vsftpd with its default TLS settings, five runs in a row: 31 files (text with
// every line-end form, binary, names with spaces and outside ASCII, 50 MB)
// arrive byte for byte, and no reply waits to be read.
TEST_F(PublishRun, PublishesToVsftpdOverTlsRunAfterRun)
{
    ORV_NEED_VSFTPD();
    QTemporaryDir folder;
    TVsftpdServer vsftpd(root.path(), folder.path());
    ASSERT_TRUE(vsftpd.Up());
    ftp.CaFile = vsftpd.CertFile();
    QList<TPublishFile> files;
    QList<std::pair<QString, QByteArray>> expected;
    const QList<QByteArray> texts{"a\nb\n", "a\r\nb\r\n", "a\rb\r", "a\n\rb\n\r", "a\r\n\nb\r\rc", "no end", ""};
    for (int i = 0; i < 30; ++i) {
        const bool ascii = i % 2 == 0;
        const QString name = QStringLiteral("%1 f%2 %3.%4")
                                 .arg(i < 10 ? QStringLiteral("dir a/") : QString())
                                 .arg(i)
                                 .arg(i % 3 ? QStringLiteral("é") : QStringLiteral("x"))
                                 .arg(ascii ? "htm" : "bin");
        QByteArray bytes = ascii ? texts[(i / 2) % texts.size()].repeated(i + 1)
                                 : QByteArray("\0\r\n\xff\n\r", 6).repeated(i * 50 + 1);
        WriteFile(here.path() + QStringLiteral("/f%1").arg(i), bytes);
        files.append({here.path() + QStringLiteral("/f%1").arg(i), QString(name).replace(u'/', u'\\'), ascii});
        if (ascii) {
            char held = 0;
            bytes = AsciiLines(bytes, held, true);
        }
        expected.append({name, bytes});
    }
    QByteArray big(50 * 1024 * 1024, 'z');
    for (int i = 0; i < big.size(); i += 4093)
        big[i] = char(i % 251);
    WriteFile(here.path() + QStringLiteral("/big"), big);
    files.append({here.path() + QStringLiteral("/big"), QStringLiteral("big.bin"), false});
    expected.append({QStringLiteral("big.bin"), big});
    big.clear();
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("dir a")));
    QFile::setPermissions(root.path() + QStringLiteral("/dir a"), QFile::Permissions(0x7777));
    // When each command went and each reply came.
    QElapsedTimer clock;
    clock.start();
    QList<std::pair<QString, qint64>> timed;
    QObject::connect(&run, &TPublishRun::TraceLine, [&](const QString &line) { timed.append({line, clock.elapsed()}); });
    for (int round = 0; round < 5; ++round) {
        process.clear();
        trace.clear();
        TPublishJob j = job(files);
        j.Port = QString::number(vsftpd.Port());
        j.User = QStringLiteral("anonymous");
        j.Password = QStringLiteral("pw-tls-Secret");
        j.PlainOk = false;
        j.Overwrite = 1;
        publish(j);
        EXPECT_EQ(process.filter("successfully published").size(), 31) << round << log();
        EXPECT_TRUE(process.contains("The connection is encrypted (TLS).")) << round;
        EXPECT_TRUE(asker.Errors.isEmpty() && asker.Messages.isEmpty()) << round << log();
        EXPECT_FALSE(trace.join('\n').contains("pw-tls-Secret"));
        if (HasFailure())
            break;
    }
    for (const auto &[name, bytes] : expected)
        EXPECT_TRUE(ReadFile(root.path() + u'/' + name) == bytes) << name.toStdString();
    qint64 slowest = 0;
    for (qsizetype i = 0; i + 1 < timed.size(); ++i)
        if (timed[i].first.startsWith(QLatin1String("< TYPE")))
            slowest = std::max(slowest, timed[i + 1].second - timed[i].second);
    std::cout << "slowest TYPE reply over five runs: " << slowest << " ms\n";
    // The fault this guards against waited 200 ms to 30 s for a reply that had come.
    EXPECT_LT(slowest, 150);
}
