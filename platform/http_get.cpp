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
    curl_easy_setopt(easy, CURLOPT_URL, FUrl.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, FUserAgent.constData());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(FTimeout));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &THttpGet::receive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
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
    FResult.Done = curlCode == CURLE_OK;
    if (!FResult.Done && !FResult.TooLarge && !FResult.Aborted)
        FResult.Error = QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode)));
    curl_easy_cleanup(easy);
    // One request per start: no connection stays open between them.
    FDriver.CloseConnections();
    FEasy = nullptr;
    const THttpResult result = FResult;
    emit Finished(result);
}

} // namespace orv
