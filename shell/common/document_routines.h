// The shared routines that open, find, activate and save documents, each working
// on the main window through its document services.
#pragma once

#include <QString>

class TCustomSyntaxEditor;

namespace orv {

class TDocumentHost;
class TEditorEntry;

// At least 9 characters and beginning with the untitled prefix (exact case).
bool IsUntitled(const TDocumentHost &host, const QString &name);

// The first tab whose document is the same file as name (untitled names compare
// exactly), or -1. namesDiffer (optional) tells whether the tab stores the
// file under another spelling; false when none matches.
int FindOpenDocument(const TDocumentHost &host, const QString &name, bool *namesDiffer = nullptr);

// True when the document's tab is now selected: it was open, or it was opened
// (openIfMissing) and a tab holds it now. A missing file is reported in the status line.
bool ActivateDocument(TDocumentHost &host, const QString &name, bool openIfMissing);

// Shows the file: selects its tab when open, opens it in a new tab, or hands a
// picture to the image preview. True when a tab shows it (a picture gives false).
// moreFollow defers the scheme choice and the focus to the last file of a batch;
// background opens without selecting the tab.
bool OpenFile(TDocumentHost &host, const QString &name, bool readOnly, bool moreFollow, bool background);

// Saves the document, asking for a name when it is untitled or forceDialog is
// set. 6 only when the text was written; 2 when nothing was written (the dialog
// or the read-only question was declined, or the write failed and was reported).
int SaveDocument(TDocumentHost &host, TEditorEntry &entry, bool forceDialog);

// Offers to reload the selected document when its file changed on disk; No takes
// the new time as known, so the change is not offered again.
void CheckFileChanged(TDocumentHost &host);

// The selected document's name; an untitled one gives its folder + "noname.htm".
// Empty without a tab.
QString GetActiveFileName(const TDocumentHost &host);

// Writes the editor's whole text with CR LF line ends, in the editor's encoding
// (UTF-8 when that cannot hold the text), atomically. Caret, selection and view
// stay. Throws EFileSaveError when the file could not be written.
void SaveMemoToFile(TCustomSyntaxEditor &editor, const QString &fileName);

// The name as stored on disk. File names here are stored as spelled, so the name
// comes back unchanged.
QString GetLongFileName(const QString &name);

// The record takes the line ends the editor's loader found: UnixMode for LF and
// for a text with none to follow, CR LF otherwise, or CR alone kept as it was.
// A file of several forms counts as its most frequent one.
void TakeLoadedLineEnds(TEditorEntry &entry);

// The editor's save format and line style for the record's line ends.
void ApplySaveLineEnds(const TEditorEntry &entry, TCustomSyntaxEditor &editor);

// The text form (wfLF, wfCRLF, wfLFCR or wfStored for CR) the record's line ends are written in.
int EntryLineEndFormat(const TEditorEntry &entry);

// For an untitled document: says it must be saved before action and returns true.
bool CheckSavedFirst(TDocumentHost &host, const QString &name, const QString &action);

} // namespace orv
