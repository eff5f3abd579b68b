// One HTTP GET over libcurl, driven from the event loop, with a cancel flag.
// Redirects are not followed, and the body read is capped.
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
};

class THttpGet : public QObject {
    Q_OBJECT
public:
    explicit THttpGet(QObject *parent = nullptr);
    ~THttpGet() override;

    // Bodies longer than this end the request as TooLarge.
    void SetMaxBytes(qint64 bytes) { FMaxBytes = bytes; }
    void SetUserAgent(const QString &agent) { FUserAgent = agent.toUtf8(); }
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
    void finish(int curlCode);

    void *FEasy = nullptr;
    TCurlMulti FDriver;
    qint64 FMaxBytes = 64 * 1024;
    int FTimeout = 30000;
    QByteArray FUserAgent = "OrvaneHTML";
    QByteArray FUrl;
    THttpResult FResult;
    bool FAbortRequested = false;
};

} // namespace orv
