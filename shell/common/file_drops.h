// Files and folders dropped on the left pane, copied or moved into a folder.
// Nothing is overwritten unless the user said so; a move deletes a source only
// after it arrived whole.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace orv {

// The answers of the conflict question, as the message box gives them (mrYes ... mrYesToAll).
enum : int { kDropYes = 6, kDropNo = 7, kDropCancel = 2, kDropNoToAll = 9, kDropYesToAll = 10 };

struct TDropResult {
    QStringList Done;    // target names now holding a dropped file
    QStringList Skipped; // sources left alone: answered No, or already in the folder
    QStringList Errors;  // messages, each naming the file
    bool Cancelled = false;
};

// askOverwrite gets the existing target's name and answers with one of the values above.
using TOverwriteQuestion = std::function<int(const QString &target)>;

// Copies or moves every source (a file, or a folder with all below it) into
// targetFolder. A source already in that folder is skipped. A folder is never
// put into itself or below itself.
TDropResult CopyOrMoveFiles(const QStringList &sources, const QString &targetFolder, bool move,
                            const TOverwriteQuestion &askOverwrite);

} // namespace orv
