// The document-information list without a window: sizes and download times as
// the list writes them, the sort order of its rows, and the files of the
// folders the collected files lie in.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace orv {

// Bytes per second of the modem-speed choices "14.4 bps Modem", "28.8 bps Modem", "ISDN".
inline constexpr int kModemRates[] = {1843, 3686, 8192};
// A stored choice outside the list reads as this one.
inline constexpr int kDefaultModemSpeed = 1;
int ModemSpeedIndex(int stored);

// "<bytes div 1024 + 1 with thousands separators> KB": a 0-byte file shows 1 KB.
QString SizeText(qint64 bytes);
// The download time with two decimals (system locale) and " secs".
QString WeightText(qint64 bytes, int modemSpeed);
// As above, but "0 KB" and "0 secs" for a sum of 0.
QString TotalSizeText(qint64 bytes);
QString TotalWeightText(qint64 bytes, int modemSpeed);

// What a row sorts by: the texts as shown, the size in bytes (0 for a missing
// file) and the modification time (ms since the epoch; -1 for a missing file).
struct TInfoSortKey {
    QString Name, Folder, Type;
    qint64 Size = 0;
    qint64 ModifiedMs = -1;
};

// Columns: 0 name, 1 folder, 2 size, 3 weight, 4 type, 5 modified.
// <0, 0, >0 in ascending order: texts without case, sizes by size, and
// "Modified" newest first with missing files last. A strict weak order.
int filesCompare(const TInfoSortKey &a, const TInfoSortKey &b, int column);

// The row order: a stable sort ascending, reversed when descending.
std::vector<int> SortedInfoOrder(const std::vector<TInfoSortKey> &keys, int column, bool ascending);

// files, then every file of the folders they lie in that is not yet among them:
// names beginning with "." left out; a file counts once by device and inode,
// else by its exact clean path; each folder is listed once, and only folders
// of files in the given list.
QStringList AddTouchedFolderFiles(const QStringList &files);

} // namespace orv
