#include "platform/ftp_client.h"

#include "tests/hostile_files.h"
#include "tests/ftp_test_server.h"
#include "tests/test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using namespace orv;

namespace {

// Every event of the client in order, and the trace it gave.
struct TRecorder {
    QStringList Events, Trace, Info;
    explicit TRecorder(TStarFtp &ftp)
    {
        const auto event = [this](const char *name) { return [this, name] { Events << QString::fromLatin1(name); }; };
        QObject::connect(&ftp, &TStarFtp::OnLoggedIn, event("loggedin"));
        QObject::connect(&ftp, &TStarFtp::OnListingDone, event("listing"));
        QObject::connect(&ftp, &TStarFtp::OnDirectoryChanged, event("cd"));
        QObject::connect(&ftp, &TStarFtp::OnDirectoryCreated, event("md"));
        QObject::connect(&ftp, &TStarFtp::OnFileDeleted, event("del"));
        QObject::connect(&ftp, &TStarFtp::OnFileStored, event("up"));
        QObject::connect(&ftp, &TStarFtp::OnFtpQuit, event("quit"));
        QObject::connect(&ftp, &TStarFtp::OnFtpError,
                         [this](int code, const QString &) { Events << QStringLiteral("error %1").arg(code); });
        QObject::connect(&ftp, &TStarFtp::OnFtpInfo, [this](int code, const QString &text) {
            if (code == 4 || code == 5)
                Trace << (code == 5 ? QStringLiteral("< ") : QStringLiteral("> ")) + text;
            else
                Info << QStringLiteral("%1 %2").arg(code).arg(text);
        });
    }
    // Waits for the next event and gives it.
    std::string Next()
    {
        const qsizetype seen = FTaken;
        if (!QTest::qWaitFor([&] { return Events.size() > seen; }, 30000))
            return "<none>";
        return Events[FTaken++].toStdString();
    }
    int Commands(const QString &verb) const
    {
        int n = 0;
        for (const QString &line : Trace)
            n += line.startsWith(QStringLiteral("< ") + verb + QLatin1Char(' ')) || line == QStringLiteral("< ") + verb;
        return n;
    }
    qsizetype FTaken = 0;
};

void setUp(TStarFtp &ftp, int port, const QString &password = QStringLiteral("secret"))
{
    ftp.FtpServer = QStringLiteral("127.0.0.1");
    ftp.FtpPort = port;
    ftp.UserName = QStringLiteral("user");
    ftp.UserPassword = password;
    // Most servers here offer no TLS; the tests of the question clear this.
    ftp.PlainAllowed = true;
}

} // namespace

// One connection through every operation: its commands, results and trace.
TEST(FtpClient, RunsEveryOperationOnOneConnection)
{
    QTemporaryDir root, local;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("www")));
    WriteFile(root.path() + QStringLiteral("/www/old file.htm"), "old");
    WriteFile(local.path() + QStringLiteral("/a.gif"), QByteArray("GIF\r\n\n\0x", 8));
    TFtpTestServer server(root.path());
    ASSERT_GT(server.Port(), 0);
    TStarFtp ftp;
    TRecorder r(ftp);
    setUp(ftp, server.Port());

    ASSERT_TRUE(ftp.Connect());
    EXPECT_FALSE(ftp.List()); // one operation at a time
    EXPECT_EQ(r.Next(), "loggedin");
    ASSERT_TRUE(ftp.List());
    EXPECT_EQ(r.Next(), "listing") << r.Trace.join('\n').toStdString();
    EXPECT_TRUE(ftp.Success);
    EXPECT_EQ(ftp.InitialDirectory, "/");
    EXPECT_EQ(ftp.Listing, QStringList{"www"});

    ASSERT_TRUE(ftp.ChangeDir(QStringLiteral("/www/")));
    EXPECT_EQ(r.Next(), "cd");
    EXPECT_TRUE(ftp.Success);
    ASSERT_TRUE(ftp.List());
    EXPECT_EQ(r.Next(), "listing");
    EXPECT_EQ(ftp.InitialDirectory, "/www/");
    EXPECT_EQ(ftp.Listing, QStringList{"old file.htm"});
    EXPECT_EQ(r.Commands("CWD"), 1);

    ASSERT_TRUE(ftp.ChangeDir(QStringLiteral("/www/img/")));
    EXPECT_EQ(r.Next(), "cd");
    EXPECT_FALSE(ftp.Success);
    ASSERT_TRUE(ftp.MakeDir(QStringLiteral("/www/img")));
    EXPECT_EQ(r.Next(), "md");
    EXPECT_TRUE(ftp.Success);
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/www/img")).isDir());
    ASSERT_TRUE(ftp.MakeDir(QStringLiteral("/www/img")));
    EXPECT_EQ(r.Next(), "md");
    EXPECT_FALSE(ftp.Success);

    ftp.LocalFile = local.path() + QStringLiteral("/a.gif");
    ftp.RemoteFile = QStringLiteral("/www/img/a b%.gif");
    ASSERT_TRUE(ftp.Store());
    EXPECT_EQ(r.Next(), "up");
    EXPECT_TRUE(ftp.Success);
    EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/www/img/a b%.gif")), QByteArray("GIF\r\n\n\0x", 8));
    EXPECT_EQ(r.Info.filter(QRegularExpression("^9 8 \\d+$")).size(), 1) << r.Info.join('|').toStdString();

    ASSERT_TRUE(ftp.Delete(QStringLiteral("old file.htm")));
    EXPECT_EQ(r.Next(), "del");
    EXPECT_TRUE(ftp.Success);
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/www/old file.htm")));
    ASSERT_TRUE(ftp.Delete(QStringLiteral("gone.htm")));
    EXPECT_EQ(r.Next(), "del");
    EXPECT_FALSE(ftp.Success);
    // A name cannot smuggle a second command.
    ASSERT_TRUE(ftp.Delete(QStringLiteral("x\r\nRMD /www")));
    EXPECT_EQ(r.Next(), "del");
    EXPECT_FALSE(ftp.Success);

    ftp.Quit();
    EXPECT_EQ(r.Next(), "quit");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(r.Commands("USER"), 1) << r.Trace.join('\n').toStdString();
    EXPECT_EQ(r.Commands("QUIT"), 1);
    EXPECT_EQ(r.Commands("RMD"), 0);
    EXPECT_TRUE(r.Trace.contains("< PASS ****"));
    EXPECT_FALSE(r.Trace.join('\n').contains("secret"));
    EXPECT_TRUE(r.Trace.contains("< MKD /www/img"));
    EXPECT_TRUE(r.Trace.contains("< DELE /www/old file.htm"));
    EXPECT_TRUE(r.Trace.contains("< TYPE I"));
    EXPECT_EQ(r.Trace.filter(QRegularExpression("^< EPSV")).size(), 3);
    EXPECT_EQ(r.Commands("PORT"), 0);
    EXPECT_EQ(r.Trace.filter(QRegularExpression("^< CWD ")), QStringList({"< CWD /www", "< CWD /www/img", "< CWD /www", "< CWD /www/img"}));
    EXPECT_TRUE(r.Trace.contains("> 221 Goodbye."));
    EXPECT_TRUE(r.Info.contains("1 Disconnected"));

    // Quitting again without a connection only says so.
    r.Info.clear();
    ftp.Quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.Info.isEmpty(); }, 20000));
    EXPECT_EQ(r.Info, QStringList{"1 Disconnected"});
    QTest::qWait(0);
    EXPECT_EQ(r.Events.count("quit"), 1);
}

// A connection that cannot be made or logged into raises its code, then the quit event.
TEST(FtpClient, FailedConnectionsRaiseTheirCodeThenQuit)
{
    QTemporaryDir root;
    TFtpTestServer server(root.path());
    ASSERT_GT(server.Port(), 0);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int closedPort = closed.serverPort();
    closed.close();
    struct Case {
        QString host;
        int port;
        QString password;
        QString error;
    } cases[] = {
        {"127.0.0.1", server.Port(), "wrong", "error 27"},
        {"127.0.0.1", closedPort, "secret", "error 12"},
        {"", server.Port(), "secret", "error 19"},
        {"no such host.invalid", server.Port(), "secret", "error 3"},
    };
    for (const Case &c : cases) {
        TStarFtp ftp;
        TRecorder r(ftp);
        setUp(ftp, c.port, c.password);
        ftp.FtpServer = c.host;
        ASSERT_TRUE(ftp.Connect());
        EXPECT_EQ(r.Next(), c.error.toStdString()) << c.host.toStdString() << c.port;
        EXPECT_EQ(r.Next(), "quit");
        EXPECT_FALSE(ftp.Connected());
    }
}

// An ASCII upload sends one CR LF for each line end the editor reads, the
// binary one after it on the same connection the bytes as they are.
TEST(FtpClient, AsciiUploadsSendOneCrLfPerLineEnd)
{
    struct Case {
        const char *name;
        QByteArray text, sent;
    } cases[] = {
        {"lf", "one\ntwo\n", "one\r\ntwo\r\n"},
        {"crlf", "one\r\ntwo\r\nthree\r\n", "one\r\ntwo\r\nthree\r\n"},
        {"cr", "one\rtwo\r", "one\r\ntwo\r\n"},
        {"lfcr", "one\n\rtwo\n\r", "one\r\ntwo\r\n"},
        {"mixed", "a\r\n\nb\r\rc\n\r\nd", "a\r\n\r\nb\r\n\r\nc\r\n\r\nd"},
    };
    QTemporaryDir root, local;
    TFtpTestServer server(root.path());
    TStarFtp ftp;
    TRecorder r(ftp);
    setUp(ftp, server.Port());
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin");
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        ftp.LocalFile = local.path() + QLatin1Char('/') + name;
        WriteFile(ftp.LocalFile, c.text);
        for (const auto mode : {TFtpTransferMode::Ascii, TFtpTransferMode::Binary}) {
            ftp.TransferMode = mode;
            ftp.RemoteFile = (mode == TFtpTransferMode::Ascii ? QStringLiteral("/a-") : QStringLiteral("/b-")) + name;
            ASSERT_TRUE(ftp.Store());
            ASSERT_EQ(r.Next(), "up");
            EXPECT_TRUE(ftp.Success) << c.name;
        }
        EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/a-") + name), c.sent) << c.name;
        EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/b-") + name), c.text) << c.name;
    }
    // TYPE A before each text, TYPE I again before the binary file after it.
    const QStringList types = r.Trace.filter(QRegularExpression("^< (TYPE|STOR) "));
    for (qsizetype i = 0; i + 1 < types.size(); ++i) {
        if (types[i + 1].startsWith(QLatin1String("< STOR a-"))) {
            EXPECT_EQ(types[i], "< TYPE A") << types.join('|').toStdString();
        } else if (types[i + 1].startsWith(QLatin1String("< STOR"))) {
            EXPECT_EQ(types[i], "< TYPE I") << types.join('|').toStdString();
        }
    }
    EXPECT_EQ(r.Commands("STOR"), 10);
}

// A line end split between two reads is still one line end.
TEST(FtpClient, AsciiLinesPairsAcrossChunks)
{
    const QByteArray text("a\r\nb\n\rc\rd\ne\r");
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        char held = 0;
        QByteArray out = AsciiLines(QByteArrayView(text).first(cut), held, false);
        out += AsciiLines(QByteArrayView(text).sliced(cut), held, true);
        EXPECT_EQ(out, "a\r\nb\r\nc\r\nd\r\ne\r\n") << cut;
        EXPECT_EQ(held, 0);
    }
}

// Data connections are passive, EPSV first; PASV where EPSV is refused; PORT
// only where both are, for the rest of the connection, with a line that says so.
TEST(FtpClient, DataConnectionsArePassiveFirst)
{
    struct Case {
        const char *name;
        bool refuseEpsv, refusePassive;
        int epsv, pasv, port;
    } cases[] = {
        {"epsv", false, false, 3, 0, 0},
        {"pasv", true, false, 1, 3, 0},
        {"active", false, true, 1, 1, 3},
    };
    const QString refused = QStringLiteral(
        "10 The server refused passive mode (EPSV and PASV); active mode (PORT) is used on this connection.");
    for (const Case &c : cases) {
        QTemporaryDir root, local;
        WriteFile(local.path() + QStringLiteral("/a.bin"), QByteArray("a\r\nb\0", 5));
        TFtpServerOptions options;
        options.RefuseEpsv = c.refuseEpsv;
        options.RefusePassive = c.refusePassive;
        TFtpTestServer server(root.path(), options);
        TStarFtp ftp;
        TRecorder r(ftp);
        setUp(ftp, server.Port());
        ASSERT_TRUE(ftp.Connect());
        ASSERT_EQ(r.Next(), "loggedin");
        ASSERT_TRUE(ftp.List());
        ASSERT_EQ(r.Next(), "listing") << c.name;
        EXPECT_TRUE(ftp.Success) << c.name;
        ftp.LocalFile = local.path() + QStringLiteral("/a.bin");
        ftp.RemoteFile = QStringLiteral("/a.bin");
        ASSERT_TRUE(ftp.Store());
        ASSERT_EQ(r.Next(), "up");
        EXPECT_TRUE(ftp.Success) << c.name;
        ASSERT_TRUE(ftp.List());
        ASSERT_EQ(r.Next(), "listing");
        EXPECT_EQ(ftp.Listing, QStringList{"a.bin"}) << c.name;
        EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/a.bin")), QByteArray("a\r\nb\0", 5)) << c.name;
        EXPECT_EQ(r.Commands("EPSV"), c.epsv) << c.name << r.Trace.join('\n').toStdString();
        EXPECT_EQ(r.Commands("PASV"), c.pasv) << c.name;
        EXPECT_EQ(r.Commands("PORT"), c.port) << c.name << r.Trace.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.Info.count(refused), c.refusePassive ? 1 : 0) << c.name;
        EXPECT_EQ(r.Commands("USER"), 1) << c.name;
        ftp.Quit();
        EXPECT_EQ(r.Next(), "quit");
    }
}

// A data connection that cannot be made fails with its cause in a line of its own.
TEST(FtpClient, AFailedDataConnectionTellsItsCause)
{
    QTemporaryDir root;
    TFtpServerOptions options;
    options.RefusePassive = true;
    options.SilentPort = true;
    TFtpTestServer server(root.path(), options);
    TStarFtp ftp;
    TRecorder r(ftp);
    setUp(ftp, server.Port());
    ftp.AcceptTimeout = 1500;
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin");
    ASSERT_TRUE(ftp.List());
    EXPECT_EQ(r.Next(), "error 28");
    EXPECT_EQ(r.Next(), "listing");
    EXPECT_FALSE(ftp.Success);
    EXPECT_TRUE(r.Info.contains(QStringLiteral("10 The server refused passive mode, and the connection it should have "
                                               "opened back did not arrive.")))
        << r.Info.join('\n').toStdString();
}

// Where the server offers TLS the password goes only after it is up, and the
// data connections are protected too; a trusted certificate asks nothing.
TEST(FtpClient, UsesTlsWhereTheServerOffersIt)
{
    QTemporaryDir root, local, certs;
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    const QByteArray bytes("<p>\r\n\0x", 8);
    WriteFile(local.path() + QStringLiteral("/a.htm"), bytes);
    TFtpServerOptions options;
    options.TlsPem = made.Path(QStringLiteral("trusted"));
    TFtpTestServer server(root.path(), options);
    TStarFtp ftp;
    TRecorder r(ftp);
    int asked = 0;
    QObject::connect(&ftp, &TStarFtp::OnUntrustedCertificate, [&] { ++asked; });
    setUp(ftp, server.Port());
    ftp.CaFile = made.Path(QStringLiteral("ca"));
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin") << r.Trace.join('\n').toStdString();
    ASSERT_TRUE(ftp.List());
    ASSERT_EQ(r.Next(), "listing");
    EXPECT_TRUE(ftp.Success);
    ftp.LocalFile = local.path() + QStringLiteral("/a.htm");
    ftp.RemoteFile = QStringLiteral("/a.htm");
    ASSERT_TRUE(ftp.Store());
    ASSERT_EQ(r.Next(), "up");
    EXPECT_TRUE(ftp.Success);
    EXPECT_EQ(ReadFile(root.path() + QStringLiteral("/a.htm")), bytes);
    ftp.Quit();
    EXPECT_EQ(r.Next(), "quit");
    EXPECT_EQ(asked, 0);
    const qsizetype auth = r.Trace.indexOf(QStringLiteral("< AUTH TLS"));
    ASSERT_GE(auth, 0) << r.Trace.join('\n').toStdString();
    EXPECT_EQ(r.Trace.value(auth + 1).left(5), "> 234");
    EXPECT_GT(r.Trace.indexOf(QStringLiteral("< USER user")), auth);
    EXPECT_TRUE(r.Trace.contains("< PBSZ 0"));
    EXPECT_TRUE(r.Trace.contains("< PROT P"));
    EXPECT_FALSE(r.Trace.join('\n').contains("secret"));
    EXPECT_TRUE(r.Info.contains("10 The connection is encrypted (TLS)."));
}

// A server that refuses AUTH TLS is used as before, and the log says so.
TEST(FtpClient, SaysWhenTheConnectionIsNotEncrypted)
{
    QTemporaryDir root;
    TFtpTestServer server(root.path());
    TStarFtp ftp;
    TRecorder r(ftp);
    setUp(ftp, server.Port());
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin");
    EXPECT_TRUE(r.Trace.contains("< AUTH TLS"));
    EXPECT_TRUE(r.Info.contains(
        "10 The server does not offer TLS: the connection is not encrypted, the password included."));
}

// An untrusted certificate stops the login before USER with its reason and the
// public-key fingerprint; accepting pins the key, a changed key asks again.
TEST(FtpClient, AnUntrustedCertificateIsAskedAboutThenPinned)
{
    QTemporaryDir root, certs;
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    struct Answer {
        QString Reason, Fingerprint;
    };
    const auto connectTo = [&](const QString &pem, const QString &pinned, bool accept, std::vector<Answer> &asked,
                               QStringList &trace) {
        TFtpServerOptions options;
        options.TlsPem = made.Path(pem);
        TFtpTestServer server(root.path(), options);
        TStarFtp ftp;
        TRecorder r(ftp);
        QObject::connect(&ftp, &TStarFtp::OnUntrustedCertificate, [&](const TCertificateFacts &facts) {
            asked.push_back({facts.Reasons.value(0), facts.Fingerprint});
            if (accept)
                ftp.PinnedKey = facts.Fingerprint;
        });
        setUp(ftp, server.Port());
        ftp.CaFile = made.Path(QStringLiteral("ca"));
        ftp.PinnedKey = pinned;
        EXPECT_TRUE(ftp.Connect());
        const std::string first = r.Next();
        if (first == "loggedin") {
            EXPECT_TRUE(ftp.List());
            EXPECT_EQ(r.Next(), "listing");
            EXPECT_TRUE(ftp.Success);
            ftp.Quit();
            EXPECT_EQ(r.Next(), "quit");
        }
        trace = r.Trace;
        return first;
    };
    std::vector<Answer> asked;
    QStringList trace;
    // No: the connection ends, the password never sent.
    EXPECT_EQ(connectTo(QStringLiteral("self-signed"), QString(), false, asked, trace), "quit");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Reason, "The server's certificate is self-signed.");
    EXPECT_TRUE(asked[0].Fingerprint.startsWith(QLatin1String("sha256//"))) << asked[0].Fingerprint.toStdString();
    EXPECT_EQ(QByteArray::fromBase64(asked[0].Fingerprint.mid(8).toLatin1()).size(), 32);
    EXPECT_FALSE(trace.join('\n').contains("USER")) << trace.join('\n').toStdString();
    EXPECT_FALSE(trace.join('\n').contains("PASS"));
    // Yes: the login goes on with the key pinned.
    asked.clear();
    EXPECT_EQ(connectTo(QStringLiteral("self-signed"), QString(), true, asked, trace), "loggedin");
    ASSERT_EQ(asked.size(), 1u);
    const QString key = asked[0].Fingerprint;
    // The pinned key again: nothing asked.
    asked.clear();
    EXPECT_EQ(connectTo(QStringLiteral("self-signed"), key, false, asked, trace), "loggedin");
    EXPECT_TRUE(asked.empty());
    // Another key: asked again, with that key.
    EXPECT_EQ(connectTo(QStringLiteral("self-signed-2"), key, false, asked, trace), "quit");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Reason, "The server's public key is not the one pinned for this session.");
    EXPECT_NE(asked[0].Fingerprint, key);
    EXPECT_FALSE(trace.join('\n').contains("PASS"));
    // The reasons of the other faults.
    const std::pair<const char *, const char *> faults[] = {
        {"other-name", "The server's certificate was issued for another name."},
        {"expired", "The server's certificate has expired."},
    };
    for (const auto &[pem, reason] : faults) {
        asked.clear();
        EXPECT_EQ(connectTo(QString::fromLatin1(pem), QString(), false, asked, trace), "quit") << pem;
        ASSERT_EQ(asked.size(), 1u) << pem;
        EXPECT_EQ(asked[0].Reason.toStdString(), reason);
    }
}

// A server that drops the connection during an upload, one that refuses it
// halfway (its words reach the error), and a file that is gone: the error
// first, then the failed store; afterwards quitting still ends the connection.
TEST(FtpClient, UploadFailuresRaiseTheirCode)
{
    struct Case {
        const char *name;
        qint64 dropAfter, quota;
        const char *error, *text;
    } cases[] = {
        {"dropped", 64 * 1024, 0, "error 6", ""},
        {"refused", 0, 64 * 1024, "error 29", "552 "},
    };
    for (const Case &c : cases) {
        QTemporaryDir root, local;
        WriteFile(local.path() + QStringLiteral("/big.bin"), QByteArray(4 * 1024 * 1024, 'z'));
        TFtpServerOptions options;
        options.DropAfter = c.dropAfter;
        options.Quota = c.quota;
        TFtpTestServer server(root.path(), options);
        TStarFtp ftp;
        TRecorder r(ftp);
        QStringList texts;
        QObject::connect(&ftp, &TStarFtp::OnFtpError, [&](int, const QString &text) { texts << text; });
        setUp(ftp, server.Port());
        ASSERT_TRUE(ftp.Connect());
        ASSERT_EQ(r.Next(), "loggedin");
        ftp.LocalFile = local.path() + QStringLiteral("/missing.bin");
        ftp.RemoteFile = QStringLiteral("/missing.bin");
        ASSERT_TRUE(ftp.Store());
        EXPECT_EQ(r.Next(), "error 21");
        EXPECT_EQ(r.Next(), "up");
        EXPECT_FALSE(ftp.Success);

        texts.clear();
        ftp.LocalFile = local.path() + QStringLiteral("/big.bin");
        ftp.RemoteFile = QStringLiteral("/big.bin");
        ASSERT_TRUE(ftp.Store());
        EXPECT_EQ(r.Next(), c.error) << c.name;
        EXPECT_EQ(r.Next(), "up");
        EXPECT_FALSE(ftp.Success);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].startsWith(QLatin1String(c.text))) << texts[0].toStdString();
        ftp.Quit();
        EXPECT_EQ(r.Next(), "quit");
        EXPECT_EQ(r.Commands("QUIT"), 0);
    }
}

// An upload source that is a pipe, a device or a folder is refused at once with
// the reason (a pipe is never waited on), and the server gets nothing. A large
// regular file streams, so its row is not tried here.
TEST(FtpClient, UploadRefusesWhatIsNoRegularFileAtOnce)
{
    QTemporaryDir root, local;
    TFtpTestServer server(root.path(), TFtpServerOptions());
    TStarFtp ftp;
    TRecorder r(ftp);
    QStringList texts;
    QObject::connect(&ftp, &TStarFtp::OnFtpError, [&](int, const QString &text) { texts << text; });
    setUp(ftp, server.Port());
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin");
    for (const THostileFile &hostile : MakeHostileFiles(local.path(), QStringLiteral("up"), QStringLiteral(".bin"))) {
        if (hostile.Large)
            continue;
        SCOPED_TRACE(hostile.Kind);
        texts.clear();
        ftp.LocalFile = hostile.Name;
        ftp.RemoteFile = QStringLiteral("/up.bin");
        ASSERT_TRUE(ftp.Store());
        EXPECT_EQ(r.Next(), "error 21");
        EXPECT_EQ(r.Next(), "up");
        EXPECT_FALSE(ftp.Success);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].contains(QLatin1String(hostile.Says))) << texts[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/up.bin")));
    }
    ftp.Quit();
    EXPECT_EQ(r.Next(), "quit");
}

// The server's reason for ending an upload reaches the error over TLS as over
// plain FTP: vsftpd on a full 4 MB disk, pyftpdlib cutting the data connection
// with a 426. The next transfer on the same session works.
TEST(FtpClient, TheServersReasonForEndingAnUploadIsShownOverTlsToo)
{
    ORV_NEED_VSFTPD();
    QTemporaryDir local, certs;
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    WriteFile(local.path() + QStringLiteral("/big.bin"), QByteArray(12 * 1024 * 1024, 'f'));
    WriteFile(local.path() + QStringLiteral("/small.bin"), QByteArray(1000, 's'));
    const struct Case {
        const char *name;
        bool vsftpd, tls;
        const char *reply;
    } cases[] = {
        {"vsftpd, disk full, plain", true, false, "451 Failure writing to local file."},
        {"vsftpd, disk full, TLS", true, true, "451 Failure writing to local file."},
        {"pyftpdlib, cut, plain", false, false, "426 Connection closed; transfer aborted."},
        {"pyftpdlib, cut, TLS", false, true, "426 Connection closed; transfer aborted."},
    };
    QTemporaryDir probe;
    const bool smallDisk = TVsftpdServer::CanMountTmpfs(probe.path());
    for (const Case &c : cases) {
        if (c.vsftpd && !smallDisk) {
            std::cout << "skipped (no mount namespace may be made here): " << c.name << "\n";
            continue;
        }
        QTemporaryDir root, folder;
        std::unique_ptr<TVsftpdServer> vsftpd;
        std::unique_ptr<TFtpTestServer> pyftpd;
        TStarFtp ftp;
        if (c.vsftpd) {
            TVsftpdOptions options;
            options.Tls = c.tls;
            options.TmpfsMegabytes = 4;
            vsftpd = std::make_unique<TVsftpdServer>(root.path(), folder.path(), options);
            ASSERT_TRUE(vsftpd->Up()) << c.name;
            setUp(ftp, vsftpd->Port(), QStringLiteral("guest"));
            ftp.UserName = QStringLiteral("anonymous");
            ftp.CaFile = vsftpd->CertFile();
        } else {
            TFtpServerOptions options;
            options.AbortAfter = 1024 * 1024;
            if (c.tls)
                options.TlsPem = made.Path(QStringLiteral("trusted"));
            pyftpd = std::make_unique<TFtpTestServer>(root.path(), options);
            setUp(ftp, pyftpd->Port());
            ftp.CaFile = made.Path(QStringLiteral("ca"));
        }
        ftp.PlainAllowed = !c.tls;
        TRecorder r(ftp);
        QStringList texts;
        QObject::connect(&ftp, &TStarFtp::OnFtpError, [&](int, const QString &text) { texts << text; });
        ASSERT_TRUE(ftp.Connect());
        ASSERT_EQ(r.Next(), "loggedin") << c.name << r.Trace.join('\n').toStdString();
        EXPECT_EQ(r.Info.contains(QStringLiteral("10 The connection is encrypted (TLS).")), c.tls) << c.name;
        ftp.LocalFile = local.path() + QStringLiteral("/big.bin");
        ftp.RemoteFile = QStringLiteral("big.bin");
        ASSERT_TRUE(ftp.Store());
        EXPECT_EQ(r.Next(), "error 29") << c.name << r.Trace.join('\n').toStdString();
        EXPECT_EQ(r.Next(), "up") << c.name;
        EXPECT_FALSE(ftp.Success);
        EXPECT_EQ(texts.join('|').toStdString(), c.reply) << c.name;
        EXPECT_TRUE(r.Trace.contains(QStringLiteral("> ") + QString::fromLatin1(c.reply))) << c.name;

        // The disk has room again, and the same session sends the next file.
        ASSERT_TRUE(ftp.Delete(QStringLiteral("big.bin")));
        EXPECT_EQ(r.Next(), "del") << c.name;
        EXPECT_TRUE(ftp.Success) << c.name << r.Trace.join('\n').toStdString();
        ftp.LocalFile = local.path() + QStringLiteral("/small.bin");
        ftp.RemoteFile = QStringLiteral("small.bin");
        ASSERT_TRUE(ftp.Store());
        EXPECT_EQ(r.Next(), "up") << c.name;
        EXPECT_TRUE(ftp.Success) << c.name << r.Trace.join('\n').toStdString();
        ASSERT_TRUE(ftp.List());
        EXPECT_EQ(r.Next(), "listing") << c.name;
        EXPECT_EQ(ftp.Listing, QStringList{"small.bin"}) << c.name;
        EXPECT_EQ(texts.size(), 1) << c.name << texts.join('\n').toStdString();
        ftp.Quit();
        EXPECT_EQ(r.Next(), "quit") << c.name;
    }
}

// A server that resets the TLS handshake of a data connection (as pyftpdlib's
// own TLS data handler does when the handshake comes before STOR) is said to
// have done so, not to have given an odd passive-mode reply (libcurl goes on to
// PASV and may take TYPE's reply for its answer): nothing asks about the port.
TEST(FtpClient, AFailedDataHandshakeIsNamedSo)
{
    QTemporaryDir root, local, certs;
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    WriteFile(local.path() + QStringLiteral("/a.htm"), "<p>a</p>\n");
    TFtpServerOptions options;
    options.TlsPem = made.Path(QStringLiteral("trusted"));
    options.ResetDataTls = true;
    TFtpTestServer server(root.path(), options);
    TStarFtp ftp;
    TRecorder r(ftp);
    QStringList texts;
    QObject::connect(&ftp, &TStarFtp::OnFtpError, [&](int, const QString &text) { texts << text; });
    setUp(ftp, server.Port());
    ftp.PlainAllowed = false;
    ftp.CaFile = made.Path(QStringLiteral("ca"));
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin");
    ftp.LocalFile = local.path() + QStringLiteral("/a.htm");
    ftp.RemoteFile = QStringLiteral("/a.htm");
    ASSERT_TRUE(ftp.Store());
    EXPECT_EQ(r.Next(), "error 34") << r.Trace.join('\n').toStdString() << r.Info.join('\n').toStdString();
    EXPECT_EQ(r.Next(), "up");
    EXPECT_FALSE(ftp.Success);
    EXPECT_EQ(r.Info.filter(QStringLiteral("10 The TLS handshake on the data connection failed")),
              QStringList{"10 The TLS handshake on the data connection failed (Connection reset by peer)."})
        << r.Info.join('\n').toStdString();
    EXPECT_TRUE(r.Info.filter(QStringLiteral("passive mode")).isEmpty()) << r.Info.join('\n').toStdString();
    EXPECT_EQ(texts, QStringList{"Connection reset by peer"});
    // A listing's data connection the same.
    ASSERT_TRUE(ftp.List());
    EXPECT_EQ(r.Next(), "error 34") << r.Trace.join('\n').toStdString();
    EXPECT_EQ(r.Next(), "listing");
    EXPECT_FALSE(ftp.Success);
    EXPECT_EQ(r.Info.filter(QStringLiteral("10 The TLS handshake on the data connection failed")).size(), 2);
    EXPECT_TRUE(r.Info.filter(QStringLiteral("passive mode")).isEmpty()) << r.Info.join('\n').toStdString();
    ftp.Quit();
    EXPECT_EQ(r.Next(), "quit");
}

// A reply too long for the client, or one that never ends, is said to be that.
TEST(FtpClient, AReplyTooLongIsNamedSo)
{
    for (const bool ends : {true, false}) {
        QTcpServer listener;
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        QObject::connect(&listener, &QTcpServer::newConnection, [&] {
            QTcpSocket *peer = listener.nextPendingConnection();
            peer->write(ends ? "220-" + QByteArray(10 * 1024 * 1024, 'x') + "\r\n220 ok\r\n"
                             : "220 " + QByteArray(2 * 1024 * 1024, 'y'));
        });
        TStarFtp ftp;
        TRecorder r(ftp);
        setUp(ftp, listener.serverPort());
        ASSERT_TRUE(ftp.Connect());
        EXPECT_EQ(r.Next(), "error 30") << ends;
        EXPECT_EQ(r.Next(), "quit");
    }
}

// The end of an upload waits for the server's reply on the event loop, not inside
// libcurl: a reply that never comes leaves Quit free to end the upload.
TEST(FtpClient, QuitEndsAnUploadWhoseReplyNeverComes)
{
    QTemporaryDir root, local;
    const QByteArray bytes(200 * 1024, 'q');
    WriteFile(local.path() + QStringLiteral("/q.bin"), bytes);
    TFtpServerOptions silent;
    silent.WithholdReply = true;
    TFtpTestServer server(root.path(), silent);
    TStarFtp ftp;
    TRecorder r(ftp);
    setUp(ftp, server.Port());
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin");
    ftp.LocalFile = local.path() + QStringLiteral("/q.bin");
    ftp.RemoteFile = QStringLiteral("/q.bin");
    ASSERT_TRUE(ftp.Store());
    // The server holds the whole file: the client has sent its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(root.path() + QStringLiteral("/q.bin")) == bytes; }, 30000));
    EXPECT_TRUE(ftp.Busy());
    ftp.Quit();
    EXPECT_EQ(r.Next(), "quit");
    EXPECT_EQ(r.Events.join(' ').toStdString(), "loggedin quit");
    EXPECT_FALSE(ftp.Connected());
}

// vsftpd with its default TLS settings: every data connection must resume the
// control connection's session. Text and binary files in turns arrive byte for
// byte, and no reply waits to be read.
TEST(FtpClient, UploadsToVsftpdOverTls)
{
    ORV_NEED_VSFTPD();
    QTemporaryDir root, local, folder;
    TVsftpdServer server(root.path(), folder.path());
    ASSERT_TRUE(server.Up());
    TStarFtp ftp;
    TRecorder r(ftp);
    QElapsedTimer clock;
    clock.start();
    // When each command left and each reply came.
    QList<std::pair<QString, qint64>> timed;
    QObject::connect(&ftp, &TStarFtp::OnFtpInfo, [&](int code, const QString &text) {
        if (code == 4 || code == 5)
            timed.append({(code == 5 ? QStringLiteral("< ") : QStringLiteral("> ")) + text, clock.elapsed()});
    });
    setUp(ftp, server.Port(), QStringLiteral("pw-tls-Secret"));
    ftp.UserName = QStringLiteral("anonymous");
    ftp.CaFile = server.CertFile();
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin") << r.Trace.join('\n').toStdString();
    QList<std::pair<QString, QByteArray>> sent;
    for (int i = 0; i < 8; ++i) {
        const bool ascii = i % 2 == 0;
        const QString name = QStringLiteral("f%1.%2").arg(i).arg(ascii ? "htm" : "bin");
        const QByteArray bytes = ascii ? QByteArray("<p>\nline\r\n").repeated(i + 1) : QByteArray("\0\r\n\xff", 4).repeated(i + 1);
        WriteFile(local.path() + u'/' + name, bytes);
        ftp.LocalFile = local.path() + u'/' + name;
        ftp.RemoteFile = name;
        ftp.TransferMode = ascii ? TFtpTransferMode::Ascii : TFtpTransferMode::Binary;
        ASSERT_TRUE(ftp.Store());
        ASSERT_EQ(r.Next(), "up") << r.Trace.join('\n').toStdString();
        ASSERT_TRUE(ftp.Success) << name.toStdString() << r.Trace.join('\n').toStdString();
        // In text mode each line end, LF or CR LF, arrives as CR LF.
        const QByteArray expected = ascii ? QByteArray("<p>\r\nline\r\n").repeated(i + 1) : bytes;
        EXPECT_EQ(ReadFile(root.path() + u'/' + name), expected) << name.toStdString();
    }
    ftp.Quit();
    EXPECT_EQ(r.Next(), "quit");
    qint64 slowest = 0;
    for (qsizetype i = 0; i + 1 < timed.size(); ++i)
        if (timed[i].first.startsWith(QLatin1String("< TYPE")))
            slowest = std::max(slowest, timed[i + 1].second - timed[i].second);
    std::cout << "slowest TYPE reply: " << slowest << " ms\n";
    EXPECT_LT(slowest, 5000);
    EXPECT_FALSE(r.Trace.join('\n').contains("pw-tls-Secret"));
}

// TLS is required before USER: a server without it gets the password only
// after the question was answered Yes (on a connection of its own), never when
// the session pinned a key; a refused PROT P ends the login with the server's words.
TEST(FtpClient, TlsIsRequiredUnlessThePlainServerWasAgreedTo)
{
    QTemporaryDir root, certs;
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    struct Case {
        const char *name;
        bool tls, refuseProt, allowed, answerYes;
        QString pinned;
        const char *events; // up to the quit
        int questions, users;
        const char *errorText;
    } cases[] = {
        {"asked, no", false, false, false, false, {}, "quit", 1, 0, ""},
        {"asked, yes", false, false, false, true, {}, "loggedin quit", 1, 1, ""},
        {"agreed before", false, false, true, false, {}, "loggedin quit", 0, 1, ""},
        {"pinned", false, false, true, true, QStringLiteral("sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="),
         "error 31 quit", 0, 0, "500 "},
        {"prot refused", true, true, true, true, {}, "error 32 quit", 0, 1, "534 Data protection"},
    };
    for (const Case &c : cases) {
        TFtpServerOptions options;
        if (c.tls)
            options.TlsPem = made.Path(QStringLiteral("trusted"));
        options.RefuseProt = c.refuseProt;
        options.Password = QStringLiteral("pw-plain-Secret");
        TFtpTestServer server(root.path(), options);
        TStarFtp ftp;
        TRecorder r(ftp);
        QStringList texts;
        QObject::connect(&ftp, &TStarFtp::OnFtpError, [&](int, const QString &text) { texts << text; });
        int questions = 0;
        QObject::connect(&ftp, &TStarFtp::OnPlainConnection, [&](const QString &host) {
            ++questions;
            EXPECT_EQ(host, "127.0.0.1");
            // Nothing but AUTH has gone yet.
            EXPECT_EQ(r.Commands("USER"), 0) << c.name;
            if (c.answerYes)
                ftp.PlainAllowed = true;
        });
        setUp(ftp, server.Port(), QStringLiteral("pw-plain-Secret"));
        ftp.CaFile = made.Path(QStringLiteral("ca"));
        ftp.PlainAllowed = c.allowed;
        ftp.PinnedKey = c.pinned;
        ASSERT_TRUE(ftp.Connect());
        QStringList events;
        for (std::string e; (e = r.Next()) != "<none>";) {
            events << QString::fromStdString(e);
            if (e == "loggedin")
                ftp.Quit();
            if (e == "quit")
                break;
        }
        EXPECT_EQ(events.join(' ').toStdString(), c.events) << c.name << r.Trace.join('\n').toStdString();
        EXPECT_EQ(questions, c.questions) << c.name;
        EXPECT_EQ(r.Commands("USER"), c.users) << c.name;
        if (*c.errorText) {
            ASSERT_EQ(texts.size(), 1) << c.name;
            EXPECT_TRUE(texts[0].startsWith(QLatin1String(c.errorText))) << c.name << texts[0].toStdString();
        }
        EXPECT_FALSE(r.Info.contains("10 The connection is encrypted (TLS).")) << c.name;
        EXPECT_FALSE(r.Trace.join('\n').contains("pw-plain-Secret")) << c.name;
        EXPECT_EQ(r.Commands("STOR"), 0);
    }
}

// Every fault of an untrusted certificate is named, with its subject, issuer
// and dates; a changed key says which key was pinned.
TEST(FtpClient, AnUntrustedCertificateTellsAllItKnows)
{
    QTemporaryDir root, certs;
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    const auto ask = [&](const QString &pem, const QString &pinned) {
        TFtpServerOptions options;
        options.TlsPem = made.Path(pem);
        TFtpTestServer server(root.path(), options);
        TStarFtp ftp;
        TRecorder r(ftp);
        std::vector<TCertificateFacts> asked;
        QObject::connect(&ftp, &TStarFtp::OnUntrustedCertificate,
                         [&](const TCertificateFacts &facts) { asked.push_back(facts); });
        setUp(ftp, server.Port());
        ftp.CaFile = made.Path(QStringLiteral("ca"));
        ftp.PinnedKey = pinned;
        EXPECT_TRUE(ftp.Connect());
        EXPECT_EQ(r.Next(), "quit");
        EXPECT_EQ(r.Commands("USER"), 0);
        EXPECT_EQ(asked.size(), 1u);
        return asked.empty() ? TCertificateFacts() : asked[0];
    };
    const TCertificateFacts both = ask(QStringLiteral("self-signed-expired"), QString());
    EXPECT_EQ(both.Reasons, (QStringList{"The server's certificate is self-signed.", "The server's certificate has expired."}));
    EXPECT_EQ(both.Subject, "CN = 127.0.0.1");
    EXPECT_EQ(both.Issuer, "CN = 127.0.0.1");
    EXPECT_LT(both.NotAfter, QDateTime::currentDateTimeUtc());
    EXPECT_LT(both.NotBefore, both.NotAfter);
    EXPECT_TRUE(both.PinnedKey.isEmpty());

    const TCertificateFacts first = ask(QStringLiteral("self-signed"), QString());
    const TCertificateFacts changed = ask(QStringLiteral("self-signed-2"), first.Fingerprint);
    EXPECT_EQ(changed.PinnedKey, first.Fingerprint);
    EXPECT_NE(changed.Fingerprint, first.Fingerprint);
    EXPECT_EQ(changed.Reasons, (QStringList{"The server's public key is not the one pinned for this session.",
                                            "The server's certificate is self-signed."}));
    EXPECT_GT(changed.NotAfter, QDateTime::currentDateTimeUtc());
}

// Over TLS too the end of an upload waits on the event loop: a server that
// withholds its reply leaves the loop turning, and Quit ends the upload at once.
TEST(FtpClient, QuitEndsATlsUploadWhoseReplyNeverComes)
{
    QTemporaryDir root, local, certs;
    const TTestCertificates made(certs.path());
    ASSERT_TRUE(made.Made());
    const QByteArray bytes(200 * 1024, 't');
    WriteFile(local.path() + QStringLiteral("/t.bin"), bytes);
    TFtpServerOptions silent;
    silent.WithholdReply = true;
    silent.TlsPem = made.Path(QStringLiteral("trusted"));
    TFtpTestServer server(root.path(), silent);
    TStarFtp ftp;
    TRecorder r(ftp);
    setUp(ftp, server.Port());
    ftp.CaFile = made.Path(QStringLiteral("ca"));
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin");
    // The longest the loop went without a turn.
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.restart());
    });
    sinceTurn.start();
    turns.start(10);
    ftp.LocalFile = local.path() + QStringLiteral("/t.bin");
    ftp.RemoteFile = QStringLiteral("/t.bin");
    ASSERT_TRUE(ftp.Store());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(root.path() + QStringLiteral("/t.bin")) == bytes; }, 30000));
    // Long enough for a reply to be awaited inside libcurl, had it been.
    QTest::qWait(1500);
    EXPECT_TRUE(ftp.Busy());
    QElapsedTimer quitting;
    quitting.start();
    ftp.Quit();
    EXPECT_EQ(r.Next(), "quit");
    std::cout << "longest turn of the loop: " << longest << " ms; quit took " << quitting.elapsed() << " ms\n";
    EXPECT_LT(longest, 1000);
    EXPECT_LT(quitting.elapsed(), 1000);
    EXPECT_EQ(r.Events.join(' ').toStdString(), "loggedin quit");
}

// vsftpd without passive mode over TLS: libcurl would send the file in the
// clear on the connection the server opens, so nothing goes; a message says why.
TEST(FtpClient, TlsWithoutPassiveModeSendsNothing)
{
    ORV_NEED_VSFTPD();
    QTemporaryDir root, local, folder;
    TVsftpdServer server(root.path(), folder.path(), true, false);
    ASSERT_TRUE(server.Up());
    WriteFile(local.path() + QStringLiteral("/a.bin"), "secret file");
    TStarFtp ftp;
    TRecorder r(ftp);
    setUp(ftp, server.Port(), QStringLiteral("pw-tls-Secret"));
    ftp.UserName = QStringLiteral("anonymous");
    ftp.CaFile = server.CertFile();
    ASSERT_TRUE(ftp.Connect());
    ASSERT_EQ(r.Next(), "loggedin");
    ftp.LocalFile = local.path() + QStringLiteral("/a.bin");
    ftp.RemoteFile = QStringLiteral("a.bin");
    ASSERT_TRUE(ftp.Store());
    EXPECT_EQ(r.Next(), "error 35") << r.Trace.join('\n').toStdString();
    EXPECT_EQ(r.Next(), "up");
    EXPECT_FALSE(ftp.Success);
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/a.bin")));
    EXPECT_EQ(r.Commands("PORT"), 0);
    EXPECT_EQ(r.Commands("STOR"), 0);
    EXPECT_TRUE(r.Info.contains(QStringLiteral("10 The server refused passive mode (EPSV and PASV); active mode (PORT) "
                                               "cannot encrypt the data connection, so nothing is sent on it.")));
    ftp.Quit();
    EXPECT_EQ(r.Next(), "quit");
    EXPECT_EQ(r.Commands("QUIT"), 1);
    EXPECT_FALSE(r.Trace.join('\n').contains("pw-tls-Secret"));
}
