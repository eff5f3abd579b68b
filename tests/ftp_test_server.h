// Real FTP servers on 127.0.0.1 for the tests (pyftpdlib, vsftpd), serving a folder.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include "tests/vsftpd_server.h"

#include <gtest/gtest.h>

struct TFtpServerOptions {
    QString Password = QStringLiteral("secret");
    QString Perm = QStringLiteral("elradfmwMT"); // read-only: "elr"
    qint64 DropAfter = 0;                        // closes the control connection once a STOR got this many bytes
    qint64 ReadLimit = 0;                        // bytes a second an upload may go at; 0: no limit
    bool WithholdReply = false;                  // an upload is kept, its completion never answered
    bool RefusePassive = false;                  // EPSV and PASV refused
    bool RefuseEpsv = false;                     // EPSV refused, PASV served
    qint64 Quota = 0;                            // an upload refused with 552 after this many bytes
    bool SilentPort = false;                     // PORT accepted, the connection back never opened
    QString TlsPem;                              // certificate and key: AUTH TLS offered
    bool RefuseProt = false;                     // PROT P refused (with TlsPem)
    qint64 AbortAfter = 0;                       // 426 and the data connection closed once a STOR got this many bytes
    bool ResetDataTls = false;                   // every data connection reset at its TLS handshake (with TlsPem)
};

// Certificates made for this run (see make_cert.py): Path("ca.pem") is the
// trust store; "trusted", "other-name", "expired", "self-signed",
// "self-signed-2" and "self-signed-expired" each hold a server's certificate and key.
class TTestCertificates {
public:
    explicit TTestCertificates(const QString &folder) : FFolder(folder)
    {
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORV_TEST_DATA "/ftp/make_cert.py"), folder});
        FMade = make.waitForFinished(60000) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
    }
    bool Made() const { return FMade; }
    QString Path(const QString &name) const
    {
        return FFolder + QLatin1Char('/') + name + (name.endsWith(QLatin1String(".pem")) ? QString() : QStringLiteral(".pem"));
    }

private:
    QString FFolder;
    bool FMade = false;
};

class TFtpTestServer {
public:
    explicit TFtpTestServer(const QString &root, const TFtpServerOptions &options = TFtpServerOptions())
    {
        QStringList args{QStringLiteral(ORV_TEST_DATA "/ftp/ftp_server.py"), QStringLiteral("--root"), root,
                         QStringLiteral("--password"), options.Password, QStringLiteral("--perm"), options.Perm};
        if (options.ReadLimit)
            args << QStringLiteral("--read-limit") << QString::number(options.ReadLimit);
        if (options.WithholdReply)
            args << QStringLiteral("--withhold-reply");
        if (options.RefusePassive)
            args << QStringLiteral("--refuse-passive");
        if (options.RefuseEpsv)
            args << QStringLiteral("--refuse-epsv");
        if (options.Quota)
            args << QStringLiteral("--quota") << QString::number(options.Quota);
        if (options.SilentPort)
            args << QStringLiteral("--silent-port");
        if (!options.TlsPem.isEmpty())
            args << QStringLiteral("--tls") << options.TlsPem;
        if (options.RefuseProt)
            args << QStringLiteral("--refuse-prot");
        if (options.AbortAfter)
            args << QStringLiteral("--abort-after") << QString::number(options.AbortAfter);
        if (options.ResetDataTls)
            args << QStringLiteral("--reset-data-tls");
        if (options.DropAfter)
            args << QStringLiteral("--drop-after") << QString::number(options.DropAfter);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral("/usr/bin/python3"), args);
        const QDeadlineTimer deadline(20000);
        while (!FProcess.canReadLine() && !deadline.hasExpired() && FProcess.state() != QProcess::NotRunning)
            FProcess.waitForReadyRead(200);
        FPort = FProcess.readLine().trimmed().toInt();
    }
    ~TFtpTestServer()
    {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    int Port() const { return FPort; }

private:
    QProcess FProcess;
    int FPort = 0;
};

// Skips the test when vsftpd is not installed (scripts/dev test installs it).
#define ORV_NEED_VSFTPD()                                                                                             \
    do {                                                                                                              \
        if (!TVsftpdServer::Installed())                                                                              \
            GTEST_SKIP() << "vsftpd is not installed (/usr/sbin/vsftpd); scripts/dev test installs it";               \
    } while (0)
