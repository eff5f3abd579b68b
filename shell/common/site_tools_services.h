// What the shell uses of the search, project and site tools: their windows, the
// jobs those windows start from the shell's one-shot timer, and the hooks the
// document routines call. The main window holds one object of it; the shell
// reaches none of their windows directly, only these operations.
#pragma once

#include "shell/common/link_collection.h"

#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace orv {

// The find window as Find, Replace or Find in files opens it.
enum class TFindMode { Find, Replace, FindInFiles };
struct TFindRequest {
    TFindMode Mode = TFindMode::Find;
    // Taken from the selection; empty leaves the window's last text.
    QString FindText;
    // Replace: a selection exists, so "In selection" is offered and checked.
    bool InSelection = false;
};

// The project chooser's texts, all translated.
struct TProjectChooserSetup {
    QString Caption, Label, LoadButton, CloseButton, NewProjectButton;
    QString CountColumn, EditTimeColumn;
    int FirstColumnWidth = 80, EditTimeColumnWidth = 60;
};

// A to-do item as its dialog gives it back.
struct TTodoItem {
    int Priority = 0; // 0: none
    QString Owner, Category, Text;
    bool Done = false;
};

// What the multiplay dialog gives back: runs 0 when cancelled, -1 to the end of
// the text; the macro chosen (the temporary macro's translated name for it).
struct TMultiplayResult {
    int Runs = 0;
    QString Macro;
};

// The jobs a tool window starts through the shell's one-shot timer, by its Tag.
enum TToolJob { tjRunCheck = 0, tjRunSearch = 1, tjScanImages = 2 };

class TSiteToolsServices {
public:
    virtual ~TSiteToolsServices() = default;

    // ---- modal windows
    virtual void ShowAboutBox() = 0;
    // scope 1 current document, 2 open documents, 3 selected project files.
    virtual void ShowConversion(int scope) = 0;
    // The number of image tags the window found; -1 when no window ran.
    virtual int ShowReassignDimensions(int scope) = 0;
    // Made under the hourglass, then shown; only asked while no named document is open.
    virtual void ShowRestoreWindow() = 0;
    virtual void ShowTemplateChooser() = 0;
    virtual void ShowProjectChooser(const TProjectChooserSetup &setup) = 0;
    virtual TMultiplayResult ShowMultiplayDialog() = 0;
    // caption is the dialog's, translated; false when cancelled.
    virtual bool EditTodoItem(const QString &caption, TTodoItem &item) = 0;
    // tag 10, 11, 12 validate, 1, 2, 3 check links, for the three scopes.
    virtual void ShowValidation(int tag) = 0;

    // ---- modeless windows, each made once and kept while open
    // Replace runs modally; Find in files on an open window switches it to that tab.
    virtual void ShowFindWindow(const TFindRequest &request) = 0;
    virtual void ShowPublishWindow(int scope) = 0;
    // While a publishing run is connected: ends it and quits its connection, and
    // true (closing waits for the quit); false when none runs.
    virtual bool DisconnectPublishing() { return false; }
    // The options of the dependency search, as the options dialog gave them.
    virtual void ShowInfoWindow(int scope, const TLinkCheckOptions &options) = 0;
    // The to-do list window, made modeless for the main window and deleting itself
    // when closed; the shell shows and fills it. Null when none can be made.
    virtual QWidget *CreateTodoList() = 0;
    // Refreshes the to-do list when its window is open; runs after every tab change.
    virtual void RefreshTodoList() = 0;
    // The file alone in the image preview, open already or made now.
    virtual void ShowImagePreview(const QString &fileName) = 0;
    // The open image preview follows the folder selected in the folder tree.
    virtual void ImagePreviewFolderChange(const QString &folder) = 0;
    // The image preview in thumbnail mode on the folder, shown beside the main
    // window; true when it is open now.
    virtual bool ShowThumbnailWindow(const QString &folder) { Q_UNUSED(folder); return false; }

    // ---- jobs of the tool windows
    virtual void RunCheck() = 0;
    virtual void RunSearch() = 0;
    virtual void ScanImages() = 0;
    // The link check's time-out: aborts its pending HTTP request, if one runs.
    virtual void AbortLinkCheckRequest() {}

    // ---- the document-information window's file list as a drag source
    // Whether source is that list, whose drags the project tree takes.
    virtual bool IsInfoFileList(const QObject *source) const { Q_UNUSED(source); return false; }
    // Its selected rows' files (folder column + name), in row order.
    virtual QStringList InfoFileListSelection() const { return {}; }
};

} // namespace orv
