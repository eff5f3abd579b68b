// One running copy of the program per user, and the hand-over of a later start's files to it.
#include "platform/single_instance.h"

#include "platform/text_codec.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr char kMagic[4] = {'O', 'H', 'I', '1'};
constexpr qsizetype kHeaderSize = 8;
const char kBaseName[] = "ZLV3Semaphore";

// A connection that has not sent a whole message by then is dropped, so a
// stuck or hostile peer cannot hold the server.
constexpr int kReceiveTimeoutMs = 5000;
constexpr qsizetype kMaxConnections = 16;
constexpr int kRetryPauseMs = 100;

// Both ends of a hand-over must belong to the same user: the socket file's
// permissions alone do not settle who listens on a name.
bool peerIsSameUser(const QLocalSocket &socket)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return false;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == geteuid();
}

QString runningCopyError(const QString &reason)
{
    return QStringLiteral("Orvane HTML is already running, but the files could not be handed to it: %1")
        .arg(reason);
}

} // namespace

TSingleInstance::TSingleInstance(const QString &directory, QObject *parent)
    : QObject(parent), dir(directory)
{
}

TSingleInstance::~TSingleInstance()
{
    // The socket goes before the lock: once the lock is free a new first copy
    // may listen on the same name, and closing after that would remove its socket.
    buffers.clear();
    delete server;
    server = nullptr;
    lock.reset();
}

QString TSingleInstance::LockFileName() const
{
    return dir + u'/' + QLatin1String(kBaseName) + QLatin1String(".lock");
}

QString TSingleInstance::ServerName() const
{
    return dir + u'/' + QLatin1String(kBaseName) + QLatin1String(".socket");
}

bool TSingleInstance::IsListening() const
{
    return server && server->isListening();
}

bool TSingleInstance::prepareDirectory()
{
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (dir.isEmpty())
            dir = QDir::tempPath() + QStringLiteral("/orvanehtml-%1").arg(geteuid());
    }
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    const QByteArray path = QFile::encodeName(dir);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        errorText = QStringLiteral("Cannot create the folder %1.").arg(dir);
        return false;
    }
    // Someone else's folder, or one that others may write to, could hold a
    // planted lock or socket.
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        errorText = QStringLiteral("The folder %1 is not a private folder of this user.").arg(dir);
        return false;
    }
    return true;
}

TSingleInstance::LockState TSingleInstance::takeLock()
{
    if (!lock) {
        lock = std::make_unique<QLockFile>(LockFileName());
        // Never take over a lock whose process still runs, however old it is.
        // A lock left by a process that has ended is still taken over.
        lock->setStaleLockTime(0);
    }
    if (lock->tryLock(0))
        return LockState::Taken;
    if (lock->error() == QLockFile::LockFailedError)
        return LockState::Held;
    errorText = QStringLiteral("Cannot create the lock file %1.").arg(LockFileName());
    lock.reset();
    return LockState::Error;
}

void TSingleInstance::listen()
{
    // Holding the lock, whatever socket file is there was left by a copy that ended.
    QLocalServer::removeServer(ServerName());
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(int(kMaxConnections));
    connect(server, &QLocalServer::newConnection, this, &TSingleInstance::onNewConnection);
    if (!server->listen(ServerName())) {
        errorText = QStringLiteral("Cannot listen on %1: %2").arg(ServerName(), server->errorString());
        delete server;
        server = nullptr;
    }
}

TSingleInstance::Outcome TSingleInstance::CheckSingleInstance(const QStringList &fileNames,
                                                              int retryMs, int answerMs)
{
    errorText.clear();
    if (lock && lock->isLocked())
        return Outcome::First;
    // Without a private folder there is nothing to lock; this copy goes on alone.
    if (!prepareDirectory())
        return Outcome::First;

    QStringList absolute;
    const QDir current = QDir::current();
    for (const QString &name : fileNames)
        if (!name.isEmpty())
            absolute << QDir::cleanPath(current.absoluteFilePath(name));
    const QByteArray message = EncodeHandOver(absolute);
    const bool tooLarge = message.size() - kHeaderSize > kMaxPayload;

    const QDeadlineTimer deadline(retryMs);
    for (;;) {
        switch (takeLock()) {
        case LockState::Taken:
            listen();
            return Outcome::First;
        case LockState::Error:
            return Outcome::First;
        case LockState::Held:
            break;
        }
        if (tooLarge) {
            errorText = runningCopyError(QStringLiteral("too many file names."));
            return Outcome::Failed;
        }
        bool retry = false;
        if (tryHandOver(message, answerMs, &retry))
            return Outcome::HandedOver;
        if (!retry || deadline.hasExpired()) {
            if (errorText.isEmpty())
                errorText = runningCopyError(QStringLiteral("the running copy did not answer in time."));
            return Outcome::Failed;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

bool TSingleInstance::tryHandOver(const QByteArray &message, int answerMs, bool *retry)
{
    *retry = false;
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(1000)) {
        // Not listening yet (still starting) or just gone: worth another try.
        *retry = true;
        return false;
    }
    if (!peerIsSameUser(socket)) {
        errorText = runningCopyError(QStringLiteral("its socket belongs to another user."));
        return false;
    }
    socket.write(message);
    const QDeadlineTimer answerDeadline(answerMs);
    while (socket.bytesToWrite() > 0 && socket.state() == QLocalSocket::ConnectedState) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, answerDeadline.remainingTime()))))
            break;
    }
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState &&
           !answerDeadline.hasExpired())
        socket.waitForReadyRead(int(qMax<qint64>(1, answerDeadline.remainingTime())));
    char answer = 0;
    if (socket.read(&answer, 1) == 1 && answer == kAck)
        return true;
    errorText = runningCopyError(answerDeadline.hasExpired()
                                     ? QStringLiteral("the running copy did not answer in time.")
                                     : QStringLiteral("it refused them."));
    return false;
}

QByteArray TSingleInstance::EncodeHandOver(const QStringList &absoluteNames)
{
    QByteArray payload;
    for (const QString &name : absoluteNames) {
        payload += name.toUtf8();
        payload += '\0';
    }
    QByteArray frame(kMagic, sizeof kMagic);
    char size[4];
    qToBigEndian(quint32(payload.size()), size);
    frame.append(size, 4);
    frame += payload;
    return frame;
}

TSingleInstance::Decoded TSingleInstance::DecodeHandOver(const QByteArray &received, QStringList *names)
{
    names->clear();
    const qsizetype magicSeen = qMin<qsizetype>(received.size(), sizeof kMagic);
    if (memcmp(received.constData(), kMagic, size_t(magicSeen)) != 0)
        return Decoded::Malformed;
    if (received.size() < kHeaderSize)
        return Decoded::Incomplete;
    const quint32 size = qFromBigEndian<quint32>(received.constData() + sizeof kMagic);
    if (size > kMaxPayload)
        return Decoded::Malformed;
    if (received.size() < kHeaderSize + qsizetype(size))
        return Decoded::Incomplete;
    if (received.size() > kHeaderSize + qsizetype(size))
        return Decoded::Malformed;
    const char *payload = received.constData() + kHeaderSize;
    if (size > 0 && payload[size - 1] != '\0')
        return Decoded::Malformed;
    if (!IsValidUtf8(payload, size))
        return Decoded::Malformed;
    QStringList result;
    qsizetype start = 0;
    while (start < qsizetype(size)) {
        const qsizetype end = qsizetype(strlen(payload + start)); // the payload ends in NUL
        const QString name = QString::fromUtf8(payload + start, end);
        if (name.isEmpty() || !QDir::isAbsolutePath(name))
            return Decoded::Malformed;
        result << name;
        start += end + 1;
    }
    *names = result;
    return Decoded::Complete;
}

void TSingleInstance::onNewConnection()
{
    while (server && server->hasPendingConnections()) {
        QLocalSocket *socket = server->nextPendingConnection();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (buffers.size() >= kMaxConnections || !peerIsSameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        buffers.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { buffers.remove(socket); });
        QTimer::singleShot(kReceiveTimeoutMs, socket, [this, socket] {
            if (buffers.contains(socket))
                dropConnection(socket);
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void TSingleInstance::onReadyRead(QLocalSocket *socket)
{
    auto it = buffers.find(socket);
    if (it == buffers.end())
        return;
    // Read no further than one whole frame can reach, so an endless sender is
    // cut off at the limit instead of filling memory.
    const qint64 room = kHeaderSize + kMaxPayload + 1 - it->size();
    it->append(socket->read(qMax<qint64>(room, 1)));
    QStringList names;
    switch (DecodeHandOver(*it, &names)) {
    case Decoded::Incomplete:
        return;
    case Decoded::Malformed:
        dropConnection(socket);
        return;
    case Decoded::Complete:
        break;
    }
    buffers.erase(it);
    // The answer goes out before the files are reported: handling them may
    // take long or even end this process.
    socket->write(&kAck, 1);
    socket->flush();
    socket->disconnectFromServer();
    deliver(names);
}

void TSingleInstance::dropConnection(QLocalSocket *socket)
{
    buffers.remove(socket);
    socket->abort();
    socket->deleteLater();
}

void TSingleInstance::deliver(const QStringList &names)
{
    if (!delivering) {
        pending << names;
        return;
    }
    emit HandedOver(names);
}

void TSingleInstance::StartDelivery()
{
    if (delivering)
        return;
    delivering = true;
    const QList<QStringList> early = std::exchange(pending, {});
    for (const QStringList &names : early)
        emit HandedOver(names);
}

} // namespace orv
