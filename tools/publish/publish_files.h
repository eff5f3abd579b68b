// The publishing window's logic without a window: remote paths and transfer
// modes of local files, the local-root guess, and the named sessions (server
// settings, one file per session).
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

class TIniFile;

// Transfer modes, also the state images of the remote-path nodes.
inline constexpr int kTransferAscii = 1;
inline constexpr int kTransferBinary = 2;
// State images of the file nodes.
inline constexpr int kPublishFileFound = 4;
inline constexpr int kPublishFileMissing = 5;

struct TRemotePathOptions {
    QString LocalRoot, RemoteRoot;
    bool AllInInitialDir = false;    // "Put all files in intial directory"
    bool CaseSensitiveRoot = false;  // "Case sensitive local root"
};

// The remote path of a local POSIX path, with backslashes. The local root
// shrinks by whole folders until it is a prefix of the file, and the remote
// root by as many; with no local root the file's own leading "\" goes.
QString MapRemotePath(const QString &file, const TRemotePathOptions &options);

// True when the loader would keep the file's line ends as LF: LF is its most
// frequent line end. False for a file without line ends or one that cannot be read.
bool HasUnixLineBreaks(const QString &file);

// transferType 0 automatic, 1 binary, 2 ASCII: HTML, Perl and JavaScript files
// follow it, every other file is binary.
int GetTransferMode(const TIniFile &ini, const QString &file, int transferType);

// The longest common beginning of the folders (each ending with "/"), without
// regard to case, cut back to its last "/"; one folder is itself; none, or an
// empty beginning, gives current.
QString GuessLocalRoot(const QStringList &folders, const QString &current);

// A session name that names a file inside the sessions folder: not "", "." or
// "..", and holding no "/", "\" or NUL.
bool ValidSessionName(const QString &name);

struct TPublishSession {
    QString FTPServer, Port = QStringLiteral("21"), Username, Password, Localroot, Remoteroot;
    int Overwrite = 0;    // 0 ask, 1 overwrite, 2 don't overwrite
    int Transfertype = 0; // 0 automatic, 1 binary, 2 ASCII
    bool deleteall = false, noconfirm = false, dirlist = false, RootCase = false;
    // The public-key fingerprint of a server certificate the user trusted.
    QString PinnedKey;
    // The user agreed to publish without encryption to a server that offers none.
    bool PlainOk = false;
    // The stored password could not be opened here (no readable key): an empty
    // password then leaves the stored one as it is, for when the key is back.
    bool KeepStoredPassword = false;
};

struct TSessionLoad {
    TPublishSession Session;
    // The file is there but no session file (no [main] section, or larger
    // than any session): nothing was read from it.
    bool Damaged = false;
    // A sealed password that would not open (another key): the password is empty.
    bool PasswordLost = false;
    // Why a damaged file could not be read (no regular file, too large); empty otherwise.
    QString Problem;
};

// Whether bytes can be a session file: one with its [main] section (damaged
// lines in it are passed over), or one without settings at all.
bool ReadsAsSession(QByteArrayView bytes);
// Every key it can read; defaults for the rest, also for values out of range.
TSessionLoad LoadSession(const QString &path);
// The password goes sealed; when it cannot be sealed it is left out and the
// reason returned. Throws EIniFileError when the file cannot be written.
QString SaveSession(const QString &path, const TPublishSession &session);

// The names of the folder's "*.ini" files without the extension, sorted
// without regard to case. What a save cut short left ("<name>.ini.XXXXXX") is removed.
QStringList ListSessions(const QString &sessionsFolder);

} // namespace orv
