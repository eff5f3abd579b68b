// The record each document tab holds: its editor control, file name and save state.
#pragma once

#include <QPointer>
#include <QString>

class QWidget;
class TSyntaxEditor;

namespace orv {

class TEditorEntry {
public:
    // Makes the document's editor inside tabControl: hidden, filling the tab
    // control, hand cursor over links, selection shown without the focus, empty text.
    TEditorEntry(QWidget *tabControl, const QString &fileName);
    ~TEditorEntry();
    TEditorEntry(const TEditorEntry &) = delete;
    TEditorEntry &operator=(const TEditorEntry &) = delete;

    // Owned by the record; null only once the tab control has already freed it.
    QPointer<TSyntaxEditor> Memo;
    // Full path, or the untitled name ("<Untitled" + number + ">").
    QString FileName;
    // An untitled document's folder (the folder-tree selection when it was made).
    QString VirtualFolder;
    bool Modified = false;
    // The file's last-write time in milliseconds since the epoch, taken after each
    // load and save; -1 until known.
    qint64 FileAge = -1;
    // Saved with LF line ends; otherwise with CR LF, or with CR alone while
    // KeepsCrLineEnds (a file that had only those, until the mode is switched).
    bool UnixMode = false;
    bool KeepsCrLineEnds = false;
};

// The last-write time in the form FileAge keeps; -1 when the file does not exist.
qint64 FileAgeOf(const QString &fileName);

} // namespace orv
