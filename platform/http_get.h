// One HTTP GET (or HEAD) over libcurl, driven from the event loop, with a cancel
// flag. Redirects are not followed, and the body read is capped.
#pragma once

#include "platform/curl_multi.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace orv {

struct THttpResult {
    bool Done = false;     // an answer with a status line arrived in full
    long Status = 0;       // the HTTP status of the answer; 0 without one
    QByteArray Body;
    bool TooLarge = false; // the body passed the cap and was cut off there
    bool Aborted = false;  // Abort() ended the request
    QString Error;         // why there is no answer (connection, protocol)
    QString Reason;        // the reason phrase of the last status line; "" without one
    int CurlCode = 0;      // libcurl's code for the end of the request; 0 for an answer
};

// A proxy of the user's settings; an empty host means none of ours.
struct THttpProxy {
    QString Host;
    int Port = 80;
    QString UserName, Password;
};

// The reason phrase of a status line ("HTTP/1.1 404 Not Found" gives "Not Found");
// "" for a line that is no status line.
QString HttpReasonPhrase(const QByteArray &line);
// The request ended because the host or proxy name did not resolve.
bool IsResolveFailure(const THttpResult &result);
// The server answered, but not in HTTP (garbage, another protocol, a broken status line).
bool IsNotHttpAnswer(const THttpResult &result);
// The server's answer passed a limit (a header line too long for libcurl, or the body cap).
bool IsAnswerTooLarge(const THttpResult &result);
// The TLS handshake failed (a server that speaks plain HTTP on the port, no
// common protocol); neither a refused connection nor a certificate that failed
// its check.
bool IsTlsHandshakeFailure(const THttpResult &result);

class THttpGet : public QObject {
    Q_OBJECT
public:
    explicit THttpGet(QObject *parent = nullptr);
    ~THttpGet() override;

    // Bodies longer than this end the request as TooLarge.
    void SetMaxBytes(qint64 bytes) { FMaxBytes = bytes; }
    void SetUserAgent(const QString &agent) { FUserAgent = agent.toUtf8(); }
    void SetReferrer(const QString &referrer) { FReferrer = referrer.toUtf8(); }
    // HEAD asks for the status and headers only, over HTTP/1.1 so the status line keeps its reason.
    void SetHeadOnly(bool head) { FHeadOnly = head; }
    // A GET that ends once the final answer's headers are in: its status decides,
    // its body is never read. For servers that refuse HEAD.
    void SetStatusOnly(bool statusOnly) { FStatusOnly = statusOnly; }
    void SetProxy(const THttpProxy &proxy) { FProxy = proxy; }
    // Certificates of these authorities are trusted instead of the system's
    // store (a test's own); empty: the system's.
    void SetCaFile(const QString &file) { FCaFile = file.toUtf8(); }
    // The whole request, connection included, ends with an error after this many
    // milliseconds; the callers set their own, a server that never answers ends at this one.
    void SetTimeout(int milliseconds) { FTimeout = milliseconds; }
    // Only http and https addresses start; false when the request cannot start
    // (another runs, the address is refused): Finished is not emitted then.
    bool Start(const QString &url);
    bool Running() const { return FEasy != nullptr; }
    // Ends a running request; Finished follows with Aborted set.
    void Abort();

signals:
    void Finished(const orv::THttpResult &result);

private:
    static size_t receive(char *data, size_t size, size_t count, void *self);
    static size_t receiveHeader(char *data, size_t size, size_t count, void *self);
    // What this request asks for and how it goes there; beside the drive of the transfer.
    void applyRequestOptions(void *easy);
    void finish(int curlCode);

    void *FEasy = nullptr;
    TCurlMulti FDriver;
    qint64 FMaxBytes = 64 * 1024;
    int FTimeout = 30000;
    QByteArray FUserAgent = "OrvaneHTML";
    QByteArray FUrl;
    QByteArray FReferrer;
    QByteArray FCaFile;
    bool FHeadOnly = false;
    bool FStatusOnly = false;
    // The status of the last status line, and whether the final answer's headers ended.
    long FHeaderStatus = 0;
    bool FHeadersEnded = false;
    THttpProxy FProxy;
    QByteArray FProxyHost, FProxyUser, FProxyPassword;
    THttpResult FResult;
    bool FAbortRequested = false;
};

} // namespace orv
