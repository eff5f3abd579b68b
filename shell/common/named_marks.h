// Named marks of a document's editor: a name and the offset it stands at, moved
// with every insert and delete, never saved with the text.
//
// Message lines lay their jump targets through these. Until the editor control
// holds named bookmarks of its own, NamedMarks gives a small store that follows
// the control's text; it is the one place that changes when they land.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class TCustomSyntaxEditor;

namespace orv {

class TNamedMarks {
public:
    virtual ~TNamedMarks() = default;
    // Lays the mark, or moves it when the name exists.
    virtual void SetNamedBookmark(const QString &name, qint64 offset) = 0;
    // Its offset, or -1.
    virtual qint64 FindNamedBookmark(const QString &name) const = 0;
    virtual void DeleteNamedBookmark(const QString &name) = 0;
    // Every mark whose name starts with prefix, letter case as written.
    virtual void DeleteNamedBookmarksStartingWith(const QString &prefix) = 0;
    virtual QStringList GetBookmarkNames() const = 0;
};

// The marks of this editor; they live as long as its text.
TNamedMarks &NamedMarks(TCustomSyntaxEditor &editor);

} // namespace orv
