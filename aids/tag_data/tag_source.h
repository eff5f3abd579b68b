// The tag database's source text: tag.dat's definition lines with named groups
// of shared attribute lines, read, expanded and checked.
//
// The source is UTF-8 and holds, line by line:
//   - definition lines as tag.dat holds them: one TAB for a tag line, two for
//     an attribute or a tag's "!HINT", three for a value, keyword or an
//     attribute's "!HINT"; fields separated by "~";
//   - blank lines and lines beginning with "#", which are skipped;
//   - "root TEXT", the first line of tagonly.dat;
//   - "group NAME", which starts a group: the definition lines that follow,
//     written as under a tag, up to the next tag line or "root"/"group" line;
//   - two TABs and "@NAME" under a tag or in a later group: the group's lines.
//     Under a tag each of them keeps only the support bits the tag has; one
//     left with none is not the tag's and is dropped with the lines below it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

struct TTagSourceError {
    int Line = 0; // of the source, from 1
    QString Message;
};

struct TTagSource {
    QString Root = QStringLiteral("Tags");
    // tag.dat's lines, leading TABs included, with every group use expanded.
    QStringList Lines;
    // In the order of their lines; the source is usable only when there are none.
    QList<TTagSourceError> Errors;

    bool ok() const { return Errors.isEmpty(); }
    // tagonly.dat's lines: the root line, then every tag line of Lines.
    QStringList TagOnlyLines() const;
};

TTagSource ReadTagSource(const QByteArray &bytes);

// "file:line: message", the form compilers use, so that editors can jump there.
QString FormatTagSourceError(const QString &fileName, const TTagSourceError &error);

} // namespace orv
