// Numbered backups on save.
#include "shell/common/backups.h"

#include "editor/text/text_file_io.h"
#include "platform/ini_file.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#include <sys/stat.h>

namespace orv {

namespace {

const QString kBackup = QStringLiteral("backup");

void appendLog(const QString &logName, const QString &line)
{
    const bool exists = QFileInfo::exists(logName);
    QFile log(logName);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFileSaveError(QStringLiteral("Cannot write \"%1\". %2").arg(logName, log.errorString()));
    // It names every saved file: for the user alone.
    if (!exists)
        ::fchmod(log.handle(), 0600);
    QByteArray bytes;
    if (!exists)
        bytes = "# This file keeps track of backup operations. DO NOT EDIT!\r\n";
    bytes += line.toUtf8() + "\r\n";
    if (log.write(bytes) != bytes.size() || !log.flush())
        throw EFileSaveError(QStringLiteral("Cannot write \"%1\". %2").arg(logName, log.errorString()));
}

// The number of a file of ours: eight digits and ".bak"; 0 for any other name.
int backupNumber(const QString &fileName)
{
    if (fileName.size() != 12 || !fileName.endsWith(QLatin1String(".bak")))
        return 0;
    int number = 0;
    for (int i = 0; i < 8; ++i) {
        const char16_t c = fileName[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        number = number * 10 + (c - u'0');
    }
    return number <= kLastBackupNumber ? number : 0;
}

// Oldest first by number, counted back round the ring from the one just made:
// a document's own old time says nothing about when its backup was made.
void applySizeLimit(const QString &folder, qint64 limit, int newest)
{
    struct TBackup {
        QString path;
        qint64 size;
        int age;
    };
    QList<TBackup> backups;
    qint64 total = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.bak")}, QDir::Files)) {
        const int number = backupNumber(file.fileName());
        if (number == 0)
            continue;
        const int age = (newest - number + kLastBackupNumber) % kLastBackupNumber;
        backups.append({file.absoluteFilePath(), file.size(), age});
        total += file.size();
    }
    std::sort(backups.begin(), backups.end(), [](const TBackup &a, const TBackup &b) { return a.age > b.age; });
    for (qsizetype i = 0; i + 1 < backups.size() && total > limit; ++i)
        if (backups[i].age != 0 && QFile::remove(backups[i].path))
            total -= backups[i].size;
}

// Writes the copy beside the target and renames it over, so a failed copy leaves
// an older backup of that number whole. The copy keeps the document's time, and
// its permission bits, never more: a private page's backup is private too.
bool copyOver(const QFileInfo &source, const QString &target)
{
    QFile in;
    QSaveFile out(target);
    struct stat st {};
    // A page swapped for a pipe or a device, or grown past what a page may be, is not copied.
    if (!OpenRegularFile(source.absoluteFilePath(), kDocumentReadLimit, in).isEmpty()
        || ::fstat(in.handle(), &st) != 0 || !out.open(QIODevice::WriteOnly)
        || ::fchmod(out.handle(), st.st_mode & 0777) != 0)
        return false;
    constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), kChunk);
        // An unfinished copy is never committed: QSaveFile drops it.
        if (n < 0 || out.write(buffer.constData(), n) != n)
            return false;
        if (n == 0)
            break;
    }
    if (!out.flush())
        return false;
    out.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
    return out.commit();
}

} // namespace

QString BackupFileName(const QString &configDir, int number)
{
    return configDir + QStringLiteral("backups/") + QStringLiteral("%1.bak").arg(number, 8, 10, QLatin1Char('0'));
}

void Makebackup(TIniFile &ini, const QString &configDir, bool enabled, const QString &fileName, const QDateTime &now)
{
    const QFileInfo source(fileName);
    if (!enabled || fileName.isEmpty() || !source.isFile())
        return;
    int number = ini.ReadInteger(kBackup, QStringLiteral("lastnum"), 1);
    const int keep = ini.ReadInteger(kBackup, QStringLiteral("maxnum"), 10);
    if (number > kLastBackupNumber || number < 1)
        number = 1;
    ini.WriteInteger(kBackup, QStringLiteral("lastnum"), number + 1);

    // The copy keep numbers back goes, counted round the wrap.
    if (keep > 0 && keep < kLastBackupNumber) {
        int old = number - keep;
        if (old < 1)
            old += kLastBackupNumber;
        QFile::remove(BackupFileName(configDir, old));
    }

    const QString target = BackupFileName(configDir, number);
    const bool copied = copyOver(source, target);

    appendLog(configDir + QStringLiteral("backups/access.log"),
              now.toString(QStringLiteral("MM/dd/yy HH:mm:ss")) + QStringLiteral(": ")
                  + (copied ? QStringLiteral("OK ") : QStringLiteral("FAILED ")) + source.absoluteFilePath()
                  + QStringLiteral(" -> ") + target);

    const qint64 maxSize = qint64(ini.ReadInteger(kBackup, QStringLiteral("maxsize"), 3)) * 1048576;
    applySizeLimit(configDir + QStringLiteral("backups"), maxSize, number);
}

} // namespace orv
