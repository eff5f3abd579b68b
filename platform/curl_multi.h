// libcurl's multi interface on the Qt event loop: libcurl says which sockets to
// watch and when its next time-out falls, and only then does it get to run.
// One instance keeps its finished transfers' connections for the next one.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>

class QSocketNotifier;

namespace orv {

class TCurlMulti : public QObject {
    Q_OBJECT
public:
    // curlCode is the transfer's CURLcode.
    using TDone = std::function<void(int curlCode)>;

    explicit TCurlMulti(QObject *parent = nullptr);
    // Running transfers are dropped without their done call; kept connections close.
    ~TCurlMulti() override;

    // Runs the easy handle (a CURL *, set up by the caller, which keeps owning
    // it). done runs once from the event loop, never inside Add; the handle is
    // out of the multi by then. False when libcurl refuses the handle.
    bool Add(void *easy, TDone done);
    // Takes a handle out without its done call; a running transfer ends there.
    void Remove(void *easy);
    bool Running(void *easy) const { return FDone.count(easy) != 0; }
    int RunningCount() const { return int(FDone.size()); }
    // Closes every connection kept for reuse (the multi is made anew); only when nothing runs.
    void CloseConnections();

    // A connection's socket that libcurl may leave unwatched while something
    // waits on it: libcurl 7.88 watches only an FTP data connection while its
    // TLS handshake runs, not the control connection whose reply has come. Its
    // readability gives every transfer a turn. Forget it before it closes.
    void WatchQuietly(int socket);
    void ForgetQuietly(int socket);

    // Sockets watched now, for tests: the driver holds none once all is done.
    int WatchedSockets() const { return int(FSockets.size()); }

private:
    struct TWatch;
    friend struct TCurlMultiCallbacks;
    void makeMulti();
    void dropMulti();
    void act(int socket, int flags, int quietTrigger = -1);
    void armQuiet(int socket, bool wanted);
    static int unreadBytes(int socket);
    void watch(int socket, int what, TWatch *existing);
    void unwatch(int socket);

    void *FMulti = nullptr;
    QTimer FTimer;
    std::map<int, TWatch *> FSockets;
    std::map<void *, TDone> FDone;
    std::map<int, QSocketNotifier *> FQuiet;
    int FQuietUnread = -1; // the unread bytes of the quiet socket that woke the running turn
    bool FActing = false;
    bool FKickPending = false;
    int FIdleTurns = 0;
};

} // namespace orv
