// The store that keeps each document's ten bookmarks and its caret between runs:
// an index "bookmark/marks.map" of document names to numbers, and one small file
// per number below the configuration folder's "bookmark/".
#pragma once

#include <QString>

class TCustomSyntaxEditor;

namespace orv {

class TEditorEntry;

// Numbers of ordinary documents run round this ring; documents inside the
// configuration folder get negative numbers that are never given again.
inline constexpr int kBookmarkRing = 500;

struct TBookmarkStore {
    QString ConfigDir; // with a trailing "/"
    bool Enabled = true;
    // How often the index file was written.
    mutable int IndexWrites = 0;

    QString IndexFileName() const;
    // The stored number of the document as text, empty when it has none. The
    // index keys are full file names, compared exactly.
    QString NumberOf(const QString &fileName) const;
    // Stores the document's bookmarks and caret under its file name, giving it a
    // number first when it has none (the index is read once and written at most
    // once, atomically). Nothing when the store is off. Never throws: false when
    // the marks could not be kept.
    bool SaveBookmarks(TEditorEntry &entry) const;
    // Puts back what SaveBookmarks stored under the number. A missing file, a
    // number that is not one and damaged fields restore nothing (field by field).
    void LoadBookmarks(TCustomSyntaxEditor &editor, const QString &number) const;
};

// Takes the integer before the first ":" off the front of text, with the ":".
// ok (optional) is false when the field is not an integer; the result is then 0.
int ReadBookmarkField(QString &text, bool *ok = nullptr);

} // namespace orv
