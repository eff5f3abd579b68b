// The record each document tab holds: its editor control, file name and save state.
#pragma once

#include <QPointer>
#include <QString>
#include <QtGlobal>

class QWidget;
class TSyntaxEditor;

namespace orv {

class TSpellChecker;

// Which file a path named when a document was loaded from it or saved to it:
// every atomic save makes a new inode, so it is taken again after each.
struct TFileIdentity {
    bool Known = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    bool WasLink = false; // the path itself was a symbolic link (followed)
};

// Unknown when the path names no file.
TFileIdentity FileIdentityOf(const QString &fileName);
// The path now names a file other than the remembered one: another inode, or a
// symbolic link where there was none (also one pointing nowhere yet). False when
// nothing is remembered or nothing is there any more.
bool NamesOtherFile(const TFileIdentity &remembered, const QString &fileName);

class TEditorEntry {
public:
    // Makes the document's editor inside tabControl: hidden, filling the tab
    // control, hand cursor over links, selection shown without the focus, empty text.
    // The editor gets the window's spell checker, when there is one, for live spelling.
    TEditorEntry(QWidget *tabControl, const QString &fileName, TSpellChecker *checker = nullptr);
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
    TFileIdentity Identity;
    // Saved with LF line ends; otherwise with CR LF, or with CR alone while
    // KeepsCrLineEnds, or with LF CR while KeepsLfCrLineEnds (a file that had only
    // those, until the mode is switched).
    bool UnixMode = false;
    bool KeepsCrLineEnds = false;
    bool KeepsLfCrLineEnds = false;
};

// The last-write time in the form FileAge keeps; -1 when the file does not exist.
qint64 FileAgeOf(const QString &fileName);

} // namespace orv
