// One HTTP GET over libcurl, driven from the event loop.
#include "platform/http_get.h"

#include <QUrl>

#include <curl/curl.h>

namespace orv {

THttpGet::THttpGet(QObject *parent) : QObject(parent) {}

THttpGet::~THttpGet()
{
    if (FEasy) {
        FDriver.Remove(FEasy);
        curl_easy_cleanup(static_cast<CURL *>(FEasy));
    }
}

bool THttpGet::Start(const QString &url)
{
    if (Running())
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    CURL *easy = curl_easy_init();
    if (!easy)
        return false;
    FUrl = parsed.toEncoded();
    FResult = THttpResult{};
    FAbortRequested = false;
    FHeaderStatus = 0;
    FHeadersEnded = false;
    curl_easy_setopt(easy, CURLOPT_URL, FUrl.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, FUserAgent.constData());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(FTimeout));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &THttpGet::receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    applyRequestOptions(easy);
    if (!FDriver.Add(easy, [this](int curlCode) { finish(curlCode); })) {
        curl_easy_cleanup(easy);
        return false;
    }
    FEasy = easy;
    return true;
}

size_t THttpGet::receive(char *data, size_t size, size_t count, void *self)
{
    auto *get = static_cast<THttpGet *>(self);
    const qint64 bytes = qint64(size * count);
    if (get->FAbortRequested)
        return 0;
    if (get->FStatusOnly) {
        get->FHeadersEnded = true;
        return 0;
    }
    if (get->FResult.Body.size() + bytes > get->FMaxBytes) {
        get->FResult.TooLarge = true;
        return 0;
    }
    get->FResult.Body.append(data, bytes);
    return size_t(bytes);
}

void THttpGet::Abort()
{
    if (!Running())
        return;
    FAbortRequested = true;
    finish(CURLE_ABORTED_BY_CALLBACK);
}

void THttpGet::finish(int curlCode)
{
    auto *easy = static_cast<CURL *>(FEasy);
    FDriver.Remove(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    FResult.Status = status;
    FResult.Aborted = FAbortRequested;
    // A status-only GET ends itself after the headers; that is its answer.
    FResult.Done = curlCode == CURLE_OK || (FHeadersEnded && curlCode == CURLE_WRITE_ERROR && !FAbortRequested);
    if (FResult.Done)
        curlCode = CURLE_OK;
    FResult.CurlCode = curlCode;
    if (!FResult.Done && !FResult.TooLarge && !FResult.Aborted)
        FResult.Error = QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode)));
    curl_easy_cleanup(easy);
    // One request per start: no connection stays open between them.
    FDriver.CloseConnections();
    FEasy = nullptr;
    const THttpResult result = FResult;
    emit Finished(result);
}

QString HttpReasonPhrase(const QByteArray &line)
{
    if (!line.startsWith("HTTP/"))
        return QString();
    // Version, blank, three digits, blank, then the phrase up to the line end.
    const qsizetype code = line.indexOf(' ');
    if (code < 0)
        return QString();
    qsizetype start = code + 1;
    while (start < line.size() && line[start] == ' ')
        ++start;
    const qsizetype phrase = line.indexOf(' ', start);
    if (phrase < 0)
        return QString();
    qsizetype from = phrase + 1;
    while (from < line.size() && line[from] == ' ')
        ++from;
    QByteArray text = line.mid(from);
    while (!text.isEmpty() && (text.endsWith('\n') || text.endsWith('\r') || text.endsWith(' ')))
        text.chop(1);
    // Control characters never reach a message line.
    for (char &c : text)
        if (uchar(c) < 0x20 || c == 0x7f)
            c = ' ';
    return QString::fromLatin1(text);
}

bool IsResolveFailure(const THttpResult &result)
{
    return result.CurlCode == CURLE_COULDNT_RESOLVE_HOST || result.CurlCode == CURLE_COULDNT_RESOLVE_PROXY;
}

bool IsNotHttpAnswer(const THttpResult &result)
{
    // Only http and https ever start, so an unsupported protocol is an answer
    // without a status line (libcurl takes it for HTTP/0.9 and refuses it).
    return result.CurlCode == CURLE_UNSUPPORTED_PROTOCOL || result.CurlCode == CURLE_WEIRD_SERVER_REPLY;
}

bool IsTlsHandshakeFailure(const THttpResult &result)
{
    return result.CurlCode == CURLE_SSL_CONNECT_ERROR;
}

bool IsAnswerTooLarge(const THttpResult &result)
{
    if (result.TooLarge || result.CurlCode == CURLE_FILESIZE_EXCEEDED)
        return true;
    // libcurl refuses a header past its limit as out of memory (a code of its own from 8.6 on).
#if LIBCURL_VERSION_NUM >= 0x080600
    if (result.CurlCode == CURLE_TOO_LARGE)
        return true;
#endif
    return result.CurlCode == CURLE_OUT_OF_MEMORY;
}

size_t THttpGet::receiveHeader(char *data, size_t size, size_t count, void *self)
{
    auto *get = static_cast<THttpGet *>(self);
    const QByteArray line(data, qsizetype(size * count));
    // A proxy's or an interim answer's status line comes first; the last one counts.
    if (line.startsWith("HTTP/")) {
        get->FResult.Reason = HttpReasonPhrase(line);
        const qsizetype blank = line.indexOf(' ');
        get->FHeaderStatus = blank < 0 ? 0 : line.mid(blank + 1, 3).toLong();
    } else if (get->FStatusOnly && (line == "\r\n" || line == "\n") && get->FHeaderStatus >= 200) {
        // The final answer's headers are in; an interim 1xx answer's are not the end.
        get->FHeadersEnded = true;
        return 0;
    }
    return size * count;
}

void THttpGet::applyRequestOptions(void *handle)
{
    auto *easy = static_cast<CURL *>(handle);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &THttpGet::receiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (!FReferrer.isEmpty())
        curl_easy_setopt(easy, CURLOPT_REFERER, FReferrer.constData());
    if (!FCaFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, FCaFile.constData());
    if (FHeadOnly)
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    if (FHeadOnly || FStatusOnly)
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // A proxy's answer to CONNECT is no answer of the server's.
    if (FStatusOnly)
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (!FProxy.Host.isEmpty()) {
        FProxyHost = FProxy.Host.toUtf8();
        FProxyUser = FProxy.UserName.toUtf8();
        FProxyPassword = FProxy.Password.toUtf8();
        curl_easy_setopt(easy, CURLOPT_PROXY, FProxyHost.constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, long(FProxy.Port));
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        if (!FProxyUser.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, FProxyUser.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, FProxyPassword.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
    }
}

} // namespace orv
