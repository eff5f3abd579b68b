// One running copy of the program per user, and the hand-over of a later start's files to it.
//
// The first copy holds a lock file for its whole run and listens on a local
// socket beside it. A later copy makes its file names absolute, sends them to
// the first and ends; the first reports them through HandedOver.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace orv {

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        First,      // go on starting; this process keeps the lock
        HandedOver, // the running copy took the files: end with success
        Failed,     // a copy runs but could not be reached: ErrorString() says why
    };

    // Lock and socket live in `directory`; empty means the per-user runtime
    // folder (or a private folder under the temporary folder when there is none).
    explicit TSingleInstance(const QString &directory = QString(), QObject *parent = nullptr);
    ~TSingleInstance() override;

    // Takes the lock, or hands the file names to the copy that holds it. While
    // that copy is still starting (lock held, nobody listening yet) the
    // hand-over is retried until `retryMs` have passed; `answerMs` bounds the
    // wait for its confirmation, which comes once its event loop runs.
    Outcome CheckSingleInstance(const QStringList &fileNames, int retryMs = 5000,
                                int answerMs = 15000);

    // From now on hand-overs are reported at once; those that came before are
    // reported now, in the order they came.
    void StartDelivery();

    QString ErrorString() const { return errorText; }
    QString LockFileName() const;
    QString ServerName() const;
    bool IsListening() const;

    // The wire form: "OHI1", u32 big-endian payload size, payload of UTF-8
    // names each ended by NUL. The running copy answers kAck once it has taken
    // a whole, well-formed message; anything else closes the connection.
    static QByteArray EncodeHandOver(const QStringList &absoluteNames);
    enum class Decoded { Incomplete, Complete, Malformed };
    // Complete only for exactly one frame of absolute names in valid UTF-8.
    static Decoded DecodeHandOver(const QByteArray &received, QStringList *names);
    static constexpr qint64 kMaxPayload = 4 * 1024 * 1024;
    static constexpr char kAck = 0x06;

signals:
    // A later start asked this copy to come to the front and open these files
    // (absolute, in command-line order; possibly none).
    void HandedOver(const QStringList &fileNames);

private:
    enum class LockState { Taken, Held, Error };

    bool prepareDirectory();
    LockState takeLock();
    void listen();
    bool tryHandOver(const QByteArray &message, int answerMs, bool *retry);
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);
    void dropConnection(QLocalSocket *socket);
    void deliver(const QStringList &names);

    QString dir;
    QString errorText;
    std::unique_ptr<QLockFile> lock;
    QLocalServer *server = nullptr;
    QHash<QLocalSocket *, QByteArray> buffers;
    QList<QStringList> pending;
    bool delivering = false;
};

} // namespace orv
