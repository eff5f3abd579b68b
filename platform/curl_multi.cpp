#include "platform/curl_multi.h"

#include <QPointer>
#include <QSocketNotifier>

#include <curl/curl.h>
#include <sys/ioctl.h>

#include <mutex>
#include <utility>
#include <vector>

namespace orv {

namespace {

// act() runs every transfer, not only those of one socket.
constexpr int kRunAll = -2;

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct TCurlMulti::TWatch {
    QSocketNotifier *Read = nullptr;
    QSocketNotifier *Write = nullptr;
};

struct TCurlMultiCallbacks {
    static int socket(CURL *, curl_socket_t socket, int what, void *self, void *watch)
    {
        auto *multi = static_cast<TCurlMulti *>(self);
        if (what == CURL_POLL_REMOVE)
            multi->unwatch(socket);
        else
            multi->watch(socket, what, static_cast<TCurlMulti::TWatch *>(watch));
        return 0;
    }

    static int timer(CURLM *, long milliseconds, void *self)
    {
        auto *multi = static_cast<TCurlMulti *>(self);
        // libcurl must not be called back from here: a due time-out runs from the loop.
        if (milliseconds < 0)
            multi->FTimer.stop();
        else
            multi->FTimer.start(int(std::min<long>(milliseconds, 24L * 3600 * 1000)));
        return 0;
    }
};

TCurlMulti::TCurlMulti(QObject *parent) : QObject(parent)
{
    initCurlOnce();
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    makeMulti();
}

TCurlMulti::~TCurlMulti()
{
    dropMulti();
    for (const auto &entry : FQuiet)
        delete entry.second;
    FQuiet.clear();
}

void TCurlMulti::WatchQuietly(int socket)
{
    if (socket < 0 || FQuiet.count(socket))
        return;
    auto *notifier = new QSocketNotifier(socket, QSocketNotifier::Read);
    notifier->setEnabled(false);
    connect(notifier, &QSocketNotifier::activated, this, [this, socket] {
        armQuiet(socket, false);
        FQuietUnread = unreadBytes(socket);
        act(kRunAll, 0, socket);
    });
    FQuiet[socket] = notifier;
    armQuiet(socket, true);
}

int TCurlMulti::unreadBytes(int socket)
{
    int count = -1;
    return ::ioctl(socket, FIONREAD, &count) == 0 ? count : -1;
}

void TCurlMulti::ForgetQuietly(int socket)
{
    const auto found = FQuiet.find(socket);
    if (found == FQuiet.end())
        return;
    found->second->setEnabled(false);
    found->second->deleteLater();
    FQuiet.erase(found);
}

// On while wanted, transfers run and libcurl does not watch the socket for
// reading itself (two read notifiers on one socket are one too many).
void TCurlMulti::armQuiet(int socket, bool wanted)
{
    const auto found = FQuiet.find(socket);
    if (found == FQuiet.end())
        return;
    const auto watched = FSockets.find(socket);
    const bool libcurlReads = watched != FSockets.end() && watched->second->Read->isEnabled();
    found->second->setEnabled(wanted && !FDone.empty() && !libcurlReads);
}

void TCurlMulti::makeMulti()
{
    CURLM *multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &TCurlMultiCallbacks::socket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &TCurlMultiCallbacks::timer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    FMulti = multi;
}

void TCurlMulti::dropMulti()
{
    auto *multi = static_cast<CURLM *>(FMulti);
    // Null first: the socket callback may run while the connections close.
    FMulti = nullptr;
    for (const auto &entry : FDone)
        curl_multi_remove_handle(multi, static_cast<CURL *>(entry.first));
    FDone.clear();
    curl_multi_cleanup(multi);
    FTimer.stop();
    for (const auto &entry : FSockets) {
        delete entry.second->Read;
        delete entry.second->Write;
        delete entry.second;
    }
    FSockets.clear();
}

bool TCurlMulti::Add(void *easy, TDone done)
{
    if (!easy || Running(easy))
        return false;
    FDone[easy] = std::move(done);
    if (curl_multi_add_handle(static_cast<CURLM *>(FMulti), static_cast<CURL *>(easy)) != CURLM_OK) {
        FDone.erase(easy);
        return false;
    }
    return true;
}

void TCurlMulti::Remove(void *easy)
{
    if (FDone.erase(easy))
        curl_multi_remove_handle(static_cast<CURLM *>(FMulti), static_cast<CURL *>(easy));
}

void TCurlMulti::CloseConnections()
{
    if (!FDone.empty())
        return;
    dropMulti();
    makeMulti();
}

void TCurlMulti::watch(int socket, int what, TWatch *existing)
{
    TWatch *w = existing;
    if (!w) {
        w = new TWatch;
        w->Read = new QSocketNotifier(socket, QSocketNotifier::Read);
        w->Write = new QSocketNotifier(socket, QSocketNotifier::Write);
        connect(w->Read, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_IN); });
        connect(w->Write, &QSocketNotifier::activated, this, [this, socket] { act(socket, CURL_CSELECT_OUT); });
        FSockets[socket] = w;
        curl_multi_assign(static_cast<CURLM *>(FMulti), socket, w);
    }
    const bool read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    if (read)
        armQuiet(socket, false);
    w->Read->setEnabled(read);
    w->Write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void TCurlMulti::unwatch(int socket)
{
    const auto found = FSockets.find(socket);
    if (found == FSockets.end())
        return;
    TWatch *w = found->second;
    FSockets.erase(found);
    // The notifier may be the one whose signal runs now.
    for (QSocketNotifier *n : {w->Read, w->Write}) {
        n->setEnabled(false);
        n->deleteLater();
    }
    delete w;
    if (FMulti)
        curl_multi_assign(static_cast<CURLM *>(FMulti), socket, nullptr);
}

void TCurlMulti::act(int socket, int flags, int quietTrigger)
{
    if (FActing || !FMulti)
        return;
    auto *multi = static_cast<CURLM *>(FMulti);
    FActing = true;
    int running = 0;
    if (socket == kRunAll) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        curl_multi_socket_all(multi, &running);
#pragma GCC diagnostic pop
    } else {
        curl_multi_socket_action(multi, curl_socket_t(socket), flags, &running);
    }
    std::vector<std::pair<TDone, int>> finished;
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *easy = message->easy_handle;
        const int code = message->data.result;
        const auto found = FDone.find(easy);
        if (found == FDone.end())
            continue;
        TDone done = std::move(found->second);
        FDone.erase(found);
        curl_multi_remove_handle(multi, easy);
        finished.emplace_back(std::move(done), code);
    }
    FActing = false;
    // A quiet socket that woke this turn and whose unread bytes libcurl left
    // as they were waits for libcurl's next own event, so that bytes libcurl
    // does not want cannot spin. (A reply that came during the turn is new.)
    for (const auto &entry : FQuiet)
        armQuiet(entry.first, entry.first != quietTrigger || unreadBytes(entry.first) != FQuietUnread);
    // libcurl 7.88 can leave a transfer waiting with neither a socket nor a
    // time-out to wake it: an FTP data connection in passive mode, on a control
    // connection taken over from an earlier transfer, is never begun. Such a
    // transfer gets a turn of its own, soon, and then now and then (a name
    // being looked up has no socket either).
    if (FDone.empty() || !FSockets.empty())
        FIdleTurns = 0;
    else if (!FKickPending) {
        FKickPending = true;
        QTimer::singleShot(FIdleTurns++ ? 10 : 0, this, [this] {
            FKickPending = false;
            act(kRunAll, 0);
        });
    }
    // A done call may start the next transfer or delete this driver.
    QPointer<TCurlMulti> alive(this);
    for (auto &entry : finished) {
        if (!alive)
            return;
        if (entry.first)
            entry.first(entry.second);
    }
}

} // namespace orv
