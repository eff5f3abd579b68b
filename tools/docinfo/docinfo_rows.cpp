/*
 * Works out what the document-information list shows: the size and time texts, the order of the
 * rows, and the further files in the folders of those collected. Only AddTouchedFolderFiles reads
 * the disk; it knows files and folders by TFileIdentity, so that two spellings of one path count
 * once.
 */
#include "tools/docinfo/docinfo_rows.h"

#include "platform/file_listing.h"
#include "platform/file_names.h"
#include "platform/folder_lister.h"
#include "platform/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace orv {

namespace {

// Who a file is: its device and inode, or its clean path when it cannot be looked up.
struct TFileIdentity {
    QString Path;
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileIdentity &o) const
    {
        // An identity by path never equals one by device and inode. qHash reads the same fields as
        // this comparison, so equal identities hash alike, as QSet needs.
        return Path.isEmpty() == o.Path.isEmpty() && (Path.isEmpty() ? Device == o.Device && Inode == o.Inode : Path == o.Path);
    }
};

size_t qHash(const TFileIdentity &id, size_t seed = 0)
{
    return id.Path.isEmpty() ? ::qHash(qint64(id.Device) * 1000003 + qint64(id.Inode), seed) : ::qHash(id.Path, seed);
}

TFileIdentity identityOf(const QString &path)
{
    struct stat st{};
    // stat follows symbolic links, so a link gets the identity of its target.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return {QString(), st.st_dev, st.st_ino};
    return {QDir::cleanPath(FullFileName(path)), 0, 0};
}

} // namespace

int ModemSpeedIndex(int stored)
{
    return stored >= 0 && stored < int(std::size(kModemRates)) ? stored : kDefaultModemSpeed;
}

QString SizeText(qint64 bytes)
{
    // Whole kilobytes plus one: 1023 bytes give 1 KB, 1024 bytes give 2 KB.
    return FormatThousands(bytes / 1024 + 1) + QStringLiteral(" KB");
}

QString WeightText(qint64 bytes, int modemSpeed)
{
    // With index 1, 36860 bytes / 3686 give 10.00 secs. ModemSpeedIndex keeps the array access in
    // range, also for the -1 of a combo box without a choice.
    const double secs = double(bytes) / kModemRates[ModemSpeedIndex(modemSpeed)];
    return QLocale::system().toString(secs, 'f', 2) + Translate(QStringLiteral(" secs"));
}

QString TotalSizeText(qint64 bytes)
{
    return bytes == 0 ? QStringLiteral("0 KB") : SizeText(bytes);
}

QString TotalWeightText(qint64 bytes, int modemSpeed)
{
    return bytes == 0 ? QStringLiteral("0") + Translate(QStringLiteral(" secs")) : WeightText(bytes, modemSpeed);
}

int filesCompare(const TInfoSortKey &a, const TInfoSortKey &b, int column)
{
    switch (column) {
    case 0:
        return a.Name.compare(b.Name, Qt::CaseInsensitive);
    case 1:
        return a.Folder.compare(b.Folder, Qt::CaseInsensitive);
    case 2:
    case 3:
        // Compared, not subtracted: sizes beyond 2 GB.
        return a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0;
    case 4:
        return a.Type.compare(b.Type, Qt::CaseInsensitive);
    case 5: {
        const bool aMissing = a.ModifiedMs < 0, bMissing = b.ModifiedMs < 0;
        // 1 when only a is missing, which puts it after b; -1 when only b is; 0 when both are.
        if (aMissing || bMissing)
            return int(aMissing) - int(bMissing);
        return a.ModifiedMs > b.ModifiedMs ? -1 : a.ModifiedMs < b.ModifiedMs ? 1 : 0;
    }
    // An unknown column makes all rows equal, so the stable sort leaves them in the order they
    // had.
    default:
        return 0;
    }
}

std::vector<int> SortedInfoOrder(const std::vector<TInfoSortKey> &keys, int column, bool ascending)
{
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return filesCompare(keys[size_t(a)], keys[size_t(b)], column) < 0;
    });
    // Equal rows change places too: sizes 5, 3, 5 give the order 1, 0, 2 ascending and 2, 0, 1
    // descending.
    if (!ascending)
        std::reverse(order.begin(), order.end());
    return order;
}

QStringList AddTouchedFolderFiles(const QStringList &files)
{
    QStringList result = files;
    QSet<TFileIdentity> listed;
    for (const QString &file : files)
        listed.insert(identityOf(file));
    QSet<TFileIdentity> scanned;
    for (const QString &file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        if (scanned.contains(identityOf(folder)))
            continue;
        scanned.insert(identityOf(folder));
        QStringList found;
        ListFolder(folder, [&](const TFolderEntry &entry) {
            if (!entry.IsFile)
                return;
            const QString path = AddSlash(folder) + entry.Name;
            const TFileIdentity id{QString(), entry.Device, entry.Inode};
            // The second test looks the path up anew, and only when the entry's own numbers are
            // not listed; it catches a link whose target is listed already.
            if (listed.contains(id) || listed.contains(identityOf(path)))
                return;
            listed.insert(id);
            found << path;
        }, [](const QString &name) { return !name.startsWith(QLatin1Char('.')); });
        // The file system's order is no order a user knows.
        std::sort(found.begin(), found.end());
        result << found;
    }
    return result;
}

} // namespace orv
