// The stored form of the tag database file: its definition lines as UTF-8, each
// ended by CR LF, with every byte complemented.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orv {

// Lines at CR, LF or CR LF. A line end at the very end opens no further line,
// and a NUL character ends the text.
QStringList SplitTagLines(const QString &text);

// The lines as UTF-8, each followed by CR LF: the form of tagonly.dat.
QByteArray JoinTagLines(const QStringList &lines);

// Every byte as 255 minus itself; applying it twice gives the bytes back.
QByteArray ComplementBytes(QByteArray bytes);

// The stored bytes of tag.dat. The lines must hold no CR, LF or NUL, which
// would not come back as they went in.
QByteArray EncodeTagDatabase(const QStringList &lines);

// The lines of tag.dat's text once its complement is undone: it ends at the
// first byte that was stored as 0 or 255 (255 or 0 here), is read as the
// program's data files are (UTF-8, else Windows-1252) and split with SplitTagLines.
QStringList DecodeTagText(QByteArray plain);

// tag.dat's lines: the complement is undone up to the first stored 0, the text
// is read as the program's data files are (UTF-8, else Windows-1252) and split
// with SplitTagLines.
QStringList DecodeTagDatabase(const QByteArray &stored);

} // namespace orv
