// The files of one folder that match a list of masks, sortable by name, size,
// date and type; with the small routines the file list shows them with.
#pragma once

#include "platform/file_masks.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace orv {

// The Windows attribute bit the listing keeps: the user cannot write the file.
inline constexpr int faReadOnly = 1;

struct TFileObject {
    QString Name;     // without the folder
    QString TypeName; // the type's description, from GetShellTypeName
    QDateTime Date;   // last write, in UTC
    qint64 Size = 0;
    int ImageIndex = -1; // -1 until the file list asks for it
    int Attr = 0;
};

class TFileListing {
public:
    TFileListing() = default;
    ~TFileListing();
    TFileListing(const TFileListing &) = delete;
    TFileListing &operator=(const TFileListing &) = delete;

    // Lists the regular files of dir (links followed) whose names match the
    // masks, leaving out dot files and the program's preview copy "~orvtemp.htm";
    // returns their count. A folder that cannot be read lists nothing.
    int Fill(const QString &dir, const QString &masks);
    // kind: 1 name, 2 size, 3 date, 4 type; any other leaves the order.
    void SortBy(int kind, bool ascending);

    QString GetName(int i) const;
    // Dir and the name, joined with "/".
    QString GetFullName(int i) const;
    void ClearItems();

    int Count() const { return int(FItems.size()); }
    TFileObject &Item(int i) { return FItems[size_t(i)]; }
    const TFileObject &Item(int i) const { return FItems[size_t(i)]; }

    QString Dir;      // the listed folder as given
    qint64 Total = 0; // the sum of the listed sizes

private:
    std::vector<TFileObject> FItems;
};

// The description of the file's type, found by its extension (the file need not
// exist), at most 80 characters; "" when the type is not known.
QString GetShellTypeName(const QString &fileName);

// n with the locale's thousands separators and no decimals.
QString FormatThousands(qint64 n);

// 1 when a > b, -1 when a < b, else 0.
int CompareInt(qint64 a, qint64 b);

} // namespace orv
