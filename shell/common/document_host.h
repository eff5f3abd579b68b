// What the document routines and the message lists use of the main window: its
// tab row and tab operations, status line, prompts, settings and message lists.
// The main window implements it; tests give a double.
#pragma once

#include <QString>

class TCustomSyntaxEditor;

namespace orv {

class TEditorEntry;
class TIniFile;
class TMessageLists;

// What the save dialog is opened with.
struct TSaveDialogSetup {
    QString DefaultExt;    // without the dot
    QString InitialFolder;
    QString ProposedName;  // a name part
    QString Filter;        // "description (masks)|masks|..."
};

class TDocumentHost {
public:
    virtual ~TDocumentHost() = default;

    // ---- the document tab row
    virtual int TabCount() const = 0;
    virtual TEditorEntry *TabEntry(int index) const = 0;
    // -1 when no tab is open.
    virtual int TabIndex() const = 0;
    // Selects the tab without running the tab-change handler.
    virtual void SetTabIndex(int index) = 0;
    // The tab index the routines remember before they switch tabs.
    virtual int TabTag() const = 0;
    virtual void SetTabTag(int index) = 0;
    virtual void SetTabCaption(int index, const QString &caption) = 0;
    // Repaints the tab row (read-only tabs have their own colours).
    virtual void RepaintTabs() = 0;
    // The tab-change handler: shows the selected tab's editor, resolves a deferred
    // scheme, gives the editor the focus and checks the file for changes on disk.
    virtual void UpperPCChange() = 0;

    // ---- tab operations
    // Makes the record and its tab and loads the file (sourceFile empty: the file
    // itself); sets UnixMode and FileAge; scheme slot fileType, or 6 when deferScheme.
    // Unless background, selects the new tab and restores its bookmarks. Null when
    // the file could not be loaded (the host has said why).
    virtual TEditorEntry *CreateDocumentTab(const QString &fileName, const QString &sourceFile, int fileType,
                                            bool deferScheme, bool background) = 0;
    // Asks to save a modified document unless presetAnswer (9 No to all, 10 Yes to
    // all) answers; 2 when the tab stays (the prompt or the save was cancelled).
    virtual int CloseTab(int index, int presetAnswer, bool newWhenLastCloses, bool closingAll,
                         bool severalModified) = 0;
    // Writes the document to fileName (empty: its FileName) with backup, line-end
    // mode and bookmarks, and updates FileAge, the recent files and Modified. True
    // only when the text was written: false when the read-only question was not
    // answered Yes; a failed write throws.
    virtual bool SaveToFile(TEditorEntry &entry, const QString &fileName) = 0;

    // ---- other handlers of the main window
    virtual void EditorChange(TCustomSyntaxEditor &editor) = 0;
    virtual void UpdateMainCaption() = 0;
    virtual void ShowStatusMessage(const QString &text) = 0;
    virtual void Beep() = 0;
    virtual void ExecuteCommand(int command) = 0;
    virtual void StopCodeQuickTimer() = 0;
    // Refreshes the to-do window's list when that window is open.
    virtual void RefreshTodoList() = 0;
    // Shows the file in the image preview window's single-image mode, in the open
    // window or a new one.
    virtual void ShowImagePreview(const QString &fileName) = 0;

    // ---- prompts (the platform's message box in the program)
    virtual int MessageDlg(const QString &text, int dialogType, int buttons) = 0;
    // The chosen full name, or empty when the user cancelled.
    virtual QString ExecuteSaveDialog(const TSaveDialogSetup &setup) = 0;

    // ---- state
    virtual TIniFile &Ini() = 0;
    virtual TMessageLists &MessageLists() = 0;
    // The translated "<Untitled".
    virtual QString UntitledPrefix() const = 0;
    // While set, text changes do not mark a document modified.
    bool IgnoreTextChanges = false;
};

} // namespace orv
