// The backup log as the restore window reads it: which lines name a copy that
// can still be restored, and the lines the log keeps.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orv {

struct TBackupRow {
    QString Name, Directory, Date; // Directory ends in "/"
    int Number = 0;
};

struct TBackupLogScan {
    QStringList Lines;      // what the log keeps, in its order
    QList<TBackupRow> Rows; // the newest record of each copy first
};

// A text file's lines from its bytes (a template, a project file): any encoding
// the platform codec reads for the whole file, any line ends, no empty line after the last line end.
QStringList SplitFileLines(const QByteArray &bytes);

// Walks the log from its end: comments stay; a line that is no successful record,
// repeats a copy's number, or names a copy hasCopy does not find is dropped.
TBackupLogScan ScanBackupLog(const QStringList &lines, const std::function<bool(int number)> &hasCopy);

// The log's "MM/dd/yy HH:mm:ss" (years below 70 in this century); nullopt for any other text.
std::optional<QDateTime> ParseBackupDate(const QString &text);

// Ascending order of two rows by a column (0 name, 1 folder, 2 date, 3 warning).
// Dates that do not parse come after the others, by name among themselves.
int CompareBackupRows(const TBackupRow &a, const TBackupRow &b, const QString &warningA, const QString &warningB,
                      int column);

} // namespace orv
