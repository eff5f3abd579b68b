// Writing a file's new bytes over its old ones as every save does: whole or not
// at all, with the file's mode kept exactly and its other names kept.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace orv {

// Why a replacement did not happen; the old file is whole.
struct TReplaceFailure {
    bool Failed = false;
    // False when the new file could not even be made (or the old one opened).
    bool Created = true;
    int Error = 0;      // errno of the refused call, 0 when not known
    QString SystemText; // the system's words for it
    // Where the old bytes are kept when putting them back failed too; else empty.
    QString KeptIn;
    // In words for the user: the cause (WriteFailureCause), and where the old
    // text is when it is kept aside.
    QString Cause() const;
};

// A file of one link gets a file beside it that is renamed over it when whole
// (symbolic links followed), with the old file's owner, group and permission
// bits exactly, none added. A file of several hard links, and one whose owner
// or group this writer may not give a new file, is written in place, so that
// its other names see the new text and it stays whose it was, after its old
// bytes were copied to a file of their own beside it, which goes once the
// write succeeded and serves to put the old bytes back when it failed. Touches nothing but the file and that copy, so
// any thread may use one.
class TFileReplacement {
public:
    explicit TFileReplacement(const QString &fileName);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement &) = delete;
    TFileReplacement &operator=(const TFileReplacement &) = delete;

    // After the first failure nothing more is written; Commit reports it.
    void Write(const char *data, qsizetype size);
    // Nothing of what was written reaches the file.
    void Cancel();
    // True when the file holds exactly what was written; else Failure says why.
    bool Commit();
    const TReplaceFailure &Failure() const { return FFailure; }

private:
    void fail(int error, const QString &systemText, bool created = true);
    void openInPlace(const QByteArray &path);
    bool commitInPlace();

    QString FFileName;
    std::unique_ptr<QSaveFile> FSave; // one link
    int FInPlace = -1;                // several links: the file, open for writing
    QByteArray FPending;              // several links: the new bytes, written at Commit
    TReplaceFailure FFailure;
    bool FDone = false;
};

// The copies of a file's old bytes that in-place writes of it left beside it
// (a save killed half-way, when they are the only way back), owned by this
// user, in name order.
QStringList LeftOldCopies(const QString &fileName);

// Writes bytes over the file with a TFileReplacement: true, or false with why.
bool ReplaceFileBytes(const QString &fileName, const QByteArray &bytes, TReplaceFailure &failure);

} // namespace orv
