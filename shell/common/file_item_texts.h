// What the file list shows of a file and the small decisions of the left and
// lower panes that need no window: size, date and attribute texts, type-ahead,
// the copied message list, the filter for thumbnails, a typed width.
#pragma once

#include "shell/common/message_lists.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv {

// size div 1024 + 1 with thousands separators, then " KB": an empty file shows 1 KB.
QString FileSizeText(qint64 size, const QLocale &locale = QLocale());
// The local date in the short format and the time with seconds, midnight included.
QString FileDateText(const QDateTime &modified, const QLocale &locale = QLocale());
// Four characters "rhsa": r not writable, h a dot name; s and a never set here.
QString FileAttributeText(const QString &name, bool writable);

// The first of count names that begins with prefix, both lower-cased; -1 when none.
int TypeAheadMatch(const QString &prefix, int count, const std::function<QString(int)> &nameAt);

// Every line with its head (up to and including the first "~") removed, each
// preceded by CR LF; a line end inside a message stays as it is.
QString CopyResultText(const TMessageList &lines);

// The last of the filters 1..count that shows all pictures: one that holds
// "*.png", "*.jpg", "*.jpeg" and "*.gif", or "*.*"; 0 when none does.
int ThumbnailFilterIndex(int count, const std::function<QString(int)> &filterAt);

// A width made only of digits that fits an int; false for anything else.
bool ParseWidthAnswer(const QString &answer, int &width);

} // namespace orv
