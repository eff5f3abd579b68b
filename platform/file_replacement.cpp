#include "platform/file_replacement.h"

#include "platform/write_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes everything at offset; false with errno set when the file took less.
bool writeAllAt(int fd, const char *data, qsizetype size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// The file's bytes from its start, read through fd; false with errno set.
bool readAll(int fd, QByteArray &bytes)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    bytes.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return true;
}

// Puts bytes in place of everything the file holds; false with errno set.
bool overwrite(int fd, const QByteArray &bytes)
{
    return writeAllAt(fd, bytes.constData(), bytes.size(), 0) && ::ftruncate(fd, off_t(bytes.size())) == 0 &&
           ::fsync(fd) == 0;
}

// Gives the new file fd the owner and group of the old one where they differ;
// false when the system does not let this writer give them.
bool giveOwner(int fd, const struct stat &old)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    const uid_t owner = now.st_uid == old.st_uid ? uid_t(-1) : old.st_uid;
    const gid_t group = now.st_gid == old.st_gid ? gid_t(-1) : old.st_gid;
    return (owner == uid_t(-1) && group == gid_t(-1)) || ::fchown(fd, owner, group) == 0;
}

// The copy of a file's old bytes is named ".NAME.old-" and six characters of mkostemp's.
QString oldCopyPrefix(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".old-");
}

constexpr int kOldCopyUnique = 6;

} // namespace

QStringList LeftOldCopies(const QString &fileName)
{
    const QFileInfo prefix(oldCopyPrefix(fileName));
    QStringList copies;
    // Compared by hand: the page's own name may hold a wildcard's characters.
    const QStringList names =
        QDir(prefix.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (name.size() != prefix.fileName().size() + kOldCopyUnique || !name.startsWith(prefix.fileName()))
            continue;
        const QString path = prefix.absolutePath() + u'/' + name;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            copies << path;
    }
    return copies;
}

QString TReplaceFailure::Cause() const
{
    // The system's words for errno, as a clause: "no such file or directory".
    QString words = Error != 0 ? systemText(Error) : SystemText;
    if (Error != 0 && !words.isEmpty())
        words = words.left(1).toLower() + words.mid(1);
    QString cause = WriteFailureCause(Error, words);
    if (!KeptIn.isEmpty())
        cause += (cause.isEmpty() ? QString() : QStringLiteral("; ")) +
                 QStringLiteral("the old text is kept in \"%1\"").arg(KeptIn);
    return cause;
}

TFileReplacement::TFileReplacement(const QString &fileName) : FFileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat st {};
    const bool exists = ::stat(path.constData(), &st) == 0;
    if (exists && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        openInPlace(path);
        return;
    }
    FSave = std::make_unique<QSaveFile>(fileName);
    errno = 0;
    if (!FSave->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        int error = errno;
        // Refused before any call of the system's (a file the user may not write):
        // ask the system why.
        if (exists && ::access(path.constData(), W_OK) != 0)
            error = errno;
        fail(error, FSave->errorString(), false);
        return;
    }
    if (!exists)
        return;
    if (!giveOwner(FSave->handle(), st)) {
        // The new file would change hands (another user's page saved by this
        // one): write in place after the copy, as for a file of several names.
        FSave->cancelWriting();
        FSave.reset();
        openInPlace(path);
        return;
    }
    // QSaveFile maps the permissions it reads back to bits and adds the owner's
    // write bit wherever the caller may write (always, for root): the old bits
    // exactly, also after a change of owner, which clears the set-id bits.
    if (::fchmod(FSave->handle(), st.st_mode & 07777) != 0)
        fail(errno, systemText(errno));
}

void TFileReplacement::openInPlace(const QByteArray &path)
{
    FInPlace = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (FInPlace < 0 && errno == EACCES)
        FInPlace = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (FInPlace < 0)
        fail(errno, systemText(errno), false);
}

TFileReplacement::~TFileReplacement()
{
    if (!FDone)
        Cancel();
}

void TFileReplacement::fail(int error, const QString &text, bool created)
{
    if (FFailure.Failed)
        return;
    FFailure.Failed = true;
    FFailure.Created = created;
    FFailure.Error = error;
    FFailure.SystemText = text;
}

void TFileReplacement::Write(const char *data, qsizetype size)
{
    if (FFailure.Failed || FDone)
        return;
    if (FInPlace >= 0) {
        FPending.append(data, size);
        return;
    }
    while (size > 0) {
        errno = 0;
        const qint64 n = FSave->write(data, size);
        if (n <= 0) {
            const int error = errno;
            fail(error, FSave->errorString());
            return;
        }
        data += n;
        size -= qsizetype(n);
    }
}

void TFileReplacement::Cancel()
{
    FDone = true;
    if (FSave)
        FSave->cancelWriting();
    if (FInPlace >= 0) {
        ::close(FInPlace);
        FInPlace = -1;
    }
    FPending = QByteArray();
}

bool TFileReplacement::Commit()
{
    if (FDone)
        return !FFailure.Failed;
    if (FInPlace >= 0) {
        const bool written = !FFailure.Failed && commitInPlace();
        Cancel();
        return written;
    }
    if (!FFailure.Failed && FSave) {
        errno = 0;
        if (!FSave->commit()) {
            const int error = errno;
            fail(error, FSave->errorString());
        }
    }
    Cancel();
    return !FFailure.Failed;
}

bool TFileReplacement::commitInPlace()
{
    QByteArray old;
    if (!readAll(FInPlace, old)) {
        // Opened for writing only: a second try at reading, which says why not.
        const int reader = ::open(QFile::encodeName(FFileName).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        const bool read = reader >= 0 && readAll(reader, old);
        const int error = errno;
        if (reader >= 0)
            ::close(reader);
        if (!read) {
            fail(error, systemText(error));
            return false;
        }
    }
    // The copy of the old bytes, under a name of its own that nothing else has.
    QByteArray pattern = QFile::encodeName(oldCopyPrefix(FFileName) + QStringLiteral("XXXXXX"));
    const int copy = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (copy < 0) {
        fail(errno, systemText(errno));
        return false;
    }
    const QString copyName = QFile::decodeName(pattern);
    if (!overwrite(copy, old)) {
        const int error = errno;
        ::close(copy);
        ::unlink(pattern.constData());
        fail(error, systemText(error));
        return false;
    }
    ::close(copy);
    if (overwrite(FInPlace, FPending)) {
        ::unlink(pattern.constData());
        return true;
    }
    const int error = errno;
    fail(error, systemText(error));
    // The old bytes took their room before, so they fit again.
    if (overwrite(FInPlace, old))
        ::unlink(pattern.constData());
    else
        FFailure.KeptIn = copyName;
    return false;
}

bool ReplaceFileBytes(const QString &fileName, const QByteArray &bytes, TReplaceFailure &failure)
{
    TFileReplacement file(fileName);
    file.Write(bytes.constData(), bytes.size());
    const bool written = file.Commit();
    failure = file.Failure();
    return written;
}

} // namespace orv
