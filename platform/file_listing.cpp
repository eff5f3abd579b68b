// The files of one folder that match a list of masks, sortable by name, size,
// date and type; with the small routines the file list shows them with.
#include "platform/file_listing.h"

#include "platform/folder_lister.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QMutex>

#include <algorithm>
#include <functional>

namespace orv {

namespace {

// Fill replaces the rows with a fresh read of a folder: ListFolder asks the name filter first,
// then the visitor turns each regular file into a row and adds its size to Total. SortBy reorders
// those rows in place, so an index given to Item, GetName or GetFullName holds only until the next
// Fill, SortBy or ClearItems. The listing has no lock of its own; the table of type names in
// GetShellTypeName is shared by the whole program and has a mutex.
const QString kPreviewCopy = QStringLiteral("~orvtemp.htm");

} // namespace

TFileListing::~TFileListing()
{
    Dir.clear();
    ClearItems();
}

// Drops the rows only; Dir and Total keep their values until Fill sets them.
void TFileListing::ClearItems()
{
    FItems.clear();
}

int TFileListing::Fill(const QString &dir, const QString &masks)
{
    ClearItems();
    Dir = dir;
    Total = 0;
    TMaskList list;
    ParseMaskList(masks, list);
    const auto wanted = [&list](const QString &name) {
        return !name.startsWith(u'.') && name != kPreviewCopy && MatchesMaskList(name, list);
    };
    ListFolder(
        dir,
        [this](const TFolderEntry &entry) {
            // The name filter cannot tell kinds apart, so folders and broken links whose names
            // match a mask get this far.
            if (!entry.IsFile)
                return;
            TFileObject file;
            file.Name = entry.Name;
            file.Size = entry.Size;
            file.Date = QDateTime::fromMSecsSinceEpoch(entry.ModifiedMs, Qt::UTC);
            file.Attr = entry.Writable ? 0 : faReadOnly;
            file.TypeName = GetShellTypeName(entry.Name);
            Total += file.Size;
            FItems.push_back(std::move(file));
        },
        wanted);
    return Count();
}

void TFileListing::SortBy(int kind, bool ascending)
{
    std::function<int(const TFileObject &, const TFileObject &)> compare;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    switch (kind) {
    case 1:
        compare = [&collator](const TFileObject &a, const TFileObject &b) { return collator.compare(a.Name, b.Name); };
        break;
    case 2:
        compare = [](const TFileObject &a, const TFileObject &b) { return CompareInt(a.Size, b.Size); };
        break;
    case 3:
        compare = [](const TFileObject &a, const TFileObject &b) {
            return CompareInt(a.Date.toMSecsSinceEpoch(), b.Date.toMSecsSinceEpoch());
        };
        break;
    case 4:
        compare = [](const TFileObject &a, const TFileObject &b) {
            return QString::compare(a.TypeName, b.TypeName, Qt::CaseInsensitive);
        };
        break;
    default:
        return;
    }
    // Stable, so that equal keys keep the order of the sort before.
    std::stable_sort(FItems.begin(), FItems.end(), [&](const TFileObject &a, const TFileObject &b) {
        const int c = compare(a, b);
        // Descending turns the test round instead of reversing the list, so ties keep their
        // earlier order both ways: sizes a=5, b=5, c=9 give c, a, b.
        return ascending ? c < 0 : c > 0;
    });
}

QString TFileListing::GetName(int i) const
{
    return Item(i).Name;
}

QString TFileListing::GetFullName(int i) const
{
    return Dir.endsWith(u'/') ? Dir + Item(i).Name : Dir + u'/' + Item(i).Name;
}

QString GetShellTypeName(const QString &fileName)
{
    static QMutex lock;
    static QHash<QString, QString> byExtension;
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Without a dot or slash both positions are -1 and the extension is empty; in "a.b/readme" the
    // dot at 1 lies before the slash at 3 and does not count.
    const QString extension = dot > slash ? fileName.mid(dot + 1).toLower() : QString();
    const QMutexLocker locked(&lock);
    const auto known = byExtension.constFind(extension);
    if (known != byExtension.constEnd())
        return *known;
    QString name;
    if (!extension.isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension,
                                                               QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            name = type.comment().left(80);
    }
    // An unknown type is kept too, as an empty name, so its extension is not looked up again.
    byExtension.insert(extension, name);
    return name;
}

QString FormatThousands(qint64 n)
{
    return QLocale().toString(n);
}

int CompareInt(qint64 a, qint64 b)
{
    // Subtracting would not do: 4294967296 - 0 cut to a 32-bit int is 0, while the comparison
    // gives 1.
    return a > b ? 1 : a < b ? -1 : 0;
}

} // namespace orv
