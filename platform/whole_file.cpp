/*
 * Opens files by name for reading, whole, in part or as a stream, and turns each refusal into a
 * text ready to show. Every reader goes through one checked open, which judges kind and size from
 * the status of the descriptor it has just opened and hands that same descriptor on. The question
 * by name alone opens nothing, so its answer holds only for that moment and the readers check
 * again. An empty text means success throughout.
 */
#include "platform/whole_file.h"

#include "platform/scope_exit.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The shift drops any fraction: 64 << 20 gives "64 MiB", while one and a half GiB would read "1
// GiB".
QString sizeText(qint64 bytes)
{
    return bytes >= (qint64(1) << 30) ? QStringLiteral("%1 GiB").arg(bytes >> 30)
                                      : QStringLiteral("%1 MiB").arg(bytes >> 20);
}

// The size comes last because it is only meaningful for a regular file. A file of exactly limit
// bytes passes.
QString statProblem(const QString &fileName, const struct stat &st, qint64 limit)
{
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("\"%1\" is a folder, not a file.").arg(fileName);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("\"%1\" is not a regular file (a device, pipe or socket) and is not read.").arg(fileName);
    if (st.st_size > limit)
        return TooLargeText(fileName, limit);
    return {};
}

// Opens without waiting for a writer, so a pipe is seen for what it is.
int openForReading(const QString &fileName)
{
    return ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// Opens a file to be read whole within limit: its descriptor and status, or -1
// with the reason in problem.
int openChecked(const QString &fileName, qint64 limit, struct stat &st, QString &problem)
{
    const int fd = openForReading(fileName);
    // The status is taken from the descriptor, not the name, so a file put in its place under the
    // same name cannot slip past the checks.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        problem = QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemError(errno));
    } else {
        problem = statProblem(fileName, st, limit);
        if (problem.isEmpty())
            return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

QString TooLargeText(const QString &fileName, qint64 limit)
{
    return QStringLiteral("\"%1\" is larger than %2 and is not read.").arg(fileName, sizeText(limit));
}

QString WholeFileProblem(const QString &fileName, qint64 limit)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemError(errno));
    return statProblem(fileName, st, limit);
}

TWholeFile ReadWholeFile(const QString &fileName, qint64 limit)
{
    TWholeFile result;
    struct stat st {};
    const int fd = openChecked(fileName, limit, st, result.Error);
    if (fd < 0)
        return result;
    // A regular file never blocks; the size may still change while it is read.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Only a hint for the allocation: the loop below reads to the end of the file, whatever size
    // was reported.
    result.Bytes.reserve(qsizetype(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal came before any byte was read, so the call is repeated and nothing is lost.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.Error = QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, systemError(errno));
            break;
        }
        if (n == 0)
            break;
        // Tested before appending, so a file that grows after the check still cannot push Bytes
        // past limit.
        if (result.Bytes.size() + n > limit) {
            result.Error = TooLargeText(fileName, limit);
            break;
        }
        result.Bytes.append(chunk, qsizetype(n));
    }
    ::close(fd);
    if (!result.ok())
        result.Bytes.clear();
    return result;
}

TFileHead ReadFileHead(const QString &fileName, qint64 count)
{
    TFileHead head;
    struct stat st {};
    // The largest limit turns the size check off and leaves only the checks of kind.
    const int fd = openChecked(fileName, std::numeric_limits<qint64>::max(), st, head.Error);
    if (fd < 0)
        return head;
    const TScopeExit closeFile([fd] { ::close(fd); });
    // O_NONBLOCK means nothing to a regular file: it stays set.
    head.Bytes.resize(qsizetype(std::min<qint64>(count, st.st_size)));
    qsizetype got = 0;
    // One read may give fewer bytes than asked for. With count 4096, a file of 10000 bytes fills
    // 4096 and sets Cut; one of 100 bytes fills 100 and does not.
    while (got < head.Bytes.size()) {
        const ssize_t n = ::read(fd, head.Bytes.data() + got, size_t(head.Bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            head.Error = QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, systemError(errno));
            head.Bytes.clear();
            return head;
        }
        if (n == 0)
            break;
        got += n;
    }
    head.Bytes.resize(got);
    head.Cut = st.st_size > got;
    return head;
}

QString ReadWholeFileInto(const QString &fileName, qint64 limit, QByteArray &bytes, TFileNode *node)
{
    // Emptied by resize, not clear, which would give the memory up.
    bytes.resize(0);
    struct stat st {};
    QString problem;
    const int fd = openChecked(fileName, limit, st, problem);
    if (fd < 0)
        return problem;
    // Set before the reading starts, so node is filled even when a read fails later, but left
    // alone when the open is refused.
    if (node)
        *node = {quint64(st.st_dev), quint64(st.st_ino)};
    // Closed also when the buffer cannot be had.
    const TScopeExit closeFile([fd] { ::close(fd); });
    // O_NONBLOCK means nothing to a regular file: it stays set.
    const qsizetype size = qsizetype(st.st_size);
    bytes.resize(size);
    qsizetype got = 0;
    // Stops at the size found at opening, so bytes added since are left out. An empty file skips
    // the loop and succeeds.
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, systemError(errno));
            break;
        }
        // A file of 1000 bytes cut to 600 meanwhile ends here, with got 600 and size 1000.
        if (n == 0) {
            problem = QStringLiteral("Cannot read file \"%1\". The file became shorter while it was read: "
                                     "%2 of %3 bytes came in.")
                          .arg(fileName)
                          .arg(got)
                          .arg(size);
            break;
        }
        got += n;
    }
    if (!problem.isEmpty())
        bytes.resize(0);
    return problem;
}

QString OpenRegularFile(const QString &fileName, qint64 limit, QFile &file, QIODevice::OpenMode flags)
{
    file.close();
    struct stat st {};
    QString problem;
    const int fd = openChecked(fileName, limit, st, problem);
    if (fd < 0)
        return problem;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Opening by descriptor tells the QFile no name, so it is given here for later messages.
    file.setFileName(fileName);
    // Once this succeeds the descriptor belongs to file, which closes it.
    if (!file.open(fd, QIODevice::ReadOnly | flags, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString());
    }
    return {};
}

} // namespace orv
