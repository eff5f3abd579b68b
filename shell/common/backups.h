// Numbered backup copies of a document's file, made just before the document
// is written over it, with their log "backups/access.log" and the two limits
// (how many numbers back, and the folder's total size) that remove old copies.
#pragma once

#include <QDateTime>
#include <QString>

namespace orv {

class TIniFile;

// Numbers run from 1 to this and then start again at 1.
inline constexpr int kLastBackupNumber = 99999998;

// "backups/" + the number in eight digits + ".bak".
QString BackupFileName(const QString &configDir, int number);

// Copies the file still on disk into the backup folder under the next number
// ([backup] lastnum), logs the attempt and removes what the limits ([backup]
// maxnum, maxsize in MB) no longer allow: oldest first by number, counted back
// round the ring, and never the copy just made. Only names of eight digits and
// ".bak" are counted or removed. Nothing when backups are off or no such file
// exists. A failed copy (a backup of that number stays whole) is logged and the
// save goes on; a log that cannot be written raises EFileSaveError.
void Makebackup(TIniFile &ini, const QString &configDir, bool enabled, const QString &fileName,
                const QDateTime &now = QDateTime::currentDateTime());

} // namespace orv
