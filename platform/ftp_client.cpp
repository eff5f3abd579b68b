#include "platform/ftp_client.h"

#include "platform/ftp_listing.h"
#include "platform/translation.h"
#include "platform/whole_file.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QUrl>

#include <QCryptographicHash>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

namespace orv {

namespace {

constexpr long kConnectTimeout = 30000;
// The bytes-sent information comes at most this often.
constexpr qint64 kProgressInterval = 200;

bool holdsLineBreak(const QString &path)
{
    return path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')) || path.contains(QChar(0));
}

QByteArray encodedSegments(const QString &path)
{
    QByteArrayList parts;
    for (const QString &part : path.split(QLatin1Char('/')))
        parts << QUrl::toPercentEncoding(part);
    return parts.join('/');
}

// Failures of the operation itself; the connection goes on.
bool refusedOnly(int curlCode)
{
    switch (curlCode) {
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray AsciiLines(QByteArrayView bytes, char &held, bool last)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8 + 2);
    for (const char c : bytes) {
        if (held) {
            const bool pair = (held == '\r' && c == '\n') || (held == '\n' && c == '\r');
            out += "\r\n";
            held = 0;
            if (pair)
                continue;
        }
        if (c == '\r' || c == '\n')
            held = c;
        else
            out += c;
    }
    if (last && held) {
        out += "\r\n";
        held = 0;
    }
    return out;
}

namespace {

int exIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

QString untrustedReason(int error)
{
    switch (error) {
    // The server's own certificate signed itself; one in the chain above it
    // is an authority's that the trust store lacks.
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return Translate(QStringLiteral("The server's certificate is self-signed."));
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return Translate(QStringLiteral("The server's certificate has expired."));
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return Translate(QStringLiteral("The server's certificate is not valid yet."));
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return Translate(QStringLiteral("The server's certificate was issued for another name."));
    // A chain that ends in no trusted authority: each of these is that one cause.
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
        return Translate(QStringLiteral("The server's certificate was not issued by an authority this system trusts."));
    default:
        return Translate(QStringLiteral("The server's certificate cannot be verified: %1."))
            .arg(QString::fromUtf8(X509_verify_cert_error_string(error)));
    }
}

QString nameLine(X509_NAME *name)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio)
        return {};
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const QString text = QString::fromUtf8(data, qsizetype(size));
    BIO_free(bio);
    return text;
}

QDateTime asnTime(const ASN1_TIME *time)
{
    tm parts{};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return {};
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

X509 *fromDer(const QByteArray &der)
{
    const auto *at = reinterpret_cast<const unsigned char *>(der.constData());
    return d2i_X509(nullptr, &at, long(der.size()));
}

// Every fault of the chain, not only the first one the handshake stopped at.
int collectFault(int ok, X509_STORE_CTX *store)
{
    if (!ok) {
        auto *faults = static_cast<QList<int> *>(X509_STORE_CTX_get_app_data(store));
        const int error = X509_STORE_CTX_get_error(store);
        if (faults && !faults->contains(error))
            faults->append(error);
    }
    return 1;
}

bool finalReply(const QString &line)
{
    return line.size() >= 4 && line[0].isDigit() && line[3] == QLatin1Char(' ');
}

bool tlsFailure(int curlCode)
{
    switch (curlCode) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

// The system's trust store as libcurl reads it for every connection it
// verifies (its CA bundle and folder), read once for the program on a worker
// thread: parsing the bundle takes tens of milliseconds, too long for the event
// loop, every connection. Every connection then shares the one store.
class TSystemTrustStore {
public:
    // Made on the event loop's thread, where its events are delivered.
    static TSystemTrustStore &Instance()
    {
        static TSystemTrustStore store;
        return store;
    }
    ~TSystemTrustStore()
    {
        if (FWorker.joinable())
            FWorker.join();
        X509_STORE_free(FStore.load());
    }
    // Starts the reading, once.
    void Prepare()
    {
        if (FStarted)
            return;
        FStarted = true;
        FWorker = std::thread([this] {
            FStore = readStore();
            FBuilt = true;
            QMetaObject::invokeMethod(&FRelay, [this] { built(); }, Qt::QueuedConnection);
        });
    }
    bool Built() const { return FBuilt; }
    // Null until built, and when no store could be made (libcurl then reads its own).
    X509_STORE *Store() const { return FBuilt ? FStore.load() : nullptr; }
    // done runs from the event loop once the store is built, unless receiver is gone by then.
    void WhenBuilt(QObject *receiver, std::function<void()> done)
    {
        Prepare();
        FWaiting.emplace_back(receiver, std::move(done));
        if (FBuilt)
            QMetaObject::invokeMethod(&FRelay, [this] { built(); }, Qt::QueuedConnection);
    }

private:
    static X509_STORE *readStore()
    {
        X509_STORE *store = X509_STORE_new();
        CURL *probe = curl_easy_init();
        if (!store || !probe) {
            curl_easy_cleanup(probe);
            X509_STORE_free(store);
            return nullptr;
        }
        // Where libcurl looks when it is told nothing else.
        char *file = nullptr, *folder = nullptr;
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &file);
        curl_easy_getinfo(probe, CURLINFO_CAPATH, &folder);
        if (file && *file)
            X509_STORE_load_file(store, file);
        if (folder && *folder)
            X509_STORE_load_path(store, folder);
        if ((!file || !*file) && (!folder || !*folder))
            X509_STORE_set_default_paths(store);
        curl_easy_cleanup(probe);
        // As libcurl sets up a store of its own: trusted issuers first, and
        // a trusted intermediate certificate ends a chain.
        X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        ERR_clear_error();
        return store;
    }
    void built()
    {
        auto waiting = std::move(FWaiting);
        FWaiting.clear();
        for (auto &[receiver, done] : waiting)
            if (receiver)
                done();
    }

    QObject FRelay;
    std::thread FWorker;
    bool FStarted = false;
    std::atomic<bool> FBuilt{false};
    std::atomic<X509_STORE *> FStore{nullptr};
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> FWaiting;
};

} // namespace

struct TStarFtp::TCallbacks {
    // Every certificate check of ours: the fault and the key are noted, the
    // outcome stays OpenSSL's (and libcurl's, which pins).
    static int verify(int ok, X509_STORE_CTX *store)
    {
        auto *ssl = static_cast<SSL *>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto *ftp = ssl ? static_cast<TStarFtp *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), exIndex())) : nullptr;
        X509 *leaf = X509_STORE_CTX_get0_cert(store);
        if (!ftp || !leaf)
            return ok;
        unsigned char *der = nullptr;
        const int size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(leaf), &der);
        QByteArray key;
        if (size > 0)
            key = QByteArray(reinterpret_cast<const char *>(der), size);
        OPENSSL_free(der);
        QList<QByteArray> chain;
        if (STACK_OF(X509) *sent = X509_STORE_CTX_get0_untrusted(store)) {
            for (int i = 0; i < sk_X509_num(sent); ++i) {
                unsigned char *bytes = nullptr;
                const int length = i2d_X509(sk_X509_value(sent, i), &bytes);
                if (length > 0)
                    chain << QByteArray(reinterpret_cast<const char *>(bytes), length);
                OPENSSL_free(bytes);
            }
        }
        ftp->peerChecked(key, chain);
        return ok;
    }
    static void sslInfo(const SSL *ssl, int where, int)
    {
        if (!(where & (SSL_CB_HANDSHAKE_START | SSL_CB_HANDSHAKE_DONE)))
            return;
        auto *ftp = static_cast<TStarFtp *>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), exIndex()));
        if (!ftp)
            return;
        if (where & SSL_CB_HANDSHAKE_START)
            ftp->sslStarted(const_cast<SSL *>(ssl));
        else
            ftp->sslDone(const_cast<SSL *>(ssl));
    }
    static CURLcode sslContext(CURL *, void *context, void *self)
    {
        auto *ctx = static_cast<SSL_CTX *>(context);
        auto *ftp = static_cast<TStarFtp *>(self);
        SSL_CTX_set_ex_data(ctx, exIndex(), ftp);
        // libcurl checks the name after the handshake; OpenSSL does it here
        // too, so that the fault can be named.
        X509_VERIFY_PARAM *param = SSL_CTX_get0_param(ctx);
        if (X509_VERIFY_PARAM_set1_ip_asc(param, ftp->FHostName.constData()) != 1)
            X509_VERIFY_PARAM_set1_host(param, ftp->FHostName.constData(), size_t(ftp->FHostName.size()));
        if (ftp->FSharedStore)
            SSL_CTX_set1_cert_store(ctx, static_cast<X509_STORE *>(ftp->FSharedStore));
        SSL_CTX_set_verify(ctx, SSL_CTX_get_verify_mode(ctx), &verify);
        SSL_CTX_set_info_callback(ctx, &sslInfo);
        return CURLE_OK;
    }
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        static_cast<TStarFtp *>(self)->debugText(type, data, size);
        return 0;
    }
    static size_t write(char *data, size_t size, size_t count, void *self)
    {
        auto *ftp = static_cast<TStarFtp *>(self);
        // A listing larger than this is no answer to upload against.
        if (ftp->FBody.size() + qint64(size * count) > 64 * 1024 * 1024)
            return 0;
        ftp->FBody.append(data, qsizetype(size * count));
        return size * count;
    }
    static size_t read(char *buffer, size_t size, size_t count, void *self)
    {
        return static_cast<TStarFtp *>(self)->readUpload(buffer, size * count);
    }
    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
    {
        static_cast<TStarFtp *>(self)->progress(qint64(sent));
        return 0;
    }
    static int socketOptions(void *self, curl_socket_t socket, curlsocktype purpose)
    {
        auto *ftp = static_cast<TStarFtp *>(self);
        // Active mode: the data connection is the one the server opened to us;
        // passive mode: the last one an upload opened.
        ftp->FDriver.WatchQuietly(int(socket));
        if (purpose == CURLSOCKTYPE_ACCEPT) {
            ftp->FDataSocket = int(socket);
        } else if (purpose == CURLSOCKTYPE_IPCXN) {
            ftp->FOpenSockets.push_back(int(socket));
            if (ftp->FOperation == TOperation::Store)
                ftp->FDataSocket = int(socket);
        }
        return CURL_SOCKOPT_OK;
    }
    static int closeSocket(void *self, curl_socket_t socket)
    {
        static_cast<TStarFtp *>(self)->lastWords(int(socket));
        static_cast<TStarFtp *>(self)->FDriver.ForgetQuietly(int(socket));
        auto &open = static_cast<TStarFtp *>(self)->FOpenSockets;
        open.erase(std::remove(open.begin(), open.end(), int(socket)), open.end());
        return ::close(socket);
    }
};

TStarFtp::TStarFtp(QObject *parent) : QObject(parent)
{
    // Read by the time the user publishes.
    TSystemTrustStore::Instance().Prepare();
}

TStarFtp::~TStarFtp()
{
    FLastWordsTaken = true;
    FReplyWatch.reset();
    if (FEasy) {
        FDriver.Remove(FEasy);
        curl_easy_cleanup(static_cast<CURL *>(FEasy));
    }
    // Now, while the close callback still has this object to call.
    FDriver.CloseConnections();
    curl_slist_free_all(static_cast<curl_slist *>(FQuoteList));
}

void TStarFtp::post(std::function<void()> event)
{
    const int generation = FGeneration;
    QMetaObject::invokeMethod(
        this,
        [this, generation, event = std::move(event)] {
            if (generation == FGeneration)
                event();
        },
        Qt::QueuedConnection);
}

void TStarFtp::info(int code, const QString &text)
{
    post([this, code, text] { emit OnFtpInfo(code, text); });
}

QByteArray TStarFtp::folderUrlPath(const QString &folder) const
{
    if (folder.isEmpty())
        return "/";
    // "%2F" makes the path absolute; the one CWD goes to the whole folder. The
    // root is "//", so that its URL folder ends with "/" as every other one does.
    QString inner = folder.mid(1);
    if (inner.endsWith(QLatin1Char('/')))
        inner.chop(1);
    return "/%2F" + (inner.isEmpty() ? QByteArray() : encodedSegments(inner)) + '/';
}

QString TStarFtp::absolute(const QString &path) const
{
    if (path.startsWith(QLatin1Char('/')))
        return path;
    QString folder = FCurrent.isEmpty() ? FEntryPath : FCurrent;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + path;
}

bool TStarFtp::Connect()
{
    if (Busy() || FSession)
        return false;
    ++FGeneration;
    FSession = true;
    FAlive = false;
    FCurrent.clear();
    FCurlDir = QByteArray();
    FEntryPath.clear();
    FServerType = FCurlType = 0;
    FActive = false;
    FPlain = false;
    InitialDirectory.clear();
    Listing.clear();
    FDriver.CloseConnections();
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(FtpServer, QUrl::StrictMode);
    url.setPort(FtpPort);
    const int failure = FtpServer.trimmed().isEmpty() ? 19 : (!url.isValid() || url.host().isEmpty()) ? 3 : 0;
    if (failure) {
        post([this, failure] { emit OnFtpError(failure, FtpServer); });
        endSession();
        return true;
    }
    FBase = url.toEncoded(QUrl::RemovePath);
    if (FBase.endsWith('/'))
        FBase.chop(1);
    FUser = UserName.toUtf8();
    FPassword = UserPassword.toUtf8();
    FHostName = url.host(QUrl::FullyEncoded).toUtf8();
    if (FHostName.startsWith('[') && FHostName.endsWith(']'))
        FHostName = FHostName.mid(1, FHostName.size() - 2);
    TSystemTrustStore &store = TSystemTrustStore::Instance();
    if (CaFile.isEmpty() && PinnedKey.isEmpty() && !store.Built()) {
        // The connection starts once the system's store is read; till then it is the running operation.
        FOperation = TOperation::Connect;
        FAwaitingStore = true;
        const int generation = FGeneration;
        store.WhenBuilt(this, [this, generation] {
            if (generation != FGeneration || !FAwaitingStore)
                return;
            FAwaitingStore = false;
            FOperation = TOperation::None;
            if (!begin(TOperation::Connect, "/"))
                endSession();
        });
        return true;
    }
    return begin(TOperation::Connect, "/");
}

bool TStarFtp::List()
{
    if (Busy() || !FSession)
        return false;
    FBody.clear();
    return begin(TOperation::List, folderUrlPath(FCurrent));
}

bool TStarFtp::ChangeDir(const QString &folder)
{
    if (Busy() || !FSession)
        return false;
    FPending = folder.startsWith(QLatin1Char('/')) ? folder : absolute(folder);
    if (!FPending.endsWith(QLatin1Char('/')))
        FPending += QLatin1Char('/');
    if (holdsLineBreak(FPending)) {
        post([this] { Success = false; emit OnDirectoryChanged(); });
        return true;
    }
    return begin(TOperation::ChangeDir, folderUrlPath(FPending));
}

bool TStarFtp::MakeDir(const QString &folder)
{
    if (Busy() || !FSession)
        return false;
    QString path = absolute(folder);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (holdsLineBreak(path)) {
        post([this] { Success = false; emit OnDirectoryCreated(); });
        return true;
    }
    FQuote = "MKD " + path.toUtf8();
    return begin(TOperation::MakeDir, folderUrlPath(FCurrent));
}

bool TStarFtp::Delete(const QString &file)
{
    if (Busy() || !FSession)
        return false;
    const QString path = absolute(file);
    if (holdsLineBreak(path)) {
        post([this] { Success = false; emit OnFileDeleted(); });
        return true;
    }
    FQuote = "DELE " + path.toUtf8();
    return begin(TOperation::Delete, folderUrlPath(FCurrent));
}

bool TStarFtp::Store()
{
    if (Busy() || !FSession)
        return false;
    if (holdsLineBreak(RemoteFile) || RemoteFile.isEmpty() || RemoteFile.endsWith(QLatin1Char('/'))) {
        post([this] { Success = false; emit OnFileStored(); });
        return true;
    }
    // Any size streams; a pipe or a device is refused before it could stall the upload.
    if (const QString problem = OpenRegularFile(LocalFile, std::numeric_limits<qint64>::max(), FFile);
        !problem.isEmpty()) {
        const QString text = LocalFile + QStringLiteral(". ") + problem;
        post([this, text] { emit OnFtpError(21, text); });
        post([this] { Success = false; emit OnFileStored(); });
        return true;
    }
    FFileSize = FFile.size();
    rewindUpload();
    QByteArray path;
    const qsizetype slash = RemoteFile.lastIndexOf(QLatin1Char('/'));
    if (RemoteFile.startsWith(QLatin1Char('/')))
        path = folderUrlPath(RemoteFile.left(slash + 1)) + QUrl::toPercentEncoding(RemoteFile.mid(slash + 1));
    else
        path = folderUrlPath(FCurrent) + encodedSegments(RemoteFile);
    return begin(TOperation::Store, path);
}

void TStarFtp::rewindUpload()
{
    FFile.seek(0);
    FReadFailed = false;
    FHeldEnd = 0;
    FTextEnded = false;
    FUploadBuffer.clear();
    FUploadAt = 0;
    FSent = 0;
    FReported = -1;
}

void TStarFtp::Quit()
{
    if (!FSession) {
        info(1, QStringLiteral("Disconnected"));
        return;
    }
    if (Busy()) {
        // A running operation ends here, its connection closed without QUIT.
        FLastWordsTaken = true;
        FAwaitingStore = false;
        dropHold();
        FDriver.Remove(FEasy);
        FOperation = TOperation::None;
        FFile.close();
        FAlive = false;
    }
    if (!FAlive) {
        endSession();
        return;
    }
    FQuote = "QUIT";
    if (!begin(TOperation::Quit, folderUrlPath(FCurrent)))
        endSession();
}

void TStarFtp::Reset()
{
    dropHold();
    FLastWordsTaken = true;
    FAwaitingStore = false;
    if (Busy())
        FDriver.Remove(FEasy);
    FOperation = TOperation::None;
    FFile.close();
    ++FGeneration;
    FSession = false;
    FAlive = false;
    FDriver.CloseConnections();
}

void TStarFtp::endSession()
{
    FSession = false;
    FAlive = false;
    FFile.close();
    FDriver.CloseConnections();
    info(1, QStringLiteral("Disconnected"));
    post([this] { emit OnFtpQuit(); });
}

bool TStarFtp::begin(TOperation operation, const QByteArray &urlPath)
{
    if (!FEasy)
        FEasy = curl_easy_init();
    auto *easy = static_cast<CURL *>(FEasy);
    if (!easy)
        return false;
    dropHold();
    curl_easy_reset(easy);
    FBeginPath = urlPath;
    const bool quote = operation == TOperation::MakeDir || operation == TOperation::Delete || operation == TOperation::Quit;
    // Where libcurl is, no CWD comes after the command.
    FUrl = FBase + (quote && !FCurlDir.isNull() ? FCurlDir : urlPath);
    curl_easy_setopt(easy, CURLOPT_URL, FUrl.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, FUser.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, FPassword.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeout);
    // Passive first, EPSV then PASV (libcurl keeps to PASV on that connection
    // once EPSV is refused); active only where the server refused both, on the
    // control connection's own address, by PORT.
    // (libcurl takes EPRT or not from the options a connection was made with.)
    curl_easy_setopt(easy, CURLOPT_FTP_USE_EPRT, 0L);
    if (FActive) {
        curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, long(AcceptTimeout));
    } else {
        curl_easy_setopt(easy, CURLOPT_FTP_USE_EPSV, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // TLS (AUTH TLS, then PBSZ 0 and PROT P) is required: a refusal ends the
    // connection before USER, and only the user's consent (plainRefused) opens
    // a plain one. A certificate that does not verify ends the connection
    // before USER too: untrusted() asks.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(FPlain ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    // Servers that require each data connection to resume the control
    // connection's TLS session (vsftpd's default) refuse libcurl's data
    // connections under TLS 1.3, whose tickets come too late to be resumed.
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_DEFAULT) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &TCallbacks::sslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    if (operation == TOperation::Connect) {
        FCaFile = CaFile.toUtf8();
        FPinnedKey = PinnedKey.toLatin1();
        FPeerKey.clear();
        FPeerChain.clear();
        FEncrypted = false;
        FAuthReply.clear();
        FProtReply.clear();
    }
    FAwaitedReply.clear();
    FRefusal.clear();
    FNewestSsl = nullptr;
    FDataHandshakeDone = false;
    FDataHandshakeFault.clear();
    FSharedStore = nullptr;
    if (!FCaFile.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, FCaFile.constData());
    } else if (FPinnedKey.isEmpty()) {
        // The system's store, read once: libcurl reads nothing, the context gets it (sslContext).
        if (X509_STORE *shared = TSystemTrustStore::Instance().Store()) {
            FSharedStore = shared;
            curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        }
    }
    if (!FPinnedKey.isEmpty()) {
        // The user accepted this key for this server: it alone decides.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(easy, CURLOPT_PINNEDPUBLICKEY, FPinnedKey.constData());
    }
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    FErrorText[0] = 0;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, FErrorText);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &TCallbacks::debug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    // The sockets of our own connections, so that the end of an upload can
    // watch the control connection (holdEnd).
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &TCallbacks::socketOptions);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &TCallbacks::closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_slist_free_all(static_cast<curl_slist *>(FQuoteList));
    FQuoteList = nullptr;
    switch (operation) {
    case TOperation::List:
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TCallbacks::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        break;
    case TOperation::MakeDir:
    case TOperation::Delete:
    case TOperation::Quit:
        // libcurl would close the connection on a refused command: "*" has it go
        // on, and the reply seen in the trace tells the result.
        FQuoteList = curl_slist_append(nullptr, ("*" + FQuote).constData());
        FQuoteReply = 0;
        FAwaitingQuoteReply = false;
        curl_easy_setopt(easy, CURLOPT_QUOTE, static_cast<curl_slist *>(FQuoteList));
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        break;
    case TOperation::Store:
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        // Fewer, larger writes: each one is a turn of the event loop.
        curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &TCallbacks::read);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TCallbacks::progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        FDataSocket = -1;
        FEndReleased = false;
        FUploadEnded = false;
        FLastWords.clear();
        FLastWordsTaken = false;
        // No upload size for libcurl: it would end the upload without asking
        // the read callback again, and that is where the end waits (holdEnd).
        // Text is converted here: libcurl's own conversion adds a CR to every LF,
        // also to one that has its CR already. So libcurl sends TYPE I and
        // believes it in force; the type the server is in is set here.
        FTypeQuote.clear();
        FTypeQuoteSeen = false;
        if (TransferMode == TFtpTransferMode::Ascii)
            FTypeQuote = "TYPE A";
        else if (FServerType == 'A' && FCurlType != 'A')
            FTypeQuote = "TYPE I";
        if (!FTypeQuote.isEmpty()) {
            FQuoteList = curl_slist_append(nullptr, FTypeQuote.constData());
            curl_easy_setopt(easy, CURLOPT_PREQUOTE, static_cast<curl_slist *>(FQuoteList));
        }
        FTransferClock.start();
        FProgressClock.start();
        break;
    default:
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        break;
    }
    FPartialLine[0].clear();
    FPartialLine[1].clear();
    if (!quote)
        FQuote.clear();
    FOperation = operation;
    if (!FDriver.Add(easy, [this](int code) { finished(code); })) {
        FOperation = TOperation::None;
        return false;
    }
    return true;
}

int TStarFtp::errorCode(int curlCode, long reply) const
{
    if (reply == 421)
        return 26;
    switch (curlCode) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return 3;
    case CURLE_COULDNT_CONNECT:
        return 12;
    case CURLE_OPERATION_TIMEDOUT:
        return FOperation == TOperation::Connect || !FAlive ? 8 : 28;
    case CURLE_LOGIN_DENIED:
        return 27;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return 6;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
        return 13;
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_WRITE_ERROR:
        return 28;
    default:
        return 4;
    }
}

void TStarFtp::finished(int curlCode)
{
    auto *easy = static_cast<CURL *>(FEasy);
    dropHold();
    long reply = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply);
    const TOperation operation = FOperation;
    // Both passive commands refused: the same operation again, actively, and
    // so on for the rest of the connection. libcurl keeps the connection.
    const bool passiveRefused = curlCode == CURLE_FTP_WEIRD_PASV_REPLY && !FActive && reply >= 400 &&
                                (operation == TOperation::List || operation == TOperation::Store);
    // libcurl 7.88 makes no TLS on a data connection the server opened to it:
    // the file would go in the clear. Such a server gets nothing.
    if (passiveRefused && FEncrypted && !FPlain) {
        logLine(Translate(QStringLiteral("The server refused passive mode (EPSV and PASV); active mode (PORT) cannot "
                                         "encrypt the data connection, so nothing is sent on it.")));
        if (operation == TOperation::Store)
            FFile.close();
        FOperation = TOperation::None;
        FCurlDir = QByteArray();
        post([this] { emit OnFtpError(35, QString()); });
        if (operation == TOperation::List)
            post([this] { Success = false; Listing.clear(); emit OnListingDone(); });
        else
            post([this] { Success = false; emit OnFileStored(); });
        return;
    }
    if (passiveRefused) {
        FActive = true;
        FCurlDir = QByteArray();
        logLine(Translate(QStringLiteral("The server refused passive mode (EPSV and PASV); active mode (PORT) is used on this connection.")));
        if (operation == TOperation::List)
            FBody.clear();
        else
            rewindUpload();
        if (begin(operation, FBeginPath))
            return;
        FOperation = operation;
    }
    if (operation == TOperation::Connect && !FPeerKey.isEmpty() &&
        (curlCode == CURLE_PEER_FAILED_VERIFICATION || curlCode == CURLE_SSL_PINNEDPUBKEYNOTMATCH)) {
        FOperation = TOperation::None;
        const TCertificateFacts facts = certificateFacts(curlCode == CURLE_SSL_PINNEDPUBKEYNOTMATCH);
        post([this, facts] { untrusted(facts); });
        return;
    }
    if (operation == TOperation::Connect && curlCode == CURLE_USE_SSL_FAILED) {
        FOperation = TOperation::None;
        if (!FEncrypted && FPinnedKey.isEmpty()) {
            // AUTH TLS and AUTH SSL refused, and nothing else sent yet.
            if (PlainAllowed) {
                FPlain = true;
                if (begin(TOperation::Connect, "/"))
                    return;
            } else {
                post([this] { plainRefused(); });
                return;
            }
        }
        // A session that pinned a key requires TLS; so does one whose server
        // took AUTH and then refused to protect the data connections.
        const int error = FEncrypted ? 32 : 31;
        const QString text = FEncrypted ? FProtReply : FAuthReply;
        post([this, error, text] { emit OnFtpError(error, text); });
        endSession();
        return;
    }
    if (operation == TOperation::Store && curlCode == CURLE_OK && TransferMode == TFtpTransferMode::Binary) {
        // The file shrank while it went: the server holds less than it.
        curl_off_t sent = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        if (qint64(sent) != FFileSize)
            curlCode = CURLE_PARTIAL_FILE;
    }
    const bool transferred = curlCode == CURLE_OK;
    bool ok = transferred && !FReadFailed;
    if (ok && (operation == TOperation::MakeDir || operation == TOperation::Delete) &&
        (FQuoteReply < 200 || FQuoteReply >= 400)) {
        ok = false;
        curlCode = CURLE_QUOTE_ERROR;
    }
    int error = 0;
    // The server closes the connection after QUIT; whatever libcurl tried then is no error.
    if (!ok && operation != TOperation::Quit) {
        if (FReadFailed)
            error = 23;
        else if (operation == TOperation::List || operation == TOperation::Connect || !refusedOnly(curlCode))
            error = errorCode(curlCode, reply);
        // libcurl has closed a connection that broke; a refused listing leaves it.
        if (error && !refusedOnly(curlCode))
            FAlive = false;
    }
    FOperation = TOperation::None;
    const QString refusal = ok ? QString() : FRefusal;
    post([this, refusal] { LastRefusal = refusal; });
    // libcurl forgets its folder after a failed transfer, and CWDs again.
    if (transferred) {
        FCurlDir = FUrl.mid(FBase.size());
        FCurlDir.truncate(FCurlDir.lastIndexOf('/') + 1);
    } else {
        FCurlDir = QByteArray();
    }
    // A data connection whose handshake began and never ended: libcurl may have
    // gone on to PASV and failed at its reply (the server's reply to TYPE).
    const bool dataHandshakeFailed = FNewestSsl && !FDataHandshakeDone;
    const bool dataTls = error && FEncrypted && !FPlain && (tlsFailure(curlCode) || dataHandshakeFailed) &&
                         (operation == TOperation::List || operation == TOperation::Store);
    // libcurl keeps a connection whose replies it no longer pairs with its
    // commands (PASV sent while TYPE's reply was due): it goes, before the next
    // operation, which then logs in anew.
    if (error && (dataHandshakeFailed || curlCode == CURLE_FTP_WEIRD_PASV_REPLY || curlCode == CURLE_FTP_WEIRD_227_FORMAT))
        post([this] {
            if (!Busy())
                FDriver.CloseConnections();
        });
    const QString dataFault = !FDataHandshakeFault.isEmpty() ? FDataHandshakeFault
                              : QString::fromUtf8(FErrorText[0] ? FErrorText : curl_easy_strerror(CURLcode(curlCode)));
    if (dataTls)
        logLine(Translate(QStringLiteral("The TLS handshake on the data connection failed (%1).")).arg(dataFault));
    else if (error && (operation == TOperation::List || operation == TOperation::Store))
        dataConnectionCause(curlCode);
    if (error == 6 && (curlCode == CURLE_RECV_ERROR || curlCode == CURLE_WEIRD_SERVER_REPLY) &&
        QByteArray(FErrorText).toLower().contains("too large"))
        error = 30; // libcurl gave up on a reply without end
    else if (error && operation == TOperation::Store && !FLastWords.isEmpty())
        error = 29; // the server said why it broke off the upload
    else if (error && operation == TOperation::Store && !FRefusal.isEmpty() &&
             !FRefusal.startsWith(QLatin1String("421")))
        error = 29;
    else if (dataTls)
        error = 34;
    else if (error && FEncrypted && tlsFailure(curlCode) && curlCode != CURLE_PEER_FAILED_VERIFICATION)
        error = operation == TOperation::Connect ? 33 : 34;
    // Over TLS the port is the server's: an odd reply is no sign of a wrong one.
    else if (error == 13 && FEncrypted && !FPlain)
        error = 4;
    if (error) {
        const QString text = error == 23   ? LocalFile
                             : error == 29 ? (FLastWords.isEmpty() ? FRefusal : FLastWords)
                             : dataTls     ? dataFault
                             : error == 33 || error == 34
                                 ? QString::fromUtf8(FErrorText[0] ? FErrorText : curl_easy_strerror(CURLcode(curlCode)))
                                 : QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode)));
        post([this, error, text] { emit OnFtpError(error, text); });
    }
    switch (operation) {
    case TOperation::Connect:
        if (!ok) {
            endSession();
            break;
        }
        FAlive = true;
        logLine(FPlain ? Translate(QStringLiteral("The server does not offer TLS: the connection is not encrypted, "
                                                  "the password included."))
                       : Translate(QStringLiteral("The connection is encrypted (TLS).")));
        if (const char *entry = nullptr; curl_easy_getinfo(easy, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
            FEntryPath = QString::fromUtf8(entry);
        info(0, FtpServer);
        post([this] { Success = true; emit OnLoggedIn(); });
        break;
    case TOperation::List: {
        const QStringList names = ok ? ParseFtpListing(FBody) : QStringList();
        const QString folder = FCurrent.isEmpty() ? FEntryPath : FCurrent;
        FBody.clear();
        post([this, ok, names, folder] {
            Success = ok;
            Listing = names;
            if (ok)
                InitialDirectory = folder;
            emit OnListingDone();
        });
        break;
    }
    case TOperation::ChangeDir:
        if (ok)
            FCurrent = FPending;
        post([this, ok] { Success = ok; emit OnDirectoryChanged(); });
        break;
    case TOperation::MakeDir:
        post([this, ok] { Success = ok; emit OnDirectoryCreated(); });
        break;
    case TOperation::Delete:
        post([this, ok] { Success = ok; emit OnFileDeleted(); });
        break;
    case TOperation::Store: {
        FFile.close();
        if (ok) {
            curl_off_t sent = 0;
            curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
            info(9, QStringLiteral("%1 %2").arg(qint64(sent)).arg(FTransferClock.elapsed()));
        }
        post([this, ok] { Success = ok; emit OnFileStored(); });
        break;
    }
    case TOperation::Quit:
        endSession();
        break;
    case TOperation::None:
        break;
    }
}

void TStarFtp::peerChecked(const QByteArray &key, const QList<QByteArray> &chain)
{
    // The control connection's certificate is the one the user is asked about.
    if (FOperation != TOperation::Connect || key.isEmpty())
        return;
    FPeerKey = QStringLiteral("sha256//") +
               QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64());
    if (!chain.isEmpty())
        FPeerChain = chain;
}

TCertificateFacts TStarFtp::certificateFacts(bool keyChanged) const
{
    TCertificateFacts facts;
    facts.Fingerprint = FPeerKey;
    if (keyChanged) {
        facts.PinnedKey = QString::fromLatin1(FPinnedKey);
        facts.Reasons << Translate(QStringLiteral("The server's public key is not the one pinned for this session."));
    }
    X509 *leaf = FPeerChain.isEmpty() ? nullptr : fromDer(FPeerChain.first());
    if (!leaf) {
        if (facts.Reasons.isEmpty())
            facts.Reasons << Translate(QStringLiteral("The server's certificate cannot be verified: %1."))
                                 .arg(QString::fromUtf8(FErrorText));
        return facts;
    }
    facts.Subject = nameLine(X509_get_subject_name(leaf));
    facts.Issuer = nameLine(X509_get_issuer_name(leaf));
    facts.NotBefore = asnTime(X509_get0_notBefore(leaf));
    facts.NotAfter = asnTime(X509_get0_notAfter(leaf));
    // The check again, off the connection, with every fault noted.
    QList<int> faults;
    // The store the connection was checked against; the system's is read once.
    X509_STORE *shared = FCaFile.isEmpty() ? TSystemTrustStore::Instance().Store() : nullptr;
    X509_STORE *trusted = shared && X509_STORE_up_ref(shared) == 1 ? shared : X509_STORE_new();
    STACK_OF(X509) *sent = sk_X509_new_null();
    for (qsizetype i = 1; i < FPeerChain.size(); ++i)
        if (X509 *other = fromDer(FPeerChain[i]))
            sk_X509_push(sent, other);
    if (trusted != shared) {
        if (FCaFile.isEmpty())
            X509_STORE_set_default_paths(trusted);
        else
            X509_STORE_load_file(trusted, FCaFile.constData());
    }
    X509_STORE_CTX *check = X509_STORE_CTX_new();
    if (check && X509_STORE_CTX_init(check, trusted, leaf, sent) == 1) {
        X509_STORE_CTX_set_purpose(check, X509_PURPOSE_SSL_SERVER);
        X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(check);
        if (X509_VERIFY_PARAM_set1_ip_asc(param, FHostName.constData()) != 1)
            X509_VERIFY_PARAM_set1_host(param, FHostName.constData(), size_t(FHostName.size()));
        X509_STORE_CTX_set_app_data(check, &faults);
        X509_STORE_CTX_set_verify_cb(check, &collectFault);
        X509_verify_cert(check);
    }
    X509_STORE_CTX_free(check);
    sk_X509_pop_free(sent, X509_free);
    X509_STORE_free(trusted);
    X509_free(leaf);
    ERR_clear_error();
    for (const int fault : std::as_const(faults)) {
        const QString reason = untrustedReason(fault);
        if (!facts.Reasons.contains(reason))
            facts.Reasons << reason;
    }
    if (facts.Reasons.isEmpty())
        facts.Reasons << Translate(QStringLiteral("The server's certificate cannot be verified: %1."))
                             .arg(QString::fromUtf8(FErrorText));
    return facts;
}

void TStarFtp::untrusted(const TCertificateFacts &facts)
{
    const int generation = FGeneration;
    PinnedKey.clear();
    emit OnUntrustedCertificate(facts);
    if (generation != FGeneration || !FSession || Busy())
        return;
    if (PinnedKey == facts.Fingerprint && begin(TOperation::Connect, "/"))
        return;
    PinnedKey.clear();
    endSession();
}

void TStarFtp::plainRefused()
{
    const int generation = FGeneration;
    emit OnPlainConnection(FtpServer);
    if (generation != FGeneration || !FSession || Busy())
        return;
    if (PlainAllowed) {
        FPlain = true;
        if (begin(TOperation::Connect, "/"))
            return;
    }
    endSession();
}

// libcurl names the control connection's TLS session once that connection is
// up; a session begun beside it is a data connection's.
void TStarFtp::sslStarted(void *ssl)
{
    curl_tlssessioninfo *control = nullptr;
    if (curl_easy_getinfo(static_cast<CURL *>(FEasy), CURLINFO_TLS_SSL_PTR, &control) != CURLE_OK || !control ||
        control->backend != CURLSSLBACKEND_OPENSSL || !control->internals || control->internals == ssl) {
        FControlSsl = ssl;
        return;
    }
    FControlSsl = control->internals;
    FNewestSsl = ssl;
    FDataHandshakeDone = false;
}

void TStarFtp::sslDone(void *ssl)
{
    if (ssl == FNewestSsl)
        FDataHandshakeDone = true;
}

// A server that refuses an upload halfway sends its reason on the control
// connection and closes the data connection; libcurl, failing to send, closes
// the control connection unread. Its last words are read here, just before:
// in the clear as the control connection closes; over TLS as the data
// connection closes, through the control connection's own TLS session, which
// libcurl ends (reading what waits) before that socket closes. An upload that
// reached its end leaves the reply to libcurl.
void TStarFtp::lastWords(int socket)
{
    if (FOperation != TOperation::Store || FLastWordsTaken || FUploadEnded)
        return;
    const bool tls = FEncrypted && !FPlain;
    if (tls != (socket == FDataSocket))
        return;
    const int control = tls ? controlSocket() : socket;
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (control < 0 || ::getpeername(control, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return;
    auto *ssl = static_cast<SSL *>(FControlSsl);
    curl_tlssessioninfo *session = nullptr;
    if (tls && (!ssl || curl_easy_getinfo(static_cast<CURL *>(FEasy), CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK ||
                !session || session->backend != CURLSSLBACKEND_OPENSSL || session->internals != ssl))
        return;
    FLastWordsTaken = true;
    QByteArray bytes;
    // The refusal that ends a reply, once it is all there.
    const auto refusal = [&bytes] {
        const QList<QByteArray> lines = bytes.split('\n');
        // The last part has no line end yet.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.size() >= 4 && line[3] == ' ' && line[0] >= '4' && line[0] <= '5')
                return line;
        }
        return QByteArray();
    };
    char buffer[4096];
    const auto readSome = [&]() -> qsizetype {
        if (!tls)
            return ::recv(control, buffer, sizeof buffer, MSG_DONTWAIT);
        const int got = SSL_read(ssl, buffer, int(sizeof buffer));
        // A record cut in two: the rest is awaited as the next bytes are.
        return got > 0 ? got : SSL_get_error(ssl, got) == SSL_ERROR_WANT_READ ? 0 : -1;
    };
    const auto readReply = [&] {
        pollfd watch{control, POLLIN, 0};
        // A short wait: the reply may come just after the data connection closed.
        QElapsedTimer waited;
        waited.start();
        while (bytes.size() < 64 * 1024 && refusal().isEmpty()) {
            if (!(tls && SSL_pending(ssl) > 0) &&
                ::poll(&watch, 1, int(std::max<qint64>(0, 300 - waited.elapsed()))) <= 0)
                break;
            const qsizetype got = readSome();
            if (got < 0 || (got == 0 && !tls))
                break;
            bytes.append(buffer, got);
        }
    };
    if (tls)
        throughSocket(ssl, control, readReply);
    else
        readReply();
    if (const QByteArray line = refusal(); !line.isEmpty()) {
        FLastWords = QString::fromUtf8(line);
        info(4, FLastWords);
    }
}

// The control connection: the one connected socket we opened that is not the
// upload's data connection; -1 when there is not exactly one.
int TStarFtp::controlSocket() const
{
    int control = -1, connected = 0;
    for (const int socket : FOpenSockets) {
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        if (socket != FDataSocket && ::getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &size) == 0) {
            control = socket;
            ++connected;
        }
    }
    return connected == 1 ? control : -1;
}

// OpenSSL reads and writes the socket itself while work runs: libcurl's own way
// in and out of OpenSSL works only inside its calls. A peer that closed already
// would have a write raise SIGPIPE: held back and taken.
void TStarFtp::throughSocket(void *tls, int socket, const std::function<void()> &work)
{
    auto *ssl = static_cast<SSL *>(tls);
    BIO *ownRead = SSL_get_rbio(ssl), *ownWrite = SSL_get_wbio(ssl);
    BIO *directRead = BIO_new_socket(socket, BIO_NOCLOSE), *directWrite = BIO_new_socket(socket, BIO_NOCLOSE);
    if (!ownRead || !ownWrite || !directRead || !directWrite) {
        BIO_free(directRead);
        BIO_free(directWrite);
        return;
    }
    BIO_up_ref(ownRead);
    BIO_up_ref(ownWrite);
    SSL_set0_rbio(ssl, directRead);
    SSL_set0_wbio(ssl, directWrite);
    sigset_t pipe, before, pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    work();
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) && !sigismember(&before, SIGPIPE)) {
        const timespec now{};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    SSL_set0_rbio(ssl, ownRead);
    SSL_set0_wbio(ssl, ownWrite);
    ERR_clear_error();
}

void TStarFtp::logLine(const QString &text)
{
    info(10, text);
}

void TStarFtp::dataConnectionCause(int curlCode)
{
    switch (curlCode) {
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_ACCEPT_FAILED:
        logLine(Translate(QStringLiteral("The server refused passive mode, and the connection it should have opened back did not arrive.")));
        break;
    case CURLE_FTP_PORT_FAILED:
        logLine(Translate(QStringLiteral("The server refused passive mode and active mode (PORT): no data connection can be made.")));
        break;
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_COULDNT_CONNECT:
        if (!FActive)
            logLine(Translate(QStringLiteral("The data connection to the address the server gave for passive mode could not be made (%1)."))
                        .arg(QString::fromUtf8(curl_easy_strerror(CURLcode(curlCode)))));
        break;
    default:
        break;
    }
}

void TStarFtp::debugText(int type, const char *data, size_t size)
{
    if (type == CURLINFO_TEXT && FNewestSsl && !FDataHandshakeDone && FDataHandshakeFault.isEmpty()) {
        // libcurl's words for the failed handshake, which a later failure of
        // the same transfer (PASV after EPSV) replaces in its error text.
        static const QByteArray prefix("OpenSSL SSL_connect: ");
        QByteArray text(data, qsizetype(size));
        if (text.startsWith(prefix)) {
            text = text.mid(prefix.size());
            const qsizetype where = text.indexOf(" in connection to ");
            FDataHandshakeFault = QString::fromUtf8(where >= 0 ? text.left(where) : text).trimmed();
        }
    }
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return;
    const int code = type == CURLINFO_HEADER_IN ? 4 : 5;
    QString &partial = FPartialLine[code - 4];
    partial += QString::fromUtf8(data, qsizetype(size));
    for (qsizetype end; (end = partial.indexOf(QLatin1Char('\n'))) >= 0;) {
        QString line = partial.left(end);
        partial.remove(0, end + 1);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The password never leaves in clear, nor its length.
        if (code == 5 && line.startsWith(QLatin1String("PASS ")))
            line = QStringLiteral("PASS ****");
        if (line.isEmpty())
            continue;
        if (code == 5 && line.startsWith(QLatin1String("TYPE ")) && line.size() == 6)
            typeSent(line.toLatin1());
        if (code == 5) {
            FAwaitedReply = line.startsWith(QLatin1String("AUTH ")) ? QStringLiteral("AUTH")
                            : line.startsWith(QLatin1String("PROT ")) ? QStringLiteral("PROT")
                                                                       : QString();
        } else if (finalReply(line)) {
            if (FAwaitedReply == QLatin1String("AUTH")) {
                FAuthReply = line;
                FEncrypted = line.startsWith(QLatin1String("234"));
            } else if (FAwaitedReply == QLatin1String("PROT")) {
                FProtReply = line;
            }
            FAwaitedReply.clear();
            if (line[0] == QLatin1Char('4') || line[0] == QLatin1Char('5'))
                FRefusal = line;
        }
        if (code == 5 && !FQuote.isEmpty() && line.toUtf8() == FQuote)
            FAwaitingQuoteReply = true;
        else if (code == 4 && FAwaitingQuoteReply && line.size() >= 4 && line[3] == QLatin1Char(' ')) {
            FQuoteReply = line.left(3).toInt();
            FAwaitingQuoteReply = false;
        }
        info(code, line);
    }
}

void TStarFtp::typeSent(const QByteArray &command)
{
    const char type = command.back();
    FServerType = type;
    if (FOperation == TOperation::Store && !FTypeQuoteSeen && command == FTypeQuote)
        FTypeQuoteSeen = true;
    else
        FCurlType = type;
}

size_t TStarFtp::readUpload(char *buffer, size_t size)
{
    if (TransferMode == TFtpTransferMode::Binary) {
        // What a growing file adds after the start stays out, as before.
        const qint64 got = FFile.read(buffer, qMin(qint64(size), FFileSize - FFile.pos()));
        if (got < 0) {
            FReadFailed = true;
            return CURL_READFUNC_ABORT;
        }
        return got ? size_t(got) : holdEnd();
    }
    // Text goes with one CR LF for every line end the editor reads: LF, CR LF, CR, LF CR.
    size_t out = 0;
    while (out < size) {
        if (FUploadAt == FUploadBuffer.size()) {
            if (FTextEnded)
                return out ? out : holdEnd();
            const QByteArray raw = FFile.read(64 * 1024);
            if (raw.isEmpty() && FFile.error() != QFileDevice::NoError) {
                FReadFailed = true;
                return CURL_READFUNC_ABORT;
            }
            FUploadBuffer = AsciiLines(raw, FHeldEnd, raw.isEmpty());
            FUploadAt = 0;
            FTextEnded = raw.isEmpty();
            continue;
        }
        const size_t n = std::min(size - out, size_t(FUploadBuffer.size() - FUploadAt));
        memcpy(buffer + out, FUploadBuffer.constData() + FUploadAt, n);
        out += n;
        FUploadAt += qsizetype(n);
    }
    return out;
}

// At the end of the file libcurl closes the data connection and then waits for
// the server's reply inside its own call, holding up the event loop (Disconnect
// included) until a slow server has read all that was buffered. So the end waits
// here instead: the data connection is half-closed by hand, the upload paused,
// and libcurl goes on only once the reply can be read.
size_t TStarFtp::holdEnd()
{
    FUploadEnded = true;
    if (FEndReleased)
        return 0;
    const int control = controlSocket();
    if (FDataSocket < 0 || control < 0)
        return 0;
    // A TLS data connection ends with its close notice, sent here too.
    if (FEncrypted && !FPlain && !closeTlsData())
        return 0;
    if (::shutdown(FDataSocket, SHUT_WR) != 0)
        return 0;
    FReplyWatch = std::make_unique<QSocketNotifier>(qintptr(control), QSocketNotifier::Read);
    connect(FReplyWatch.get(), &QSocketNotifier::activated, this, [this] { releaseEnd(); });
    return CURL_READFUNC_PAUSE;
}

// The close notice goes straight to the data connection's socket.
bool TStarFtp::closeTlsData()
{
    auto *ssl = static_cast<SSL *>(FNewestSsl);
    if (!ssl || ssl == FControlSsl || SSL_get_shutdown(ssl) != 0)
        return false;
    int shut = -1;
    throughSocket(ssl, FDataSocket, [&] { shut = SSL_shutdown(ssl); });
    return shut >= 0;
}

void TStarFtp::releaseEnd()
{
    dropHold();
    if (FOperation != TOperation::Store || !FDriver.Running(FEasy))
        return;
    FEndReleased = true;
    curl_easy_pause(static_cast<CURL *>(FEasy), CURLPAUSE_CONT);
}

void TStarFtp::dropHold()
{
    if (!FReplyWatch)
        return;
    // Off at once: libcurl may close the socket next, and its number come back.
    FReplyWatch->setEnabled(false);
    FReplyWatch.release()->deleteLater();
}

void TStarFtp::progress(qint64 sent)
{
    if (sent == FReported || (FReported >= 0 && FProgressClock.elapsed() < kProgressInterval))
        return;
    FReported = sent;
    FProgressClock.restart();
    info(7, QString::number(sent));
}

} // namespace orv
