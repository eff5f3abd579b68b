// Memory-mapped file streams on mmap(MAP_SHARED), flock and shm_open.
#include "platform/map_stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// What a map without a file gets when it is created with no size.
constexpr qint64 kAllocationGranularity = 64 * 1024;

QString sharedMapName()
{
    return QStringLiteral("Map");
}

// The system name of the per-user shared memory object of a map without a file.
QByteArray sharedObjectName(const QString &mapName)
{
    // The user id keeps users apart: user 1000 with the map name "Map" gets
    // "/orvanehtml-1000-Map".
    return "/orvanehtml-" + QByteArray::number(uint(getuid())) + '-' + mapName.toUtf8();
}

// The canonical full path, also for a file that does not exist yet.
QString canonicalPath(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    // canonicalFilePath is empty for a missing file, so its folder is resolved instead and the
    // file name appended.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

int closeHandle(int fd)
{
    return fd < 0 ? 0 : ::close(fd);
}

// Open file descriptions holding a read lock on byte 0 of a shared memory
// object are its users; the last one to close removes the object.
bool holdUse(int fd, short type, bool wait)
{
    // F_OFD locks require l_pid to be zero. They belong to the open file description, so closing
    // FMutex, opened separately on the same object, does not drop the lock held through
    // FMapHandle.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int rc;
    do
        rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

TMapStream::TMapStream(const QString &fileName)
    : FFileName(fileName)
{
    FMapName = fileName.isEmpty() ? sharedMapName() : canonicalPath(fileName);
    FMutexName = FMapName;
}

TMapStream::~TMapStream()
{
    if (!FActive)
        return;
    try {
        Close();
    } catch (const EMemoryMappedFile &) {
        // Nothing can be reported from a destructor; the handles are released.
    }
}

void TMapStream::SetActive(bool value)
{
    if (value == FActive)
        return;
    if (value)
        Open(0);
    else
        Close();
}

void TMapStream::SetPosition(qint64 offset)
{
    // An offset outside 0 to FSize lands at the end: with FSize 100, both -1 and 101 give 100.
    FPosition = offset < 0 || offset > FSize ? FSize : offset;
}

void TMapStream::SetSize(qint64 newSize)
{
    if (!FActive)
        throw EMemoryMappedFile(QStringLiteral("Can't change size while map is not active"));
    if (newSize == FSize)
        return;
    const qint64 position = FPosition;
    // Resizing means closing and reopening, so the view may move to another address. Close also
    // resets the position, which is why it is saved first.
    Close();
    Open(newSize);
    SetPosition(position);
}

void TMapStream::Open(qint64 size)
{
    if (FActive)
        Close();
    if (FFileName.isEmpty())
        openShared(size);
    else
        openFile(size);
    const int advice = AccessHint == ahRandom ? MADV_RANDOM : AccessHint == ahSequential ? MADV_SEQUENTIAL : MADV_NORMAL;
    madvise(FView, size_t(FViewSize), advice);
    // Set last, so an open that throws leaves the map inactive.
    FActive = true;
}

void TMapStream::openFile(qint64 size)
{
    // SetSize reopens with a size. Applying OpenMode again could then empty the file
    // (omCreateAlways) or refuse it because it exists (omCreateNew).
    const quint8 mode = size > 0 ? quint8(omOpenExisting) : OpenMode;
    int flags = O_CLOEXEC;
    switch (mode) {
    case omCreateNew: flags |= O_CREAT | O_EXCL; break;
    case omCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case omOpenAlways: flags |= O_CREAT; break;
    case omTruncateExisting: flags |= O_TRUNC; break;
    default: break;
    }
    // A read-only map reads a file it may not write; truncating needs write access.
    const bool truncates = flags & O_TRUNC;
    flags |= ReadOnly && !truncates ? O_RDONLY : O_RDWR;
    const QByteArray path = QFile::encodeName(FFileName);
    // Without waiting for a writer, so a FIFO in the file's place is refused, not waited on.
    const int fd = ::open(path.constData(), flags | O_NONBLOCK, 0666);
    if (fd < 0)
        throw EMemoryMappedFile(QStringLiteral("Could not open file %1").arg(FFileName));
    struct stat kind = {};
    if (fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
        ::close(fd);
        const QString cause = S_ISDIR(kind.st_mode) ? QStringLiteral("it is a folder")
                                                    : QStringLiteral("it is not a regular file (a device, pipe or socket)");
        throw EMemoryMappedFile(QStringLiteral("Could not open file %1: %2").arg(FFileName, cause));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FMapHandle = fd;
    FMapName = canonicalPath(FFileName);
    FMutexName = FMapName;

    struct stat st = {};
    const qint64 fileSize = fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    // A given size wins, then the file's own, then the default for an empty file. With a 5000-byte
    // file, size 8000 enlarges a writable file to 8000; size 3000 maps the first 3000 bytes and
    // leaves the file's length alone.
    FSize = size > 0 ? size : fileSize > 0 ? fileSize : DefaultSize();
    // A writable map enlarges its file; a read-only one cannot reach past the end.
    if (FSize > fileSize && (ReadOnly || ftruncate(fd, off_t(FSize)) != 0)) {
        failOpen(QStringLiteral("Couldn't create map"));
    }
    // flock works per open file description, so this second open lets two streams exclude each
    // other even within one process. A read-only map skips it, and its Lock returns at once.
    if (!ReadOnly)
        FMutex = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    mapView(fd);
}

void TMapStream::openShared(qint64 size)
{
    const QByteArray name = sharedObjectName(FMapName);
    int fd = shm_open(name.constData(), O_RDWR | O_CLOEXEC, 0600);
    qint64 existing = 0;
    if (fd >= 0) {
        struct stat st = {};
        existing = fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
    } else {
        fd = shm_open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        FSize = 0;
        throw EMemoryMappedFile(QStringLiteral("Couldn't create map"));
    }
    FMapHandle = fd;
    // This read lock marks the stream as a user of the object; releaseHandles tests for such locks
    // before removing it.
    holdUse(fd, F_RDLCK, true);
    // An object another map holds keeps its size; a new one gets the size asked for.
    FSize = existing > 0 ? existing : size > 0 ? size : kAllocationGranularity;
    if (existing == 0 && ftruncate(fd, off_t(FSize)) != 0) {
        failOpen(QStringLiteral("Couldn't create map"));
    }
    if (!ReadOnly)
        FMutex = shm_open(name.constData(), O_RDONLY | O_CLOEXEC, 0600);
    mapView(fd);
}

// Ends a partly finished open. FSize is cleared because IsValid expects an inactive map to have no
// handle, view or size. It always throws, so callers need no return after it.
void TMapStream::failOpen(const QString &message)
{
    releaseHandles();
    FSize = 0;
    throw EMemoryMappedFile(message);
}

void TMapStream::mapView(int fd)
{
    void *view = mmap(nullptr, size_t(FSize), ReadOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED)
        failOpen(QStringLiteral("Could not create map view"));
    FView = static_cast<uchar *>(view);
    FViewSize = FSize;
}

bool TMapStream::releaseHandles()
{
    if (FView)
        munmap(FView, size_t(FViewSize));
    FView = nullptr;
    FViewSize = 0;
    // The write lock is granted only when no other stream holds a read lock, so success means this
    // is the last user. The test comes before FMapHandle closes, and it must not wait, or closing
    // would hang until the others left.
    if (FFileName.isEmpty() && FMapHandle >= 0 && holdUse(FMapHandle, F_WRLCK, false))
        shm_unlink(sharedObjectName(FMapName).constData());
    closeHandle(FMutex);
    FMutex = -1;
    FLocked = false;
    const bool closed = closeHandle(FMapHandle) == 0;
    FMapHandle = -1;
    return closed;
}

void TMapStream::Close()
{
    if (!ReadOnly)
        Flush();
    const bool closed = releaseHandles();
    FPosition = 0;
    FSize = 0;
    FActive = false;
    // Thrown only after the state is reset, so the map counts as closed even when this fails.
    if (!closed)
        throw EMemoryMappedFile(QStringLiteral("Couldn't close map handle"));
}

bool TMapStream::IsValid() const
{
    const bool any = FMapHandle >= 0 || FView || FSize > 0;
    const bool all = FMapHandle >= 0 && FView && FSize > 0;
    return FActive ? all : !any;
}

bool TMapStream::Flush()
{
    if (!FActive || !FView)
        return false;
    // A lock the caller holds stays held.
    const bool took = !FLocked;
    if (took)
        Lock();
    const bool ok = msync(FView, size_t(FViewSize), MS_SYNC) == 0;
    if (took)
        Unlock();
    return ok;
}

void TMapStream::Lock()
{
    // The lock is not counted: a second Lock does nothing and one Unlock releases it. Flush and
    // Write therefore remember whether they took it.
    if (FLocked || FMutex < 0)
        return;
    int rc;
    do
        rc = flock(FMutex, LOCK_EX);
    while (rc < 0 && errno == EINTR);
    FLocked = rc == 0;
}

void TMapStream::Unlock()
{
    if (!FLocked || FMutex < 0)
        return;
    flock(FMutex, LOCK_UN);
    FLocked = false;
}

void TMapStream::checkFileCovers(qint64 end) const
{
    // Touching a mapped page wholly past the end of the file raises SIGBUS, which no catch block
    // sees. Checking before the copy reports an already shortened file as an exception.
    struct stat st = {};
    if (FMapHandle >= 0 && fstat(FMapHandle, &st) == 0 && qint64(st.st_size) < end)
        throw EMemoryMappedFile(QStringLiteral("The file %1 was shortened while mapped").arg(FMapName));
}

qint64 TMapStream::Read(void *buffer, qint64 count)
{
    // With 10 bytes left, a request for 20 throws and copies nothing; at the very end the result
    // is 0. Unlike Write, this takes no lock, so a caller who must keep writers out calls Lock
    // first.
    const qint64 left = FSize - FPosition;
    if (count < 0 || left <= 0)
        return 0;
    if (left < count)
        throw EMMEndOfFile(QStringLiteral("Cannot read beyond end of file"));
    checkFileCovers(FPosition + count);
    std::memcpy(buffer, FView + FPosition, size_t(count));
    FPosition += count;
    return count;
}

qint64 TMapStream::Write(const void *buffer, qint64 count)
{
    if (ReadOnly)
        throw EMemoryMappedFile(QStringLiteral("The memory map %1 is readonly").arg(FMapName));
    // The map is not grown here: at position 90 of 100, 10 bytes fit and 11 throw.
    const qint64 end = FPosition + count;
    if (count < 0 || end <= 0)
        return 0;
    if (end > FSize)
        throw EMMEndOfFile(QStringLiteral("Cannot write beyond end of file"));
    checkFileCovers(end);
    const bool took = !FLocked;
    if (took)
        Lock();
    std::memcpy(FView + FPosition, buffer, size_t(count));
    if (took)
        Unlock();
    FPosition = end;
    return count;
}

qint64 TMapStream::Seek(qint64 offset, int origin)
{
    // Origin 0 counts from the start, 1 from the current position, 2 from the end: Seek(-10, 2) in
    // a 100-byte map gives 90. Another origin leaves the position alone.
    switch (origin) {
    case 0: SetPosition(offset); break;
    case 1: SetPosition(FPosition + offset); break;
    case 2: SetPosition(FSize + offset); break;
    default: break;
    }
    return FPosition;
}

TTextMap::TTextMap(const QString &fileName)
    : TMapStream(fileName)
{
    // Open passes the hint to madvise, so it has to be set before the map is opened.
    AccessHint = ahSequential;
}

qint64 TTextMap::Read(void *buffer, qint64 count)
{
    const qint64 n = TMapStream::Read(buffer, count);
    if (Inverted && n > 0)
        InvertText(buffer, n, false);
    return n;
}

qint64 TTextMap::Write(const void *buffer, qint64 count)
{
    // At position 90 of 100, writing 20 bytes asks for size 110, and SetSize restores position 90.
    // A read-only map is left for the base Write to refuse.
    if (!ReadOnly && AutoGrow && count > 0 && Position() + count > Size())
        SetSize(Position() + count);
    if (!Inverted || count <= 0)
        return TMapStream::Write(buffer, count);
    QByteArray copy(static_cast<const char *>(buffer), qsizetype(count));
    InvertText(copy.data(), count, true);
    return TMapStream::Write(copy.constData(), count);
}

// The complement undoes itself, 0x41 to 0xBE and back, so reading and writing share one loop and
// the direction flag goes unused.
void TTextMap::InvertText(void *buffer, qint64 count, bool)
{
    auto *bytes = static_cast<uchar *>(buffer);
    for (qint64 i = 0; i < count; ++i)
        bytes[i] = uchar(~bytes[i]);
}

} // namespace orv
