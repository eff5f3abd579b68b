// Streams over a memory-mapped file: TMapStream, and TTextMap with growth on
// write and byte inversion.
//
// A map of a file maps it shared, so every map of that file, in any process,
// sees the same pages. MapName and MutexName are the file's canonical full path
// (two files of one name in different folders are two maps); a map without a
// file is the per-user shared memory object "Map". Writers serialise through
// Lock, an exclusive flock on the file; a read-only map takes no lock.
#pragma once

#include <QString>
#include <QtGlobal>

#include <stdexcept>

namespace orv {

class EMemoryMappedFile : public std::runtime_error {
public:
    explicit EMemoryMappedFile(const QString &message)
        : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

class EMMEndOfFile : public EMemoryMappedFile {
public:
    using EMemoryMappedFile::EMemoryMappedFile;
};

class TMapStream {
public:
    // Open modes: how a file is opened when the map opens without a size.
    enum : quint8 { omCreateNew = 0, omCreateAlways = 1, omOpenExisting = 2, omOpenAlways = 3, omTruncateExisting = 4 };
    // Access hints, passed to the system as advice.
    enum : quint8 { ahNone = 0, ahRandom = 1, ahSequential = 2 };

    explicit TMapStream(const QString &fileName);
    virtual ~TMapStream();
    TMapStream(const TMapStream &) = delete;
    TMapStream &operator=(const TMapStream &) = delete;

    bool Active() const { return FActive; }
    // Opens with the file's size (or DefaultSize for an empty file), or closes.
    void SetActive(bool value);

    const QString &FileName() const { return FFileName; }
    const QString &MapName() const { return FMapName; }
    const QString &MutexName() const { return FMutexName; }
    quint8 OpenMode = omOpenExisting;
    quint8 AccessHint = ahNone;
    bool ReadOnly = true;
    bool Locked() const { return FLocked; }

    qint64 Position() const { return FPosition; }
    // Offsets beyond Size, and negative ones, become Size.
    void SetPosition(qint64 offset);
    qint64 Size() const { return FSize; }
    // Re-maps with the new size: a file grows to it; a smaller size maps less of
    // the file and leaves its bytes as they are.
    void SetSize(qint64 newSize);

    // A negative count, or nothing left, gives 0; fewer bytes left than asked
    // raises EMMEndOfFile.
    virtual qint64 Read(void *buffer, qint64 count);
    virtual qint64 Write(const void *buffer, qint64 count);
    // Origins 0 the start, 1 Position, 2 Size; any other only returns Position.
    virtual qint64 Seek(qint64 offset, int origin);
    // The size a map of an empty file gets.
    virtual qint64 DefaultSize() const { return 64; }
    // Open with a view and a size, or closed with neither.
    virtual bool IsValid() const;

    // Writes the view to the file; false when not active or when that failed.
    bool Flush();
    // Waits for the map's lock without time limit; nothing for a read-only map.
    void Lock();
    void Unlock();

protected:
    void Open(qint64 size);
    void Close();
    // Raised when a mapped file has become shorter than the bytes in use:
    // touching pages past its end would kill the process.
    void checkFileCovers(qint64 end) const;

    uchar *FView = nullptr;

private:
    void openFile(qint64 size);
    void openShared(qint64 size);
    // Maps all of FSize bytes of the descriptor.
    void mapView(int fd);
    // Releases what an open took so far and raises the message.
    [[noreturn]] void failOpen(const QString &message);
    // Unmaps and closes everything; false when the map's handle did not close.
    bool releaseHandles();

    bool FActive = false;
    bool FLocked = false;
    QString FFileName;
    QString FMapName;
    QString FMutexName;
    int FMapHandle = -1; // the file or shared memory object
    int FMutex = -1;     // its own descriptor, so its lock is this map's alone
    qint64 FViewSize = 0;
    qint64 FPosition = 0;
    qint64 FSize = 0;
};

class TTextMap : public TMapStream {
public:
    explicit TTextMap(const QString &fileName);

    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    // Complements every byte; the direction does not matter.
    virtual void InvertText(void *buffer, qint64 count, bool writing);

    // A write past the end first enlarges the map.
    bool AutoGrow = false;
    // Bytes are complemented on the way in and out.
    bool Inverted = false;
};

} // namespace orv
