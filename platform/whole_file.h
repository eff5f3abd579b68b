// Reading a file whole, safely: only a regular file is read (a pipe would hang the
// reader, a device never end), and only up to a limit, so a damaged or hostile
// name cannot stall the program or fill its memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orv {

// Documents and site files the user opens or a tool reads.
inline constexpr qint64 kDocumentReadLimit = qint64(2) << 30;
// The program's own files: settings, macros, projects, dictionaries.
inline constexpr qint64 kOwnFileReadLimit = qint64(64) << 20;

struct TWholeFile {
    QByteArray Bytes;
    // Empty when the file was read; else why not, ready to show.
    QString Error;
    bool ok() const { return Error.isEmpty(); }
};

// The words for a file past the limit: "\"name\" is larger than 64 MiB and is not read."
QString TooLargeText(const QString &fileName, qint64 limit);

// Why the file cannot be read whole within limit, or an empty text when it can. It
// follows symbolic links, so a link to a device or a pipe is refused too.
QString WholeFileProblem(const QString &fileName, qint64 limit);

// The file's bytes, or the reason it was not read.
TWholeFile ReadWholeFile(const QString &fileName, qint64 limit);

// At most the first count bytes of a file of any size, with the same checks:
// what is no regular file is refused, unread. Cut says whether more followed.
struct TFileHead : TWholeFile {
    bool Cut = false;
};
TFileHead ReadFileHead(const QString &fileName, qint64 count);

// The bytes the file held when it was opened, into bytes, whose memory is used
// again from one file to the next; the reason it was not read, or an empty text.
// A file that gives fewer bytes than it had was cut while it was read: refused,
// as a load refuses it; bytes is then empty.
// With node, the device and inode of the file read go there.
struct TFileNode {
    quint64 Device = 0;
    quint64 Inode = 0;
};
QString ReadWholeFileInto(const QString &fileName, qint64 limit, QByteArray &bytes, TFileNode *node = nullptr);

// For a read that streams a big file (an upload, a copy): file opened for reading
// on a regular file within limit, found so without waiting on a pipe; else the
// reason it is not, and file stays closed. Extra flags (Unbuffered) go with ReadOnly.
QString OpenRegularFile(const QString &fileName, qint64 limit, QFile &file,
                        QIODevice::OpenMode flags = QIODevice::NotOpen);

} // namespace orv
