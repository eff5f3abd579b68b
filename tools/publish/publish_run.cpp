/*
 * Publishes a list of files over FTP as a chain of steps driven by the client's signals. Start
 * connects, loggedIn asks for a first listing, and nextFile then takes the files in turn: enter or
 * create the folder, list it, empty it if the job says so, look for an existing file, store.
 * Before a command goes out, FStep names the reply awaited and FErrorSeen is cleared; the handler
 * of that reply checks both and issues the next command. quit marks the run as Ended, and ftpQuit
 * makes the object ready for another Start.
 */
#include "tools/publish/publish_run.h"

#include "platform/ftp_client.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"

#include <cmath>

namespace orv {

namespace {

QString toSlashes(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// Either separator counts, because listingDone puts an initial folder with "/" before paths that
// use "\": in "/pub/img\a.png" the last separator is the backslash.
qsizetype lastSeparator(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

const char *const kListFailed = "Could not retrieve directory listing.";

} // namespace

// Both figures are raised by one, so neither shows as 0. 3000 bytes in 2500 ms give 2 + 1 KB and,
// with 2.5 rounded to 2, 2 + 1 seconds: "3 KB transferred in 3 seconds."
QString TransferSummary(qint64 bytes, qint64 milliseconds)
{
    // nearbyint rounds half to even in the default rounding mode.
    const qint64 seconds = qint64(std::nearbyint(double(milliseconds) / 1000.0)) + 1;
    return QString::number(bytes / 1024 + 1) + Translate(QStringLiteral(" KB transferred in ")) +
           QString::number(seconds) + Translate(QStringLiteral(" seconds."));
}

// A code without a case, such as 20, gives an empty text; ftpError then shows no message but still
// marks the step as failed.
QString FtpErrorMessage(int code, const QString &text)
{
    switch (code) {
    case 1:
        return Translate(QStringLiteral("The winsock interface could not be initialized. Make sure that winsock is "
                                        "installed on your system."));
    case 2: case 10: case 11: case 18:
        return Translate(QStringLiteral("The network is down. Make sure that you have established a connection to "
                                        "the network."));
    case 3: case 16:
        return Translate(QStringLiteral("Orvane HTML could not find your FTP server. ")) +
               Translate(QStringLiteral("Check that you are connected to your service provider and that your setup "
                                        "information is correct."));
    case 4: case 5: case 15:
        return Translate(QStringLiteral("An unexpected error occurred"));
    case 6: case 7: case 17:
        return Translate(QStringLiteral("The connection was unexpectedly closed by the remote server"));
    case 8:
        return Translate(QStringLiteral("The connection attempt to the server timed out."));
    case 9:
        return Translate(QStringLiteral("The winsock is out of sockets. Close a winsock application before trying "
                                        "again."));
    case 12:
        return Translate(QStringLiteral("The server refused the connection. Make sure that you have entered the "
                                        "correct value in setup for your FTP server."));
    case 13:
        return Translate(QStringLiteral("An unexpected response was received from the server. Make sure that you "
                                        "have entered the correct value in setup for your FTP port."));
    case 14:
        return Translate(QStringLiteral("The transaction was canceled."));
    case 19:
        return Translate(QStringLiteral("No server specified"));
    case 21: case 24:
        return Translate(QStringLiteral("Error opening ")) + text;
    case 22:
        return Translate(QStringLiteral("Error writing to ")) + text;
    case 23:
        return Translate(QStringLiteral("Error reading from ")) + text;
    case 26:
        return Translate(QStringLiteral("The FTP server is down."));
    case 27:
        return Translate(QStringLiteral("Access denied. Check your user ID and password."));
    case 28:
        return Translate(QStringLiteral("An error occurred while transferring data."));
    case 29:
        return Translate(QStringLiteral("The server refused the transfer: ")) + text;
    case 30:
        return Translate(QStringLiteral("The server's reply was too long; the connection was given up."));
    case 31:
        // The %s is filled in after translating, so the lookup uses a fixed text and a translation
        // can place the inserted words where its grammar needs them.
        return Translate(QStringLiteral("The server refused encryption (%s). This session trusts a pinned key and "
                                        "publishes only encrypted: nothing was sent."))
            .replace(QLatin1String("%s"), text);
    case 32:
        return Translate(QStringLiteral("The server refused to encrypt the file transfers (%s): no file was sent."))
            .replace(QLatin1String("%s"), text);
    case 33:
        return Translate(QStringLiteral("The encrypted connection (TLS) with the server failed: ")) + text;
    case 34:
        return Translate(QStringLiteral("The encrypted data connection (TLS) failed: ")) + text;
    case 35:
        return Translate(QStringLiteral("The server refuses passive mode, and files cannot be sent encrypted in "
                                        "active mode. Ask the host to allow passive mode (EPSV or PASV)."));
    default:
        return {};
    }
}

// Client and asker are kept by reference and have to outlive this object. The timer is armed right
// away: a client whose Generation is still the same after a second gets a Quit, unless Start has
// stopped the timer.
TPublishRun::TPublishRun(TStarFtp &ftp, TPublishAsker &asker, QObject *parent)
    : QObject(parent), Ftp(ftp), FAsker(asker)
{
    connect(&Ftp, &TStarFtp::OnLoggedIn, this, &TPublishRun::loggedIn);
    connect(&Ftp, &TStarFtp::OnListingDone, this, &TPublishRun::listingDone);
    connect(&Ftp, &TStarFtp::OnDirectoryChanged, this, &TPublishRun::directoryChanged);
    connect(&Ftp, &TStarFtp::OnDirectoryCreated, this, &TPublishRun::directoryCreated);
    connect(&Ftp, &TStarFtp::OnFileDeleted, this, &TPublishRun::fileDeleted);
    connect(&Ftp, &TStarFtp::OnFileStored, this, &TPublishRun::fileStored);
    connect(&Ftp, &TStarFtp::OnFtpQuit, this, &TPublishRun::ftpQuit);
    connect(&Ftp, &TStarFtp::OnFtpError, this, &TPublishRun::ftpError);
    connect(&Ftp, &TStarFtp::OnFtpInfo, this, &TPublishRun::ftpInfo);
    connect(&Ftp, &TStarFtp::OnUntrustedCertificate, this, &TPublishRun::untrustedCertificate);
    connect(&Ftp, &TStarFtp::OnPlainConnection, this, &TPublishRun::plainConnection);
    Timer1.setSingleShot(true);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TPublishRun::timer1);
    FTimerGeneration = Ftp.Generation();
    Timer1.start();
}

// False means that no connection was begun: a run is already on, the port is bad, or the password
// question was cancelled. These checks come before the timer and the client's fields are touched,
// so a refused call leaves both as they were.
bool TPublishRun::Start(const TPublishJob &job)
{
    if (FRunning)
        return false;
    bool isNumber = false;
    const int port = job.Port.trimmed().toInt(&isNumber);
    // The port arrives as text. " 21 " passes after trimming, while "ftp", "0" and "70000" are
    // refused.
    if (!isNumber || port < 1 || port > 65535) {
        FAsker.ShowError(Translate(QStringLiteral("\"%1\" is not a valid port number (1 to 65535).")).arg(job.Port));
        return false;
    }
    FPassword = job.Password;
    // Asked for this connection only, and kept nowhere else.
    if (FPassword.isEmpty() && !FAsker.AskPassword(FPassword))
        return false;
    // A quit armed by an earlier connection must not end this one.
    Timer1.stop();
    FJob = job;
    // Kept apart from the job because a "to all" answer changes the rule for the rest of the run.
    FOverwrite = job.Overwrite;
    FCleaned.clear();
    FPublishState = QStringLiteral("start");
    if (Ftp.Connected())
        Ftp.Reset();
    Ftp.InitialDirectory.clear();
    Ftp.FtpServer = job.Server;
    Ftp.FtpPort = port;
    Ftp.UserName = job.User;
    Ftp.PinnedKey = job.PinnedKey;
    Ftp.PlainAllowed = job.PlainOk;
    Ftp.UserPassword = FPassword;
    FPassword.clear();
    // Set before Connect, as are FStep and FErrorSeen below, because the handlers drop events
    // while no run is on or another step is expected.
    FRunning = true;
    log(Translate(QStringLiteral("Connecting to ")) + job.Server + QStringLiteral("..."));
    // Not "Disconnected" from the last run while the connection is made, nor while a question about it is up.
    emit StatusText(Translate(QStringLiteral("Connecting to ")) + job.Server + QStringLiteral("..."));
    FStep = TStep::Connecting;
    FErrorSeen = false;
    Ftp.Connect();
    // Connect has to take the password over before it returns, since the field is emptied right
    // after.
    Ftp.UserPassword.clear();
    return true;
}

// Ends a run in two stages: Ended makes the step handlers ignore further replies at once, and the
// timer sends the Quit a second later. FRunning stays true until ftpQuit, so Start is refused in
// between.
void TPublishRun::Disconnect()
{
    FPublishState = QStringLiteral("quit");
    if (!FRunning)
        return;
    FStep = TStep::Ended;
    FTimerGeneration = Ftp.Generation();
    Timer1.start();
}

// Quits without the delay and without asking FRunning, so the client gets the Quit between runs
// too. Stopping the timer keeps it from sending another one.
void TPublishRun::DisconnectNow()
{
    FPublishState = QStringLiteral("quit");
    Timer1.stop();
    FStep = TStep::Ended;
    Ftp.Quit();
}

void TPublishRun::timer1()
{
    FPublishState = QStringLiteral("quit");
    // Another generation means that the client has moved on since the timer was armed, and the
    // Quit was not meant for that connection.
    if (Ftp.Generation() == FTimerGeneration)
        Ftp.Quit();
}

// Records the event's name in FPublishState even when the event is turned down, then tells the
// handler whether to go on. A reply that comes after Ended or during another step gets false and
// starts no command.
bool TPublishRun::takeEvent(const char *state, TStep expected)
{
    FPublishState = QString::fromLatin1(state);
    return FRunning && FStep == expected;
}

void TPublishRun::quit()
{
    // Ended comes before Quit, so that a reply or an error still arriving on the way out is
    // ignored.
    FStep = TStep::Ended;
    Ftp.Quit();
}

void TPublishRun::fail(const QString &message)
{
    FAsker.ShowError(message);
    quit();
}

void TPublishRun::loggedIn()
{
    if (!takeEvent("", TStep::Connecting))
        return;
    log(TranslateFormat(QStringLiteral("Logged in %0:s port %1:s."), {Ftp.FtpServer, QString::number(Ftp.FtpPort)}));
    emit StatusText(Translate(QStringLiteral("Logged in")));
    // No file is looked at before this listing is done, because listingDone then reads
    // InitialDirectory and puts relative remote paths below it.
    FStep = TStep::FirstList;
    FErrorSeen = false;
    Ftp.List();
}

void TPublishRun::listingDone()
{
    const TStep step = FStep;
    // Three steps wait for a listing, so takeEvent is given the current step and in effect tests
    // just FRunning; the comparisons after it do the real check.
    if (!takeEvent("listing", step) || (step != TStep::FirstList && step != TStep::ListFolder && step != TStep::Relist))
        return;
    if (FErrorSeen || !Ftp.Success) {
        fail(Translate(QString::fromLatin1(kListFailed)));
        return;
    }
    if (step == TStep::FirstList) {
        log(Translate(QStringLiteral("Initial directory is ")) + quoted(Ftp.InitialDirectory) + QLatin1Char('.'));
        QString initial = toSlashes(Ftp.InitialDirectory);
        if (!initial.endsWith(QLatin1Char('/')))
            initial += QLatin1Char('/');
        // Paths that start with "\" or have a drive-like ":" as second character stay as they are.
        // With initial folder "/home/u", "img\a.png" becomes "/home/u/img\a.png".
        for (TPublishFile &file : FJob.Files)
            if (!file.Remote.startsWith(QLatin1Char('\\')) && file.Remote.mid(1, 1) != QLatin1String(":"))
                file.Remote = initial + file.Remote;
        FIndex = 0;
        // An empty previous folder differs from any real one, so the first file with a folder
        // causes a change of directory. A first file like "c:x" has an empty folder too and goes
        // on with the listing just received.
        FPreviousFolder = QString();
        nextFile();
    } else if (step == TStep::ListFolder) {
        afterListing();
    } else {
        overwriteCheck();
    }
}

void TPublishRun::nextFile()
{
    if (FIndex >= FJob.Files.size()) {
        quit();
        return;
    }
    const TPublishFile &file = FJob.Files[FIndex];
    // Store takes no arguments: these three fields tell it what to send. overwriteCheck and
    // fileStored read RemoteFile again, so it must stay unchanged until the file is done.
    Ftp.LocalFile = file.Local;
    Ftp.RemoteFile = toSlashes(file.Remote);
    Ftp.TransferMode = file.Ascii ? TFtpTransferMode::Ascii : TFtpTransferMode::Binary;
    const QString folder = file.Remote.left(lastSeparator(file.Remote) + 1);
    // Neighbouring files for the same folder share one change of directory and one listing, so a
    // job grouped by folder needs fewer commands. Coming back to a folder later enters and lists
    // it again.
    if (folder == FPreviousFolder) {
        afterListing();
        return;
    }
    FPreviousFolder = folder;
    FFolder = toSlashes(folder);
    if (FFolder.isEmpty()) {
        // A name without a folder ("c:x") goes into the current folder.
        afterListing();
        return;
    }
    FStep = TStep::ChangeDir;
    FErrorSeen = false;
    Ftp.ChangeDir(FFolder);
}

void TPublishRun::directoryChanged()
{
    const TStep step = FStep;
    if (!takeEvent("cd", step) || (step != TStep::ChangeDir && step != TStep::ClimbDir && step != TStep::EnterPart))
        return;
    // ftpError has already dealt with the message, so the run ends here without a second one.
    if (FErrorSeen) {
        quit();
        return;
    }
    if (step == TStep::ChangeDir) {
        if (Ftp.Success)
            folderEntered(false);
        else
            forceFolder();
    } else if (step == TStep::ClimbDir) {
        if (Ftp.Success) {
            makeNextPart();
        } else {
            // Moves the last part of the path to the front of the missing ones: "/a/b" with {"/c"}
            // becomes "/a" with {"/b", "/c"}. If "/a" fails too, the path gets empty and climb
            // starts creating from the root.
            const qsizetype at = FClimbPath.lastIndexOf(QLatin1Char('/'));
            if (at < 0) {
                fail(Translate(QString::fromLatin1(kListFailed)));
                return;
            }
            FMissingParts.prepend(FClimbPath.mid(at));
            FClimbPath.truncate(at);
            climb();
        }
    } else if (Ftp.Success) {
        makeNextPart();
    } else {
        // A part that was just made but cannot be entered ends the run; climbing again would only
        // lead back to making the same part.
        fail(Translate(QString::fromLatin1(kListFailed)));
    }
}

// Runs after the whole folder could not be entered. It walks up until a folder can be entered,
// then makes the missing parts downwards. For "/a/b/c/" it notes "/c" as missing and tries "/a/b"
// next. A path without any "/" leaves nothing to climb and fails.
void TPublishRun::forceFolder()
{
    QString path = FFolder;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype at = path.lastIndexOf(QLatin1Char('/'));
    if (at < 0) {
        fail(Translate(QString::fromLatin1(kListFailed)));
        return;
    }
    // Each part keeps its separator and is made below the parts before it.
    FMissingParts = {path.mid(at)};
    FClimbPath = path.left(at);
    climb();
}

void TPublishRun::climb()
{
    if (FClimbPath.isEmpty()) {
        makeNextPart();
        return;
    }
    FStep = TStep::ClimbDir;
    FErrorSeen = false;
    Ftp.ChangeDir(FClimbPath);
}

// FClimbPath takes in the part about to be made, so the next call builds below it: "/a" with
// {"/b", "/c"} makes "/a/b", then "/a/b/c". When no part is left, the last change of directory has
// already reached the target folder.
void TPublishRun::makeNextPart()
{
    if (FMissingParts.isEmpty()) {
        folderEntered(true);
        return;
    }
    FPartPath = FClimbPath + FMissingParts.takeFirst();
    FClimbPath = FPartPath;
    FStep = TStep::MakePart;
    FErrorSeen = false;
    Ftp.MakeDir(FPartPath);
}

void TPublishRun::directoryCreated()
{
    if (!takeEvent("md", TStep::MakePart))
        return;
    if (FErrorSeen) {
        quit();
        return;
    }
    if (!Ftp.Success) {
        fail(Translate(QString::fromLatin1(kListFailed)));
        return;
    }
    // Making a folder does not enter it. The change into it has to succeed before the next part is
    // made or the folder is listed.
    FStep = TStep::EnterPart;
    FErrorSeen = false;
    Ftp.ChangeDir(FPartPath);
}

// created merely adds a log line. A new folder is listed like any other, since overwriteCheck
// would otherwise compare against the names of the folder listed before it.
void TPublishRun::folderEntered(bool created)
{
    if (created)
        log(quoted(FFolder) + Translate(QStringLiteral(" created.")));
    log(Translate(QStringLiteral("Changed directory to ")) + quoted(FFolder) + QLatin1Char('.'));
    FStep = TStep::ListFolder;
    FErrorSeen = false;
    Ftp.List();
}

void TPublishRun::afterListing()
{
    // A folder is emptied at most once per run. Without FCleaned, a later file that comes back to
    // the folder would have the files this run has stored there deleted.
    if (FJob.DeleteAll && !Ftp.Listing.isEmpty() && !FCleaned.contains(Ftp.InitialDirectory)) {
        FCleaned.append(Ftp.InitialDirectory);
        FCleaned.sort();
        FCleaningFolder = Ftp.InitialDirectory;
        // The names are copied because the deletion spans many replies and ends with a new
        // listing; FDeleteAt walks through this fixed list.
        FDeleteNames = Ftp.Listing;
        FDeleteAt = 0;
        FDeleteFailed = false;
        deleteNext();
        return;
    }
    overwriteCheck();
}

void TPublishRun::deleteNext()
{
    if (FDeleteAt >= FDeleteNames.size()) {
        if (!FDeleteFailed)
            log(Translate(QStringLiteral("All files in ")) + quoted(FCleaningFolder) + Translate(QStringLiteral(" deleted.")));
        // listingDone takes a Relist straight to overwriteCheck, not back to afterListing. Names
        // that could not be deleted therefore count as existing files and are not tried again.
        FStep = TStep::Relist;
        FErrorSeen = false;
        Ftp.List();
        return;
    }
    FStep = TStep::Deleting;
    FErrorSeen = false;
    Ftp.Delete(FDeleteNames[FDeleteAt]);
}

void TPublishRun::fileDeleted()
{
    if (!takeEvent("del", TStep::Deleting))
        return;
    if (!Ftp.Success || FErrorSeen) {
        // The line about the folder is logged at the first failure, the line about the name at
        // each one. A mere refusal goes on with the next name, as the listing may hold entries the
        // server will not delete; an error seen by ftpError ends the run.
        if (!FDeleteFailed)
            log(Translate(QStringLiteral("Some files in ")) + quoted(FCleaningFolder) +
                Translate(QStringLiteral(" could not be deleted.")));
        FDeleteFailed = true;
        log(QStringLiteral("*** ") + quoted(FDeleteNames[FDeleteAt]) + Translate(QStringLiteral(" could not be deleted.")) +
            QStringLiteral(" ***"));
        if (FErrorSeen) {
            quit();
            return;
        }
    }
    ++FDeleteAt;
    deleteNext();
}

void TPublishRun::overwriteCheck()
{
    const QString remote = Ftp.RemoteFile;
    const QString name = remote.mid(remote.lastIndexOf(QLatin1Char('/')) + 1);
    // Compared without regard to case, so "Index.html" on the server counts as existing when
    // "index.html" is to be stored. The result is kept for the log line in fileStored.
    FExisted = Ftp.Listing.contains(name, Qt::CaseInsensitive);
    if (!FExisted) {
        store();
        return;
    }
    const auto skip = [&] {
        log(quoted(remote) + Translate(QStringLiteral(" already existed. Skipped file.")));
        ++FIndex;
        nextFile();
    };
    if (FOverwrite == 2) {
        skip();
        return;
    }
    if (FOverwrite == 1) {
        store();
        return;
    }
    const int answer = FAsker.AskOverwrite(
        quoted(remote) + Translate(QStringLiteral(" already exists on the server. Would you like to overwrite it?")));
    // Events can come in while the question is up. After a Disconnect the step is Ended and the
    // answer must not start another command.
    if (!FRunning || FStep == TStep::Ended)
        return;
    switch (answer) {
    case mrYes:
        store();
        break;
    case mrNoToAll:
        // Rules 1 and 2 have returned above, so the value saved here is the asking one. ftpQuit
        // puts it back, which limits a "to all" answer to this run.
        FSavedOverwrite = FOverwrite;
        FOverwrite = 2;
        emit OverwriteChanged(FOverwrite);
        skip();
        break;
    case mrYesToAll:
        FSavedOverwrite = FOverwrite;
        FOverwrite = 1;
        emit OverwriteChanged(FOverwrite);
        store();
        break;
    case mrNo:
        skip();
        break;
    // An answer that is none of the four ends the whole run, not just this file.
    default:
        quit();
        break;
    }
}

void TPublishRun::store()
{
    FStep = TStep::Storing;
    FErrorSeen = false;
    Ftp.Store();
}

void TPublishRun::fileStored()
{
    if (!takeEvent("up", TStep::Storing))
        return;
    const QString remote = Ftp.RemoteFile;
    // Unlike a failed deletion, a failed store ends the run, and the files after it are not tried.
    // The server's own reply is added to the message when there is one.
    if (!Ftp.Success || FErrorSeen) {
        log(QStringLiteral("*** ") + quoted(remote) + Translate(QStringLiteral(" could not be created.")) +
            QStringLiteral(" ***"));
        // An error has shown its own message already.
        if (FErrorSeen)
            quit();
        else if (Ftp.LastRefusal.isEmpty())
            fail(remote + Translate(QStringLiteral(" could not be created.")));
        else
            fail(remote + Translate(QStringLiteral(" could not be created.")) + QStringLiteral("\n\n") +
                 Translate(QStringLiteral("The server replied: ")) + Ftp.LastRefusal);
        return;
    }
    // FExisted was set from the listing before the store, so it still tells whether a file of that
    // name was there.
    log(quoted(remote) + (FExisted ? Translate(QStringLiteral(" successfully published (overwritten)."))
                                   : Translate(QStringLiteral(" successfully published."))));
    ++FIndex;
    nextFile();
}

void TPublishRun::ftpQuit()
{
    // -1 means that no "to all" answer is waiting to be undone. The signal lets a listener show
    // the restored rule.
    if (FSavedOverwrite != -1) {
        FOverwrite = FSavedOverwrite;
        FSavedOverwrite = -1;
        emit OverwriteChanged(FOverwrite);
    }
    FPublishState = QStringLiteral("quit");
    const QString loggedOut = Translate(QStringLiteral("Logged out."));
    emit ProcessLine(loggedOut);
    emit ProcessLine(QString());
    emit TraceLine(loggedOut);
    emit TraceLine(QString());
    // Cleared before Idle is emitted, so that a listener already finds the run over.
    FRunning = false;
    FStep = TStep::None;
    emit Idle();
    FTimerGeneration = Ftp.Generation();
    Timer1.start();
}

// Shows the message and sets FErrorSeen, but sends no Quit itself: the handler of the running step
// sees the flag and ends the run. Errors after Ended are dropped, so leaving brings up no more
// messages.
void TPublishRun::ftpError(int code, const QString &text)
{
    if (!FRunning || FStep == TStep::Ended)
        return;
    const QString message = FtpErrorMessage(code, text);
    if (!message.isEmpty())
        FAsker.ShowMessage(message);
    FPublishState = QStringLiteral("error");
    FErrorSeen = true;
}

void TPublishRun::untrustedCertificate(const TCertificateFacts &facts)
{
    if (!FRunning || FStep != TStep::Connecting)
        return;
    const QString &fingerprint = facts.Fingerprint;
    for (const QString &reason : facts.Reasons)
        log(QStringLiteral("*** ") + reason + QStringLiteral(" ***"));
    // The answer goes back to the client through Ftp.PinnedKey. A refusal leaves that field as it
    // was and ends nothing here.
    if (!FAsker.AskTrustCertificate(facts)) {
        log(Translate(QStringLiteral("The certificate was not trusted; nothing was sent.")));
        return;
    }
    // The asker's box may have seen the run end.
    if (!FRunning || FStep != TStep::Connecting)
        return;
    // The job and the client both get the key for this run; KeyPinned lets a listener keep it for
    // later ones.
    FJob.PinnedKey = fingerprint;
    Ftp.PinnedKey = fingerprint;
    log(Translate(QStringLiteral("The certificate's public key is pinned for this session: ")) + fingerprint);
    emit KeyPinned(fingerprint);
}

// Works like untrustedCertificate: the question is asked while connecting, the step is checked
// again after the box, and consent reaches the client through Ftp.PlainAllowed. A refusal leaves
// the field unchanged.
void TPublishRun::plainConnection(const QString &server)
{
    if (!FRunning || FStep != TStep::Connecting)
        return;
    log(QStringLiteral("*** ") + Translate(QStringLiteral("The server refused encryption (AUTH TLS and AUTH SSL).")) +
        QStringLiteral(" ***"));
    if (!FAsker.AskPlainConnection(server)) {
        log(Translate(QStringLiteral("Publishing without encryption was refused; nothing was sent.")));
        return;
    }
    if (!FRunning || FStep != TStep::Connecting)
        return;
    FJob.PlainOk = true;
    Ftp.PlainAllowed = true;
    emit PlainAgreed();
}

void TPublishRun::ftpInfo(int code, const QString &text)
{
    QString line = text;
    if ((code == 4 || code == 5) && line.contains(QLatin1String("\r\n"))) {
        const qsizetype at = line.indexOf(QLatin1String("\r\n"));
        const QString rest = line.mid(at + 2);
        ftpInfo(code, line.left(at + 2));
        if (!rest.isEmpty())
            ftpInfo(code, rest);
        return;
    }
    if (line.endsWith(QLatin1String("\r\n")))
        line.chop(2);
    // Codes 4 and 5 feed the trace and 10 the log; the other codes with a case set the status
    // text, and the rest are dropped.
    switch (code) {
    case 0:
        emit StatusText(Translate(QStringLiteral("Connected to ")) + line);
        break;
    case 1:
        emit StatusText(Translate(QStringLiteral("Disconnected")));
        break;
    case 4:
        if (!line.isEmpty())
            emit TraceLine(QStringLiteral("> ") + line);
        break;
    case 5:
        // The whole line is replaced, so the trace shows neither the password nor its length.
        if (line.startsWith(QLatin1String("PASS ")))
            line = QStringLiteral("PASS ****");
        if (!line.isEmpty())
            emit TraceLine(QStringLiteral("< ") + line);
        break;
    case 7:
        emit StatusText(Translate(QStringLiteral("Transferring file: ")) + line + Translate(QStringLiteral(" bytes")));
        break;
    case 9: {
        const QStringList parts = line.split(QLatin1Char(' '));
        // The text has to be two numbers, bytes and milliseconds: "3000 2500" becomes "3 KB
        // transferred in 3 seconds." With any other number of parts the status text stays as it
        // is.
        if (parts.size() == 2)
            emit StatusText(TransferSummary(parts[0].toLongLong(), parts[1].toLongLong()));
        break;
    }
    case 10:
        log(line);
        break;
    case 12:
        emit StatusText(Translate(QStringLiteral("File size: ")) + line);
        break;
    default:
        break;
    }
}

} // namespace orv
