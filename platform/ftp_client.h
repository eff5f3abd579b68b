// An FTP client for uploads, one control connection at a time, on libcurl's
// multi interface. Each operation ends with its own event, queued, after which
// Success tells how it went; a failure that breaks the connection, a failed
// listing or a local file that cannot be read raises OnFtpError first.
#pragma once

#include "platform/curl_multi.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace orv {

enum class TFtpTransferMode { Binary, Ascii };

// Text for an ASCII transfer: each line end (LF, CR LF, CR, LF CR; a pair is one
// end) becomes CR LF. held carries a CR or LF that may pair with the next
// chunk's first byte; last flushes it.
QByteArray AsciiLines(QByteArrayView bytes, char &held, bool last);

// What the client knows of a server certificate it does not trust.
struct TCertificateFacts {
    // Every fault that applies, in words ready to show.
    QStringList Reasons;
    // "sha256//" and the base64 SHA-256 of the certificate's public key.
    QString Fingerprint;
    // The key pinned for this session, when the server's key is another; empty otherwise.
    QString PinnedKey;
    QString Subject, Issuer;
    QDateTime NotBefore, NotAfter; // UTC
};

class TStarFtp : public QObject {
    Q_OBJECT
public:
    explicit TStarFtp(QObject *parent = nullptr);
    ~TStarFtp() override;

    QString FtpServer;
    int FtpPort = 21;
    QString UserName, UserPassword;
    QString LocalFile, RemoteFile;
    TFtpTransferMode TransferMode = TFtpTransferMode::Binary;
    // How long an active data connection may take to arrive, in milliseconds.
    int AcceptTimeout = 30000;
    // Certificates to trust instead of the system's; empty: the system's.
    QString CaFile;
    // "sha256//" and the base64 SHA-256 of the server's public key, accepted
    // for this server whatever its certificate says; empty: none.
    QString PinnedKey;
    // The user agreed to send the password and the files in the clear to this
    // server, should it refuse TLS. A pinned key still requires TLS.
    bool PlainAllowed = false;
    // The folder the last listing showed: the server's entry folder until a
    // change of folder succeeded, that folder afterwards.
    QString InitialDirectory;
    bool Success = false;
    // The names of the last listing.
    QStringList Listing;
    // The server's refusal (a 4xx or 5xx reply) that ended the last operation; empty when none.
    QString LastRefusal;

    // False while an operation runs, or (but Connect and Quit) without a connection.
    bool Connect();
    bool List();
    // Folders are absolute, with "/" separators.
    bool ChangeDir(const QString &folder);
    bool MakeDir(const QString &folder);
    // A name in the current folder, or an absolute path.
    bool Delete(const QString &file);
    // LocalFile to RemoteFile (absolute, or relative to the current folder) by TransferMode.
    bool Store();
    // QUIT, then OnFtpQuit; a running operation is dropped without its event. Without
    // a connection only the information "Disconnected".
    void Quit();
    // Drops the connection and every pending event; nothing is sent.
    void Reset();

    bool Connected() const { return FSession; }
    bool Busy() const { return FOperation != TOperation::None; }
    // Counts connections; queued events of an earlier one are never delivered.
    int Generation() const { return FGeneration; }

signals:
    void OnLoggedIn();
    void OnListingDone();
    void OnDirectoryChanged();
    void OnDirectoryCreated();
    void OnFileDeleted();
    void OnFileStored();
    void OnFtpQuit();
    void OnFtpError(int code, const QString &text);
    // 0 connected, 1 disconnected, 4 a reply, 5 a command sent (a password as
    // "PASS ****"), 7 bytes sent
    // so far, 9 "bytes milliseconds" of a finished upload, 10 a line for the
    // process log (how the connection goes, why a data connection failed).
    void OnFtpInfo(int code, const QString &text);
    // The server's certificate is not trusted (or not the pinned one): a slot
    // that sets PinnedKey to facts.Fingerprint, before it returns, has the login
    // go on with that key pinned; otherwise the connection ends (OnFtpQuit).
    void OnUntrustedCertificate(const TCertificateFacts &facts);
    // The server refused AUTH TLS and AUTH SSL; nothing else was sent. A slot
    // that sets PlainAllowed before it returns has the login go on unencrypted;
    // otherwise the connection ends (OnFtpQuit).
    void OnPlainConnection(const QString &server);

private:
    enum class TOperation { None, Connect, List, ChangeDir, MakeDir, Delete, Store, Quit };
    struct TCallbacks;
    friend struct TCallbacks;

    bool begin(TOperation operation, const QByteArray &urlPath);
    void finished(int curlCode);
    int errorCode(int curlCode, long reply) const;
    void post(std::function<void()> event);
    void info(int code, const QString &text);
    QByteArray folderUrlPath(const QString &folder) const;
    QString absolute(const QString &path) const;
    void endSession();
    void debugText(int type, const char *data, size_t size);
    size_t readUpload(char *buffer, size_t size);
    void typeSent(const QByteArray &command);
    void rewindUpload();
    void logLine(const QString &text);
    void dataConnectionCause(int curlCode);
    void peerChecked(const QByteArray &key, const QList<QByteArray> &chain);
    void lastWords(int socket);
    void untrusted(const TCertificateFacts &facts);
    void plainRefused();
    TCertificateFacts certificateFacts(bool keyChanged) const;
    void sslStarted(void *ssl);
    void sslDone(void *ssl);
    int controlSocket() const;
    static void throughSocket(void *ssl, int socket, const std::function<void()> &work);
    bool closeTlsData();
    size_t holdEnd();
    void releaseEnd();
    void dropHold();
    void progress(qint64 sent);

    TCurlMulti FDriver;
    void *FEasy = nullptr;
    TOperation FOperation = TOperation::None;
    bool FSession = false;     // from Connect to the quit event
    bool FAlive = false;       // logged in, and the connection not known to be broken
    int FGeneration = 0;
    QByteArray FBase;          // "ftp://host:port"
    QByteArray FUrl, FUser, FPassword, FQuote;
    QByteArray FBeginPath;     // the URL path the running operation began with
    bool FActive = false;      // the server refused passive mode on this connection
    bool FEncrypted = false;   // the control connection went over to TLS
    bool FPlain = false;       // this connection goes unencrypted, as the user agreed
    QString FAuthReply;        // the server's reply to the last AUTH
    QString FProtReply;        // and to PROT P
    QString FAwaitedReply;     // the command whose reply is awaited: "AUTH", "PROT" or empty
    void *FNewestSsl = nullptr; // the data connection whose TLS handshake began last in this operation
    bool FDataHandshakeDone = false; // and that handshake ended well
    QString FDataHandshakeFault; // why the first data handshake of this operation failed, in libcurl's words
    void *FControlSsl = nullptr; // the control connection's TLS session
    char FErrorText[256] = {}; // libcurl's CURLOPT_ERRORBUFFER
    QString FLastWords;        // the refusal a server sent as it broke off an upload
    bool FLastWordsTaken = false;
    QByteArray FHostName;      // the server's name, for the certificate check
    QByteArray FCaFile, FPinnedKey;
    void *FSharedStore = nullptr; // the system's trust store (an X509_STORE) this operation's connections share
    bool FAwaitingStore = false;  // Connect waits for the system's trust store to be read
    QString FPeerKey;          // the public-key fingerprint of the server's certificate
    QList<QByteArray> FPeerChain; // the server's certificates (DER), its own first
    void *FQuoteList = nullptr;
    QString FEntryPath;        // the server's folder after login
    QString FCurrent;          // the folder of the last successful change; empty: the entry folder
    QString FPending;          // the folder a change of folder goes to
    QByteArray FCurlDir;       // the URL folder libcurl is in; null when it does not know
    QByteArray FBody;
    QFile FFile;
    bool FReadFailed = false, FTextEnded = false;
    // The transfer type the server is in, and the one libcurl believes it in
    // (it knows nothing of the TYPE sent before a store); 0 when unknown.
    char FServerType = 0, FCurlType = 0;
    QByteArray FTypeQuote;     // the TYPE a store sends before its STOR
    bool FTypeQuoteSeen = false;
    char FHeldEnd = 0;         // a CR or LF that may pair with the next byte
    QByteArray FUploadBuffer;
    qsizetype FUploadAt = 0;
    qint64 FSent = 0, FReported = -1;
    qint64 FFileSize = 0;
    int FDataSocket = -1;      // the upload's data connection, from its accept
    std::vector<int> FOpenSockets; // the connections libcurl opened and has not closed
    // The end of an upload waits here for the server's reply (see holdEnd).
    std::unique_ptr<QSocketNotifier> FReplyWatch;
    bool FEndReleased = false;
    bool FUploadEnded = false; // the read callback has given the whole file
    QElapsedTimer FTransferClock, FProgressClock;
    QString FPartialLine[2];
    QString FRefusal;          // the last 4xx or 5xx reply of the running operation
    int FQuoteReply = 0;
    bool FAwaitingQuoteReply = false;
};

} // namespace orv
