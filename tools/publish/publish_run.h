// The upload of the publishing window's file list, without a window: a state
// machine over the FTP client, each state starting one operation that its event
// ends; questions and boxes go to an asker, log lines and the status out as signals.
#pragma once

#include "platform/ftp_client.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace orv {

struct TPublishFile {
    QString Local;
    QString Remote; // with "\" separators; relative ones go under the initial directory
    bool Ascii = false;
};

struct TPublishJob {
    QList<TPublishFile> Files;
    QString Server, Port, User, Password;
    int Overwrite = 0; // 0 ask, 1 overwrite, 2 don't overwrite
    bool DeleteAll = false;
    QString PinnedKey; // the public-key fingerprint the session trusts; empty: none
    bool PlainOk = false; // the user agreed to publish unencrypted to this server
};

class TPublishAsker {
public:
    virtual ~TPublishAsker() = default;
    // mrYes, mrNo, mrCancel, mrNoToAll or mrYesToAll.
    virtual int AskOverwrite(const QString &question) = 0;
    // False when cancelled.
    virtual bool AskPassword(QString &password) = 0;
    // An error box.
    virtual void ShowError(const QString &message) = 0;
    // A plain box, for the client's errors.
    virtual void ShowMessage(const QString &message) = 0;
    // Whether to trust a certificate that does not verify; true pins its key.
    virtual bool AskTrustCertificate(const TCertificateFacts &facts) = 0;
    // Whether to publish without encryption to a server that offers none.
    virtual bool AskPlainConnection(const QString &server) = 0;
};

// "2 KB transferred in 1 seconds." for bytes and milliseconds; seconds round half to even.
QString TransferSummary(qint64 bytes, qint64 milliseconds);
// The message of an error code of the FTP client; empty for the codes without one.
QString FtpErrorMessage(int code, const QString &text);

class TPublishRun : public QObject {
    Q_OBJECT
public:
    TPublishRun(TStarFtp &ftp, TPublishAsker &asker, QObject *parent = nullptr);

    // Connects and uploads; false when nothing was started (a bad port, the
    // password prompt cancelled).
    bool Start(const TPublishJob &job);
    // Ends the run at once; the connection quits a second later.
    void Disconnect();
    // Ends the run and quits the connection now.
    void DisconnectNow();
    // From Start to the quit event.
    bool Running() const { return FRunning; }
    QString PublishState() const { return FPublishState; }
    int Overwrite() const { return FOverwrite; }
    // The overwrite choice before No to all or Yes to all changed it; -1 when none did.
    int SavedOverwrite() const { return FSavedOverwrite; }

signals:
    void ProcessLine(const QString &line);
    void TraceLine(const QString &line);
    void StatusText(const QString &text);
    void OverwriteChanged(int index);
    // The user trusted this public-key fingerprint: the session keeps it.
    void KeyPinned(const QString &fingerprint);
    // The user agreed to publish unencrypted to this server: the session keeps it.
    void PlainAgreed();
    // The quit event: the window goes back to idle.
    void Idle();

private:
    enum class TStep {
        None, Connecting, FirstList, ChangeDir, ListFolder, ClimbDir, MakePart, EnterPart, Deleting, Relist, Storing,
        Ended
    };

    void loggedIn();
    void listingDone();
    void directoryChanged();
    void directoryCreated();
    void fileDeleted();
    void fileStored();
    void ftpQuit();
    void ftpError(int code, const QString &text);
    void ftpInfo(int code, const QString &text);
    void untrustedCertificate(const TCertificateFacts &facts);
    void plainConnection(const QString &server);
    void timer1();

    bool takeEvent(const char *state, TStep expected);
    void nextFile();
    void folderEntered(bool created);
    void forceFolder();
    void climb();
    void makeNextPart();
    void afterListing();
    void deleteNext();
    void overwriteCheck();
    void store();
    void fail(const QString &message);
    void quit();
    void log(const QString &line) { emit ProcessLine(line); }
    QString quoted(const QString &text) const { return QLatin1Char('"') + text + QLatin1Char('"'); }

    TStarFtp &Ftp;
    TPublishAsker &FAsker;
    QTimer Timer1;
    int FTimerGeneration = -1;
    QString FPublishState;
    TStep FStep = TStep::None;
    bool FRunning = false;
    bool FErrorSeen = false;
    TPublishJob FJob;
    int FOverwrite = 0, FSavedOverwrite = -1;
    QString FPassword;
    int FIndex = 0;
    QString FFolder;         // the remote folder of the file, "/" separators
    QString FPreviousFolder; // the previous file's, as written
    QStringList FMissingParts;
    QString FClimbPath, FPartPath;
    QStringList FCleaned;
    QStringList FDeleteNames;
    int FDeleteAt = 0;
    bool FDeleteFailed = false;
    QString FCleaningFolder;
    bool FExisted = false;
};

} // namespace orv
