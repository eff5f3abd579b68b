/*
 * Copies or moves a list of files and folders into one target folder and gathers what was done,
 * skipped, failed or cancelled. Each source path is cleaned, compared with the target and handed
 * to a job, which walks folders entry by entry down to single files. A move tries a rename first
 * when nothing is in the way, and otherwise copies and then removes the source. One job serves the
 * whole list, so an answer for all files and a cancel carry over from source to source, while an
 * error is recorded and the remaining sources still run.
 */
#include "shell/common/file_drops.h"

#include "platform/folder_lister.h"
#include "platform/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

namespace orv {

namespace {

QString clean(const QString &name)
{
    // cleanPath works on the text alone: "/a/b/../c/" becomes "/a/c", without the end slash that
    // would leave fileName() empty, and links stay unresolved.
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    // When either path cannot be examined there is no inode to compare, so the cleaned names
    // decide.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return clean(a) == clean(b);
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

class TDropJob {
public:
    TDropJob(bool move, const TOverwriteQuestion &ask) : FMove(move), FAsk(ask) {}

    TDropResult Result;

    void Drop(const QString &source, const QString &targetFolder)
    {
        const QFileInfo info(source);
        if (!info.exists() && !info.isSymLink()) {
            Result.Errors << TranslateFormat(QStringLiteral("\"%s\" does not exist any more."), {source});
            return;
        }
        const QString target = targetFolder + u'/' + info.fileName();
        // A link to a folder goes to dropFile, so a move renames the link itself and leaves the
        // folder's content alone; a copy of it is reported as not regular.
        if (info.isDir() && !info.isSymLink())
            dropFolder(clean(source), target);
        else
            dropFile(source, target);
    }

private:
    bool FMove;
    const TOverwriteQuestion &FAsk;
    int FAll = 0; // kDropYesToAll or kDropNoToAll once answered so
    QSet<QPair<quint64, quint64>> FVisited;

    // True when the existing target may be replaced.
    bool mayReplace(const QString &target)
    {
        if (FAll == kDropYesToAll)
            return true;
        if (FAll == kDropNoToAll)
            return false;
        const int answer = FAsk ? FAsk(target) : kDropNo;
        // Cancel also returns false below, so the file asked about lands in Skipped, and the loops
        // stop when they next test Cancelled.
        if (answer == kDropCancel)
            Result.Cancelled = true;
        if (answer == kDropYesToAll || answer == kDropNoToAll)
            FAll = answer;
        return answer == kDropYes || answer == kDropYesToAll;
    }

    void dropFile(const QString &source, const QString &target)
    {
        if (Result.Cancelled)
            return;
        const QFileInfo existing(target);
        // exists() follows links, so a link pointing nowhere needs the second test to count as
        // being in the way.
        if (existing.exists() || existing.isSymLink()) {
            if (existing.isDir()) {
                Result.Errors << TranslateFormat(QStringLiteral("\"%s\" is a folder; the file was not put there."),
                                                 {target});
                return;
            }
            if (!mayReplace(target)) {
                Result.Skipped << source;
                return;
            }
        }
        const bool replace = existing.exists() || existing.isSymLink();
        if (FMove && !replace && QFile::rename(source, target)) {
            Result.Done << target;
            return;
        }
        // Only a regular file's content is copied: a device or a pipe would never end.
        if (!QFileInfo(source).isFile()) {
            Result.Errors << TranslateFormat(
                QStringLiteral("\"%s\" is not a regular file or folder and was not copied."), {source});
            return;
        }
        // A copy beside the target first, so that a failed write leaves the old file whole.
        const QString part = QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName() +
                             QStringLiteral(".part");
        // QFile::copy does not overwrite, so a leftover part file would make it fail.
        QFile::remove(part);
        if (!QFile::copy(source, part)) {
            QFile::remove(part);
            Result.Errors << TranslateFormat(QStringLiteral("Could not copy \"%s\" to \"%s\"."), {source, target});
            return;
        }
        // QFile::rename does not overwrite either, so the old target has to go before the part
        // file takes its name.
        if (replace && !QFile::remove(target)) {
            QFile::remove(part);
            Result.Errors << TranslateFormat(QStringLiteral("Could not replace \"%s\"."), {target});
            return;
        }
        if (!QFile::rename(part, target)) {
            QFile::remove(part);
            Result.Errors << TranslateFormat(QStringLiteral("Could not copy \"%s\" to \"%s\"."), {source, target});
            return;
        }
        Result.Done << target;
        // The source goes only once the target is in place; if removal fails, the file is in both
        // Done and Errors.
        if (FMove && !QFile::remove(source))
            Result.Errors << TranslateFormat(QStringLiteral("\"%s\" was copied but could not be removed."), {source});
    }

    void dropFolder(const QString &source, const QString &target)
    {
        if (Result.Cancelled)
            return;
        const QFileInfo existing(target);
        if ((existing.exists() || existing.isSymLink()) && !existing.isDir()) {
            Result.Errors << TranslateFormat(QStringLiteral("\"%s\" is a file; the folder was not put there."), {target});
            return;
        }
        // Whole folder, same file system, nothing in the way: one rename.
        if (FMove && !existing.exists() && QDir().rename(source, target)) {
            Result.Done << target;
            return;
        }
        if (!existing.exists() && !QDir().mkpath(target)) {
            Result.Errors << TranslateFormat(QStringLiteral("Could not create the folder \"%s\"."), {target});
            return;
        }
        bool complete = true;
        QList<TFolderEntry> entries;
        // The entries are gathered before the first is dropped, so a move does not change the
        // folder while it is being read.
        const bool listed = ListFolder(source, [&](const TFolderEntry &entry) { entries << entry; });
        if (!listed) {
            Result.Errors << TranslateFormat(QStringLiteral("Could not read the folder \"%s\"."), {source});
            return;
        }
        for (const TFolderEntry &entry : entries) {
            if (Result.Cancelled)
                return;
            const QString from = source + u'/' + entry.Name;
            const QString to = target + u'/' + entry.Name;
            const int before = int(Result.Errors.size() + Result.Skipped.size());
            if (entry.IsDir) {
                // Each folder once, so that links in a loop end.
                const QPair<quint64, quint64> key(quint64(entry.Device), quint64(entry.Inode));
                if (FVisited.contains(key))
                    continue;
                FVisited.insert(key);
                dropFolder(from, to);
            } else {
                dropFile(from, to);
            }
            // A higher total means something below this entry failed or was skipped: with one
            // error before and one file skipped since, 2 differs from 1, and a moved source folder
            // is kept.
            if (Result.Errors.size() + Result.Skipped.size() != before)
                complete = false;
        }
        // rmdir removes only an empty folder, so anything still inside keeps it.
        if (FMove && complete && !Result.Cancelled)
            QDir().rmdir(source);
        // Two sources of the same name merge into one target folder, which is listed once.
        if (!Result.Done.contains(target))
            Result.Done << target;
    }
};

} // namespace

TDropResult CopyOrMoveFiles(const QStringList &sources, const QString &targetFolder, bool move,
                            const TOverwriteQuestion &askOverwrite)
{
    TDropJob job(move, askOverwrite);
    const QString target = clean(targetFolder);
    if (!QFileInfo(target).isDir()) {
        job.Result.Errors << TranslateFormat(QStringLiteral("The folder \"%s\" does not exist any more."), {target});
        return job.Result;
    }
    for (const QString &name : sources) {
        if (job.Result.Cancelled)
            break;
        const QString source = clean(name);
        // Dropped where it lies already: nothing to do.
        if (sameFile(QFileInfo(source).absolutePath(), target)) {
            job.Result.Skipped << source;
            continue;
        }
        // The added slash keeps siblings apart: for source "/a/b", the target "/a/b/c" lies inside
        // it but "/a/bc" does not.
        if (QFileInfo(source).isDir() && (target == source || target.startsWith(source + u'/'))) {
            job.Result.Errors << TranslateFormat(QStringLiteral("The folder \"%s\" cannot be put into itself."), {source});
            continue;
        }
        job.Drop(source, target);
    }
    return job.Result;
}

} // namespace orv
