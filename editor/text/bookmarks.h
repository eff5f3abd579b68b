// Bookmarks of a text store: the ten numbered ones, which ride on rows as bits
// of the row's bookmark word with a column kept by the store, and the named
// ones, which hold character offsets that follow every edit.
#pragma once

#include "editor/text/syntax_editor_error.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <vector>

class TTextStore;

inline const char *const SBookmarkIndexRange = "Bookmark index range error"; // 4197

constexpr int BookmarkCount = 10;

// Raises ESyntaxEditor "Bookmark index range error" for an index outside 0 to 9.
void CheckBookmarkIndex(int index);

// The row carrying numbered bookmark index, or -1.
int FindBookmarkRow(const TTextStore &store, int index);
// The numbered bookmark shown on a row, or -1: what the gutter draws.
int BookmarkOnRow(const TTextStore &store, int row);

// What setting a numbered bookmark did.
struct TBookmarkSetResult {
    bool Placed = false;  // the bookmark now stands on a row: OnBookmarkSet fires
    int ClearedRow = -1;  // the row it left, to be repainted
    int PlacedRow = -1;   // the row it went to, to be repainted
};

// Sets numbered bookmark index on a 0-based row at a 1-based column. Setting it
// on the row that carries it already removes it (a toggle). With word wrap the
// bookmark goes to the first row of the row's line. A setting that ends up
// clearing stores no column.
TBookmarkSetResult SetStoreBookmark(TTextStore &store, int index, int row, int column, bool wordWrap);
// Removes the bookmark; true when a row carried it (OnBookmarkClear fires). The
// row it left is put in clearedRow.
bool ClearStoreBookmark(TTextStore &store, int index, int *clearedRow = nullptr);
// The 0-based row and the column (capped at the row's length) of a bookmark
// that a row carries.
bool GetStoreBookmark(const TTextStore &store, int index, int &row, int &column);
// Where going to the bookmark puts the caret, or -1 when no row carries it.
qint64 BookmarkTargetOffset(const TTextStore &store, int index, int *row = nullptr);

// A named bookmark's name and offset, as the name list gives them.
struct TBookmarkName {
    QString Name;
    qint32 Offset = 0;
    bool operator==(const TBookmarkName &) const = default;
};

// Names compare without regard to letter case.
struct TBookmarkNameLess {
    bool operator()(const QString &a, const QString &b) const
    {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};

class TCustomBookmarks {
public:
    TCustomBookmarks() = default;
    TCustomBookmarks(const TCustomBookmarks &) = delete;
    TCustomBookmarks &operator=(const TCustomBookmarks &) = delete;
    // Going away frees every bookmark as Clear does.
    ~TCustomBookmarks();

    // Adds a bookmark, replacing any of that name; it goes before bookmarks
    // with an equal offset.
    void Add(const QString &name, qint32 offset);
    // Removes the bookmark of that name; nothing when there is none.
    void Delete(const QString &name);
    // Removes every bookmark whose name starts with prefix (letter case as
    // written), in one pass: a page's thousands of message marks go at once.
    void DeleteStartingWith(const QString &prefix);
    // Its offset, or -1.
    qint32 Find(const QString &name) const;
    void ShiftForInsert(qint32 count, qint32 position);
    // Bookmarks inside the deleted range go, each with the free event.
    void ShiftForDelete(qint32 count, qint32 position);
    // Frees every bookmark, each with the free event, in offset order.
    void Clear();

    int Count() const { return int(FOrder.size()); }
    // Every name (sorted) with its offset.
    std::vector<TBookmarkName> Names() const;
    // The bookmarks in offset order.
    const std::vector<TBookmarkName> &InOffsetOrder() const { return FOrder; }

    std::function<void(const QString &bmName)> OnFree;

private:
    void RemoveEntry(const QString &name, qint32 offset);

    std::vector<TBookmarkName> FOrder; // ascending offset
    std::map<QString, qint32, TBookmarkNameLess> FNames;
};
