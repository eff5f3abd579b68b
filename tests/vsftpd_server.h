// Debian's vsftpd on 127.0.0.1 for the tests and the benchmarks.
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

#include <unistd.h>

// Debian's vsftpd on 127.0.0.1 with its default TLS settings (every data
// connection must resume the control connection's session), anonymous logins
// only, over TLS only, serving a folder of the test's; Available() is false
// when vsftpd is not installed. Its certificate is made here with openssl:
// CertFile() is also the trust store that accepts it.
struct TVsftpdOptions {
    bool Tls = true;
    bool Passive = true;
    // The certificates the server sends (its own first) and its key; empty: one made here.
    QString CertChain, Key;
    // The served folder is a tmpfs of this many megabytes, mounted for the server
    // alone (in a mount namespace of its own, unshare -m; -rm without root); 0: none.
    int TmpfsMegabytes = 0;
};

class TVsftpdServer {
public:
    static QString Program() { return QStringLiteral("/usr/sbin/vsftpd"); }
    static bool Installed() { return QFileInfo(Program()).isExecutable(); }
    // Whether a mount namespace of the server's own can be made here (TmpfsMegabytes);
    // some systems refuse one to users without root.
    static bool CanMountTmpfs(const QString &folder)
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral("unshare"), {::geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-rm"),
                                                QStringLiteral("--propagation"), QStringLiteral("private"),
                                                QStringLiteral("mount"), QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                QStringLiteral("-o"), QStringLiteral("size=1m"), QStringLiteral("tmpfs"),
                                                folder});
        return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    TVsftpdServer(const QString &root, const QString &folder, bool tls = true, bool passive = true)
        : TVsftpdServer(root, folder, TVsftpdOptions{tls, passive, {}, {}, 0})
    {
    }
    TVsftpdServer(const QString &root, const QString &folder, const TVsftpdOptions &options) : FFolder(folder)
    {
        if (!Installed())
            return;
        const bool tls = options.Tls, passive = options.Passive;
        FCert = folder + QStringLiteral("/vsftpd-cert.pem");
        const QString key = folder + QStringLiteral("/vsftpd-key.pem");
        if (!options.CertChain.isEmpty()) {
            if (!QFile::copy(options.CertChain, FCert) || !QFile::copy(options.Key, key))
                return;
        } else {
            QProcess openssl;
            openssl.setProcessChannelMode(QProcess::MergedChannels);
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                           QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                           QStringLiteral("-keyout"), key, QStringLiteral("-out"), FCert});
            if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
                return;
        }
        // The ports: the listening one from the system, the passive ones above it.
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost))
                return;
            FPort = probe.serverPort();
        }
        const int low = 20000 + (FPort * 7) % 30000;
        QStringList lines{
            QStringLiteral("listen=YES"), QStringLiteral("listen_ipv6=NO"), QStringLiteral("listen_address=127.0.0.1"),
            QStringLiteral("listen_port=%1").arg(FPort), QStringLiteral("pasv_min_port=%1").arg(low),
            QStringLiteral("pasv_max_port=%1").arg(low + 200), QStringLiteral("background=NO"),
            QStringLiteral("run_as_launching_user=YES"), QStringLiteral("anonymous_enable=YES"),
            QStringLiteral("local_enable=NO"), QStringLiteral("anon_upload_enable=YES"),
            QStringLiteral("anon_mkdir_write_enable=YES"), QStringLiteral("anon_other_write_enable=YES"),
            QStringLiteral("write_enable=YES"), QStringLiteral("anon_umask=022"),
            QStringLiteral("anon_root=") + root, QStringLiteral("seccomp_sandbox=NO"),
            QStringLiteral("xferlog_enable=NO")};
        if (!passive)
            lines << QStringLiteral("pasv_enable=NO");
        if (tls)
            lines << QStringLiteral("ssl_enable=YES") << QStringLiteral("allow_anon_ssl=YES")
                  << QStringLiteral("force_anon_logins_ssl=YES") << QStringLiteral("force_anon_data_ssl=YES")
                  << QStringLiteral("rsa_cert_file=") + FCert << QStringLiteral("rsa_private_key_file=") + key;
        const QString config = folder + QStringLiteral("/vsftpd.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        file.close();
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        // Without a chroot (run_as_launching_user) the server reaches every
        // file its user may write: as root, it runs as nobody instead.
        QStringList command{Program(), config};
        if (::geteuid() == 0) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
            QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
            QFile::setPermissions(root, QFile::Permissions(0x7777));
            // vsftpd reads only a config file of its own user's.
            if (::chown(QFile::encodeName(config).constData(), 65534, 65534) != 0)
                return;
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")} + command;
        }
        if (options.TmpfsMegabytes > 0) {
            // The shell mounts, then becomes the server: "$0" the folder, the rest the command.
            command = QStringList{QStringLiteral("unshare"), ::geteuid() == 0 ? QStringLiteral("-m") : QStringLiteral("-rm"),
                                  QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
                                  QStringLiteral("-c"),
                                  QStringLiteral("mount -t tmpfs -o size=%1m,mode=1777 tmpfs \"$0\" && exec \"$@\"")
                                      .arg(options.TmpfsMegabytes),
                                  root} + command;
        }
        FProcess.start(command.takeFirst(), command);
        // Up once it takes a connection.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && FProcess.state() != QProcess::NotRunning) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(FPort));
            if (socket.waitForConnected(500) && socket.waitForReadyRead(2000) && socket.readAll().startsWith("220")) {
                FUp = true;
                break;
            }
            FProcess.waitForFinished(100);
        }
    }
    ~TVsftpdServer()
    {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    bool Up() const { return FUp; }
    int Port() const { return FPort; }
    QString CertFile() const { return FCert; }

private:
    QString FFolder, FCert;
    QProcess FProcess;
    int FPort = 0;
    bool FUp = false;
};
