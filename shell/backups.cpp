// Numbered backups on save.
#include "shell/backups.h"

#include "editor/text/text_file_io.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orv {

namespace {

const QString kBackup = QStringLiteral("backup");

void appendLog(const QString &logName, const QString &line)
{
    const bool exists = QFileInfo::exists(logName);
    QFile log(logName);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFileSaveError(QStringLiteral("Cannot write \"%1\". %2").arg(logName, log.errorString()));
    QByteArray bytes;
    if (!exists)
        bytes = "# This file keeps track of backup operations. DO NOT EDIT!\r\n";
    bytes += line.toUtf8() + "\r\n";
    if (log.write(bytes) != bytes.size() || !log.flush())
        throw EFileSaveError(QStringLiteral("Cannot write \"%1\". %2").arg(logName, log.errorString()));
}

void applySizeLimit(const QString &folder, qint64 limit)
{
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.bak")}, QDir::Files);
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return CompareBackupDate(a, b) < 0; });
    for (qsizetype i = 0; i + 1 < files.size() && total > limit; ++i)
        if (QFile::remove(files[i].absoluteFilePath()))
            total -= files[i].size();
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
    QFile::remove(target);
    bool copied = QFile::copy(fileName, target);
    if (copied) {
        QFile copy(target);
        // The size limit goes by the document's own last-write time.
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
    }

    appendLog(configDir + QStringLiteral("backups/access.log"),
              now.toString(QStringLiteral("MM/dd/yy HH:mm:ss")) + QStringLiteral(": ")
                  + (copied ? QStringLiteral("OK ") : QStringLiteral("FAILED ")) + source.absoluteFilePath()
                  + QStringLiteral(" -> ") + target);

    const qint64 maxSize = qint64(ini.ReadInteger(kBackup, QStringLiteral("maxsize"), 3)) * 1048576;
    applySizeLimit(configDir + QStringLiteral("backups"), maxSize);
}

int CompareBackupDate(const QFileInfo &a, const QFileInfo &b)
{
    const QDateTime ta = a.lastModified(), tb = b.lastModified();
    return ta < tb ? -1 : ta > tb ? 1 : 0;
}

} // namespace orv
