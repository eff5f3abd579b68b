// The main window: its panes, tab rows, menus and status bar, the shared lists,
// and what happens when it is created, first shown, asked to close and closed.
#pragma once

#include "platform/file_listing.h"
#include "platform/grep.h"
#include "platform/ini_file.h"
#include "platform/key_table.h"
#include "platform/spell_checker.h"
#include "platform/translation.h"
#include "platform/virtual_list_box.h"
#include "shell/common/command_definitions.h"
#include "shell/common/document_host.h"
#include "shell/common/editor_event_host.h"
#include "shell/common/editor_events.h"
#include "shell/common/indented_tree_view.h"
#include "shell/common/message_lists.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/scheme_components.h"
#include "shell/common/shell_context.h"
#include "shell/common/site_tools_services.h"
#include "shell/common/tag_bar.h"
#include "shell/common/temp_files.h"
#include "shell/common/timer_list.h"
#include "shell/common/writing_aids_services.h"
#include "shell/window/folder_tree_model.h"

#include <QHash>
#include <QIcon>
#include <QFileDevice>
#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QDropEvent;
class QFileDialog;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollBar;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTreeView;
class QUrl;
class QPainter;
class QPrinter;
class TSyntaxEditor;

namespace orv {

class TEditorEntry;
class TMainForm;
class TMacroRecorder;
class TFileListModel;
class TFileListView;
class TPaneSplitter;
class TSingleInstance;
class TStatusBar;
class TWebFileInfo;
class TWheelMouse;
class TBrowserView;
struct TStartFailure;

// What the window needs from outside; tests point it at their own folders.
struct TMainFormSetup {
    QString ProgramDir;    // where data/ and "loadicons.txt" are looked for
    QString SystemDataDir = QStringLiteral("/usr/share/orvanehtml");
    QStringList Params;    // the command line's file names, in order
    TSingleInstance *Instance = nullptr; // later starts hand their files over through it
    // Shows an error once; empty: a message box.
    std::function<void(const QString &)> ReportError;
    // Shows a notice after which the program goes on; empty: an information box.
    std::function<void(const QString &)> ReportNotice;
};

// What File > Open gives back: the chosen files in order and the read-only box.
struct TOpenDialogResult {
    QStringList Files;
    bool ReadOnly = false;
};

// The window as the aids, the tools and the document routines see it. The window
// keeps its fields under the names the context's accessors have, so each accessor
// is defined once here (main_form_context.cpp) and reaches the field it names.
class TMainFormContext : public TShellContext {
public:
    TIniFile &Ini() final;
    QString UntitledPrefix() const final;

    QString &ConfigDir() final;
    QWidget &MainWindow() final;
    QTabBar &LowerPC() final;
    TVirtualListBox &Messages() final;
    TSyntaxEditor &Editor() final;
    TSyntaxEditorParser &HTMLParser() final;
    TSyntaxEditorParser &JavascriptParser() final;
    TSyntaxEditorParser &PerlParser() final;
    TGrep &Grep() final;
    QPointer<QWidget> &OleContainer() final;
    QWidget &browserctrls() final;
    TProjectTreeView &projecttree() final;
    QTreeView &DirTree() final;
    TFileListView &FileList() final;
    QTreeView &FileListView() final;
    TFileListing &Listing() final;
    TStatusBar &StatusBar1() final;
    TBtnPanel &BtnPanel1() final;
    TBtnPanel &BtnPanel2() final;
    TBtnPanel &BtnPanel() final;
    QTabBar &Buttontab() final;
    QList<QIcon> &ImageList1() final;
    TTimerList &Timerlist() final;
    TTimerEvent &CQTimer() final;
    TTimerEvent &SnoozeTimer() final;
    TTimerEvent &WorkTimer() final;
    TTimerEvent &OneTimer() final;
    TTimerEvent &HTTPTimeout() final;
    TTimerEvent &CloseAppEvent() final;
    QAction &MIdoactionnum() final;
    QAction &esipri() final;
    QAction &ESIAutocompile() final;
    QAction &ESIDebugmode() final;
    QAction &esinl() final;
    QAction &CodeQuickenabled1() final;
    bool &BatchMode() final;
    bool &MarkersChanged() final;
    bool &StatusMessageShown() final;
    int &MacroState() final;
    QString &MacroFile() final;
    QString &RedirectFile() final;
    int &BrowserAutoWidth() final;
    quint16 &PathStyle() final;
    bool &LowerAllFiles() final;
    bool &AutoConvSlash() final;
    bool &LiveSpellAll() final;
    QList<TShortcutEntry> &ShortcutList() final;
    QMap<int, quint8> &CommandStateCache() final;
    QMap<QString, int> &ExpertTagPrefixes() final;
    TTempFileList &TempFiles() final;
    QString &LastWrapBefore() final;
    QString &LastWrapAfter() final;
    quint32 &ProjectTimerTicks() final;
    quint8 &ProjectTimerState() final;
    bool &FindFormOpen() final;
    bool &PublishFormOpen() final;
    bool &InfoFormOpen() final;
    bool &TodoFormOpen() final;
    bool &ThumbFormOpen() final;
    quint16 &EsiSecurity() final;
    TCodeQuickWrap &CQWrapTrack() final;
    int &EsiRedirectCounter() final;
    QString &EsiOutput() final;
    bool &EsiParserError() final;

private:
    TMainForm &form();
    const TMainForm &form() const;
};

class TMainForm : public QMainWindow, public TMainFormContext {
    Q_OBJECT
public:
    static constexpr const char *kCaptionPrefix = "Orvane HTML - ";

    explicit TMainForm(const TMainFormSetup &setup, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Commands: every menu item, button and shortcut reaches OpClick by number.
    void ExecuteCommand(int n) override;
    // A sender that is not a menu item gives no number (MenuItemTag -1).
    void OpClick(QObject *sender);
    static int MenuItemTag(QObject *sender);
    QAction *MenuItemOf(int command) const;
    // OpClick from an event: an exception a command leaves is shown, never thrown across the loop.
    void RunCommandSafely(QObject *sender);
    // One call of the plug-in wizard that the table gives the number (plugin_wizard_call.cpp);
    // in edit mode the wizard starts from the tag at the caret.
    void RunExpert(int command, bool editMode);

    // Settings.
    void LoadSettings();
    void SaveSettings();
    void LoadWindowLayout(int n);
    void SaveWindowLayout(int n);
    void LoadColorList(QComboBox *box);
    void SaveColorList(QComboBox *box);
    void LoadStringList(QStringList &list, const QString &section, const QString &prefix);
    void SaveStringList(const QStringList &list, const QString &section, const QString &prefix);

    // The tag bars: each button's look, hint and click by its command; the tab row picks the large bar's buttons.
    void BtnPanel1GetButtonInfo(TBtnPanel *panel, int index, TBtnInfo &info);
    QString BtnPanelGetButtonHint(TBtnPanel *panel, int index);
    void BtnPanelClick(TBtnPanel *panel, int index);
    void ButtontabChange();
    // Command state: true when the number has a rule; the rules set only what they
    // decide, so the caller clears both flags first. record keeps it for the tag bars.
    bool GetCommandState(int n, bool &checked, bool &disabled, bool record);
    void CacheCommandState(int n, bool checked, bool disabled);
    bool GetCachedCommandState(int n, bool &checked, bool &disabled) const;
    // Checked and Enabled of the menu's direct items from their commands' states.
    void UpdateMenuState(QMenu *menu);
    // Repaints the buttons whose state differs from the one they were drawn with.
    void RefreshPanelButtons(TBtnPanel *bar);
    // The command of a button of one of the three bars; -1 for none or another control.
    int GetPanelButtonId(const TBtnPanel *bar, int index) const;
    // Keys of the command definitions file on the item and every item below it.
    void ApplyShortcuts(QAction *item);
    // The first short-cut of the command, marked used; 0 when none.
    TShortCut GetCommandShortcut(int n);
    // One menu item per row of the plug-in table, once at start-up.
    void BuildPluginMenus();
    // ---- The window's own input (main_form_input.cpp)
    // A key in the window, before its control gets it: the idle timer, then the
    // short-cuts no menu item carries. The key is not consumed.
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    // A wheel turn over one of the window's widgets; true: taken, the widget gets nothing.
    bool FormMouseWheel(QWidget *receiver, int delta, QPoint globalPos);
    // A press on the document tab row: the right button on a tab turns its redirection on or off.
    void UpperPCMouseDown(Qt::MouseButton button, QPoint pos);
    // The File menu opens: "&Reopen" from the recent files.
    void File1Click(QMenu *file);
    void Edit1Click(QMenu *edit);
    void Misc1Click(QMenu *tasks);
    void Ontheflyspellcheck1Click(QMenu *options);

    // Status bar.
    void ShowStatusMessage(const QString &text) override;
    void ResetStatusFlag();
    void ClearStatusMessage();
    // Panel 1 "line : column" of the current editor's caret, panel 2 "Unix" or "Ansi".
    void UpdateStatusPosition();
    // The caret panel's width for the current document and the text it is to show.
    void fitPositionPanel(const QString &text);
    static constexpr int kPositionPanelWidth = 80;
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString &text);
    // Owned panels 1, 3 and 5; a press picks the zone a double click acts on (status_bar_handlers.cpp).
    void StatusBar1DrawPanel(TStatusBar &sender, int panel, QPainter &painter, const QRect &rect);
    void StatusBar1MouseDown(int x);
    void StatusBar1DblClick();

    // Files and project.
    void AddTempFile(const QString &fileName);
    void InitProjectTree() override;
    void RefreshProjectTree(QTreeWidgetItem *node);
    void CollectProjectFiles(QStringList &list, bool htmlOnly);
    void AddNodeFiles(QTreeWidgetItem *group, QStringList &list, bool htmlOnly);
    int GetEsiPriority(const QString &fileName);
    QTreeWidgetItem *FindChildNode(QTreeWidgetItem *node, const QString &name);
    void RestoreHorizontalSplitter() override;
    bool IsEditorFocused() const;
    QString ProjectFileName() const;

    // Documents: one tab of UpperPC per TEditorEntry, whose editor lies on DocumentStack.
    TEditorEntry *CurrentEntry() const override;
    TSyntaxEditor *CurrentEditor() const override;
    // The record whose editor it is: the current tab's first; null when none.
    TEditorEntry *EntryOf(const TCustomSyntaxEditor &editor) const;
    QString NewUntitledName() override;
    bool OpenFile(const QString &fileName, bool readOnly, bool moreFollow, bool background);

    // ---- TDocumentHost
    int TabCount() const override;
    TEditorEntry *TabEntry(int index) const override;
    int TabIndex() const override;
    void SetTabIndex(int index) override;
    int TabTag() const override;
    void SetTabTag(int index) override;
    void SetTabCaption(int index, const QString &caption) override;
    void RepaintTabs() override;
    void UpperPCChange() override;
    // A file that cannot be loaded leaves no tab: the error is shown and the result is null.
    TEditorEntry *CreateDocumentTab(const QString &fileName, const QString &sourceFile, int fileType,
                                    bool deferScheme, bool background) override;
    int CloseTab(int index, int presetAnswer, bool newWhenLastCloses, bool closingAll,
                 bool severalModified) override;
    bool SaveToFile(TEditorEntry &entry, const QString &fileName) override;
    void EditorChange(TCustomSyntaxEditor &editor) override;
    void UpdateMainCaption() override;
    void Beep() override;
    void StopCodeQuickTimer() override;
    void RefreshTodoList() override;
    void ShowImagePreview(const QString &fileName) override;
    int MessageDlg(const QString &text, int dialogType, int buttons) override;
    QString ExecuteSaveDialog(const TSaveDialogSetup &setup) override;
    // Command 34: the document is saved with the other line ends from now on.
    void SwitchUnixMode(TEditorEntry &entry);
    // ---- Previews of a document (browser_preview.cpp). raw shows the name as given:
    // no save, no copy, no redirection, no server address, no window placing.
    void ShowInInternalBrowser(const QString &fileName, bool raw) override;
    // browser "Netscape" or "Opera": the program of that [browse] key, or the desktop's.
    void ShowInDdeBrowser(const QString &fileName, const QString &browser, bool raw) override;
    void ShowInInternetExplorer(const QString &fileName, bool raw) override;
    // The name or address to show; false when the preview stopped (a save
    // cancelled, no server folder), which shows nothing.
    bool GetPreviewUrl(const QString &fileName, bool raw, QString &address);
    // Saves the modified documents, by ESI priority when that is checked.
    void SaveAllByEsiPriority();
    void ShowBrowserStatus(const QString &address);
    // The outside browser's window (X11: by its program's window class); 0 when none.
    quint32 FindBrowserWindow(const QString &browser);
    void PlaceBrowserWindow(const QString &browser);
    // The embedded view, made at the first internal preview; null when it cannot be made.
    TBrowserView *BrowserView();
    // Keys in the embedded browser; true when taken.
    bool OleContainerKeyDown(int key, Qt::KeyboardModifiers modifiers);
    TMessageLists &MessageLists() override { return FMessageLists; }

    // The tab row's hint: the file name; an untitled one with its virtual folder.
    QString UpperPCGetHint(int index) const;
    // The document editors' events; key and mark handling are added with the editor events.
    void EditorTextChange(TCustomSyntaxEditor &editor, qint64 start, qint64 extent);
    void EditorKeyDown(TCustomSyntaxEditor &editor, int &key, Qt::KeyboardModifiers shift);
    void EditorKeyPress(TCustomSyntaxEditor &editor, QChar &key);
    void EditorDrawMark(TCustomSyntaxEditor &editor, QPainter *painter, QRect *rect, int mark);
    // ---- Project tree pane (project_pane.cpp)
    void ProjectTreeChange();
    int ProjectTreeCompare(const QTreeWidgetItem *node1, const QTreeWidgetItem *node2) const;
    void ProjectTreeExpanded(QTreeWidgetItem *node);
    void ProjectTreeMouseDown(Qt::MouseButton button, const QPoint &pos);
    bool ProjectTreeKeyDown(int key, Qt::KeyboardModifiers shift);
    // source: the tree itself or the document-information window's file list.
    bool ProjectTreeDragOver(QObject *source, const QPoint &pos);
    void ProjectTreeDragDrop(QObject *source, const QPoint &pos, bool copy);
    // target: where the drag of node ended (null: nowhere in the program).
    void ProjectTreeEndDrag(QTreeWidgetItem *node, Qt::DropAction action, QObject *target);
    void ProjectpopupPopup();
    void Open2Click() override;
    void NewfolderClick();
    void Delete1Click();
    void Rename1Click();
    void Sortbyfileage1Click(QAction *item);
    void projecttreeDblClick();
    void projecttreeDDProcessDropped(const QStringList &fileNames, const QPoint &pos);
    void projecttreeEdited(QTreeWidgetItem *node, QString &text);
    void projecttreeClick();
    void projecttreeExit();
    QString LowerPCGetHint(int index) const;
    // Panes where a drop of a project file node takes it out of the project.
    void InstallProjectDragSink(QWidget *pane);

    // Files dropped on the window or handed over by a later start.
    void WMDropFiles(const QStringList &fileNames);

    // ---- The document editors' drop, click, word and bookmark events, the program's
    // activation and the ESI menu's small handlers (editor_handlers.cpp)
    void EditorDataDrop(TCustomSyntaxEditor &editor, int &sourceTypes);
    void EditorFilesDropped(TCustomSyntaxEditor &editor, const QStringList &fileList, QPoint atPoint);
    void EditorGutterClick(TCustomSyntaxEditor &editor, int lineNo);
    void EditorTripleClick(TCustomSyntaxEditor &editor, QPoint clickPos, qint64 charOffset);
    static bool Editorfn_CharIsInWord(QChar c);
    static bool Editorfn_CharStartsWord(QChar c);
    void EditorClick(TCustomSyntaxEditor &editor);
    // An item of "Toggle bookmarks" or "Goto bookmarks"; its data is the bookmark index.
    void Bookmark110Click(QAction *item);
    void AppEvents1Activate();
    // An item of the ESI "Security" submenu; its data is the level.
    void Allowwriteexecutionoperations1Click(QAction *item);
    void Security1Click();
    void AppendEsiOutput(QChar c) final;
    void Parser1ParserError() final;
    // The editor pop-up opens: its edit and tag items for the tag at the caret (editor_popup.cpp).
    void EPopupPopup();
    bool EsiParserError = false;
    QMenu *Security1 = nullptr, *Togglebookmarks1 = nullptr, *Gotobookmarks1 = nullptr;
    QAction *EditEscapedEsi1 = nullptr, *Expert1 = nullptr, *EditstyleinTopStyle1 = nullptr;

    // ---- Lower tabs and message panel (lower_panel.cpp)
    void LowerPCChange() override;
    void MessageListChanged(int kind);
    void MessagesDrawItem(TCustomVirtualListBox &sender, int index, TOwnerDrawState state, const QRect &rect);
    void MessagesDblClick();
    void MessagesKeyDown(quint16 &key, TShiftState shift);
    void ClearClick();
    void SplitvertMaximize();
    void SplitvertRestore();
    void SplitHorMaximize();
    void SplitHorRestore();
    bool SplitHorCanResize(TPaneSplitter &sender) const;
    // The Tools menu opens: the project timer's item says what it will do.
    void Misc2Click();

    // ---- File list and folder tree (file_list_pane.cpp)
    void DirsChange();
    bool DirTreeChanging(const QString &path) const;
    void DirTreeChange();
    void DiskChangeNotifyEx1Change();
    void FileListColumnClick(int column);
    void FileListDblClick();
    bool FileListKeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool DirTreeKeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool FileListEdited(int row, const QString &newName);
    // Right click on the file list or the folder tree.
    void FileListMouseUp(QWidget *sender, const QPoint &globalPos);
    void DirTreeMouseDown(const QPoint &pos, const QPoint &globalPos);
    Qt::DropAction DirTreeDDDragOver(const QPoint &pos, Qt::DropActions possible, Qt::DropAction proposed);
    void DirTreeDDProcessDropped(QDropEvent *event);
    void NewFolder1Click();
    void Rename2Click();
    void OneFilterClick(QAction *item);
    void MRUManagerClick(const QString &fileName);
    QString FileListVMGetItemInfo(int row, int column) const;
    int SystemIconIndex(const QString &fileName);
    void AutoScrollDirTree(int x, int y);
    QModelIndex AdjacentNode(const QModelIndex &node, bool previous) const;
    // The selected files' full names, in row order.
    QStringList SelectedFileNames() const;

    // ---- The panes' own handlers (file_list_handlers.cpp)
    // A character typed in the file list: type-ahead over the names.
    void FileListKeyPress(const QString &text);
    void FileListDDProcessDropped(const QStringList &fileNames, Qt::DropAction action);
    // Files dropped on the folder tree at pos (viewport coordinates).
    void DirTreeFilesDropped(const QStringList &fileNames, const QPoint &pos, Qt::DropAction action);
    void Thumbnails1Click();
    void FileListChange();
    void Copyresulttoclipboard1Click();
    void LowerPCChanging();
    void SpeedButton1Click(int command);
    void SpeedButton7MouseDown(const QPoint &globalPos);
    void NavPopupPopup();
    void N16001Click(QAction *item);
    void SpeedButton4Click();
    // Tags 53 to 58 of the Browse menu's width items.
    void AssignAutoWidth(int tag);
    // The "&Browse" submenu opens: redirection and width check marks.
    void Browse1Click();
    QMenu *Browse1 = nullptr;
    QAction *Thumbnails1 = nullptr, *Copyresulttoclipboard1 = nullptr;
    QList<QAction *> AutoWidthItems; // Tags 53 to 58

    // Timer handlers.
    void WorkTimerTimer(TTimerEvent *sender);
    // Runs the job a tool window asked for by the timer's Tag (TToolJob), once.
    void OneTimerTimer(TTimerEvent *sender);
    // Aborts the link check's pending request.
    void HTTPTimeoutTimer(TTimerEvent *sender);

    // The writing aids and the tools; until the program hands its own, the shell's defaults.
    TWritingAidsServices &Aids() { return *FAids; }
    TSiteToolsServices &Tools() { return *FTools; }
    void SetServices(std::unique_ptr<TWritingAidsServices> aids, std::unique_ptr<TSiteToolsServices> tools);

    // The hidden scratch editor with the HTML scheme, into which tools load closed
    // files, change them and save them. The load remembers the file's encoding, BOM
    // and line ends, and the save writes them back the same way.
    TSyntaxEditor *Editor = nullptr;
    void LoadScratchFile(const QString &fileName) override;
    void SaveScratchFile(const QString &fileName) override;

    // Help, the settings dialog, the version check and the Help menu's items (help_and_settings.cpp).
    // The page of the help context from the help map; callHelp false: nothing else shows help.
    bool Help(int command, int context, bool &callHelp);
    // Command 12: the general settings dialog of libSETTINGS.so beside the program.
    void callsettings(QObject *item);
    // The interactive check for a newer version; false when one runs already.
    bool CheckForUpdate(const std::function<void()> &starting) override;
    bool CheckForUpdate() { return CheckForUpdate({}); }
    bool UpdateCheckRunning() override;
    QString ProgramFolder() const override { return FProgramDir; }
    void timeouttimerTimer(TTimerEvent *sender);
    void Supportforum1Click();
    void N01Click();
    void N110Click();
    void N210Click();
    // The answer to every style command while no outside style-sheet editor can take it.
    void CssEditorMissing() override;
    // The version check's request; the close and the About box ask whether it runs.
    TWebFileInfo *WebFileInfo1 = nullptr;
    // Addresses of the product; empty: the build set none. The version service's ends in "?".
    QString VersionServiceAddress, SupportForumAddress, CssProductPage, MakerPageAddress;
    // Opens an address in the browser; empty: the desktop's handler.
    std::function<bool(const QUrl &url)> OnOpenUrl;
    // Shows an error once; by default a message box.
    std::function<void(const QString &)> ReportError;
    // Shows a notice the program goes on after; by default an information box.
    std::function<void(const QString &)> ReportNotice;
    // The prompts, so that tests answer them; empty: the real dialogs.
    std::function<int(const QString &text, int dialogType, int buttons)> OnMessageDlg;
    std::function<QString(const TSaveDialogSetup &setup)> OnSaveDialog;
    std::function<bool(TOpenDialogResult &result)> OnOpenDialog;
    // False when cancelled; value holds the proposed text and gets the answer.
    std::function<bool(const QString &caption, const QString &prompt, QString &value)> OnInputQuery;
    // Sets a file's permissions; empty: QFile::setPermissions.
    std::function<bool(const QString &fileName, QFileDevice::Permissions permissions)> OnSetPermissions;
    // The printer set-up dialog on the printer; empty: the system's dialog.
    std::function<void(QPrinter &printer)> OnPrinterSetup;
    // A drag of the file list's selection; empty: a real drag.
    std::function<void(const QStringList &fileNames)> OnFileDrag;
    // The recent files, newest first.
    QStringList RecentFiles;
    // The recent macros, file names without folder, newest first.
    QStringList RecentMacros;
    // The macro files' open (save false) and save dialogs; empty: the real ones.
    // The answer is a full name, empty when cancelled.
    std::function<QString(bool save, const TSaveDialogSetup &setup)> OnMacroFileDialog;

    // ---- Keyboard macros and grouped undo (macro_commands.cpp)
    TMacroRecorder *MacroMachine = nullptr;
    QMenu *Macros1 = nullptr;
    QAction *playmacro1 = nullptr, *Multiplay1 = nullptr, *recordmacro1 = nullptr, *Savemacro1 = nullptr;
    // Where every recording goes, and the folder of the named macros.
    QString TempMacroFile() const override;
    QString MacroFolder() const override;
    void Macros1Click();
    void MacroMRUManagerClick(const QString &name);
    // A count below 1 repeats while each run brings the caret nearer to the end.
    void PlayMacroRepeated(int count) override;
    void SaveMacroCommand();
    void GroupUndo();
    void GroupRedo();
    void MacroMachineStartPlayBack();
    void MacroMachineStopPlayBack();
    void MacroMachineStartRecord();
    void MacroMachineStopRecord();

    // Components.
    QWidget *TopPanel = nullptr, *topleftpanel = nullptr, *LeftPanel = nullptr, *RightPanel = nullptr;
    TBtnPanel *BtnPanel1 = nullptr, *BtnPanel2 = nullptr, *BtnPanel = nullptr;
    QTabBar *Buttontab = nullptr;
    TWheelMouse *WheelMouse1 = nullptr;
    QWidget *browserctrls = nullptr;
    QTreeView *DirTree = nullptr;
    TFolderTreeModel *DirModel = nullptr;
    TFileListView *FileList = nullptr;
    TFileListModel *FileListModel = nullptr;
    QSplitter *DFSSplitter3 = nullptr;
    TPaneSplitter *Splitvert = nullptr, *SplitHor = nullptr;
    QTabBar *UpperPC = nullptr;
    QStackedWidget *DocumentStack = nullptr;
    QWidget *Panel1 = nullptr;
    QTabBar *LowerPC = nullptr;
    QStackedWidget *LowerStack = nullptr;
    TVirtualListBox *Messages = nullptr;
    QScrollBar *LowerPCScroll = nullptr;
    QWidget *MessagePage = nullptr;
    QWidget *OlePanel = nullptr;
    // The embedded browser view on the Browser tab, once one is made; its slots
    // back, forward, reload and stop serve the browser buttons.
    QPointer<QWidget> OleContainer;
    TProjectTreeView *projecttree = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    TSyntaxEditorParser HTMLParser{QStringLiteral("HTMLParser")};
    TSyntaxEditorParser JavascriptParser{QStringLiteral("JavascriptParser")};
    TSyntaxEditorParser PerlParser{QStringLiteral("PerlParser")};
    QList<QIcon> ImageList1; // 16x14 menu and tree images
    QList<QIcon> ImageList2; // 20x20 tag-bar buttons
    QMenu *Reopen1 = nullptr, *Projectpopup = nullptr, *Filelistpopup = nullptr, *EPopup = nullptr;
    QMenu *Msgpopup = nullptr, *NavPopup = nullptr, *Filter1 = nullptr;
    QAction *OpenInOrvane1 = nullptr, *Rename2 = nullptr;
    QFileSystemWatcher *DiskChangeNotifyEx1 = nullptr;
    QAction *MIdoactionnum = nullptr;
    QAction *ShowTimer1 = nullptr, *ESIAutocompile = nullptr, *ESIDebugmode = nullptr, *esipri = nullptr,
            *esinl = nullptr, *CodeQuickenabled1 = nullptr, *GroupUndo1 = nullptr, *ESIsenabled1 = nullptr,
            *SortByFileAge = nullptr, *SortByName = nullptr, *SortByType = nullptr;
    QAction *Open2 = nullptr, *Newfolder1 = nullptr, *Delete1 = nullptr, *Rename1 = nullptr;
    QMenu *ProjectTasks1 = nullptr;

    TGrep Grep;
    TTimerList *Timerlist = nullptr;
    TTimerEvent *HTTPTimeout = nullptr, *OneTimer = nullptr, *WorkTimer = nullptr, *CQTimer = nullptr,
                *SnoozeTimer = nullptr, *CloseAppEvent = nullptr, *timeouttimer = nullptr;

    // Fields.
    QList<TShortcutEntry> ShortcutList;
    QString RedirectFile;
    quint8 ProjectTimerState = 0;
    QString EsiOutput;
    quint32 ProjectTimerTicks = 0;
    int BrowserAutoWidth = 0;
    int EsiRedirectCounter = 1;
    TCodeQuickWrap CQWrapTrack;
    quint16 EsiSecurity = 1;
    quint16 PathStyle = 1;
    bool KeepBookmarks = true;
    int FileFilterIndex = 7;
    bool EsiEnabled = false;
    bool BrowserHidFilePane = false, BrowserHidMsgPane = false;
    bool LiveSpellAll = false;
    bool InfoFormOpen = false, PublishFormOpen = false;
    bool BackupsEnabled = true;
    bool ThumbFormOpen = false, TodoFormOpen = false, FindFormOpen = false;
    // The to-do list window while it is open (command 242).
    QPointer<QWidget> TodoForm;
    bool StatusMessageShown = false;
    bool MarkersChanged = false;
    bool BatchMode = false;
    // The spell checker of every document editor and of the spelling commands.
    std::unique_ptr<TSpellChecker> Addict;
    // The interactive check of a document; false when the user cancelled it.
    bool SpellCheckEditor(TCustomSyntaxEditor &editor);
    bool AutoConvSlash = true, LowerAllFiles = false;
    bool AppClosing = false;
    bool CloseAllDone = false;
    QString ConfigDir;
    std::unique_ptr<TIniFile> Ini;
    QString CurrentDir;
    QString FileFilter;
    TFileListing Listing;
    int ListingCount = 0;
    // The file list's one sort: 1 name, 2 size, 3 date, 4 type.
    int FileListSortKey = 1;
    bool FileListSortAscending = true;
    bool FolderMonitorOn = false;
    // The state each command's tag-bar buttons were last drawn with: checked + 2 * disabled.
    QMap<int, quint8> CommandStateCache;
    TTempFileList TempFiles;
    // Lower-cased tag prefixes of the plug-ins, in sorted order, each with its plug-in row.
    QMap<QString, int> ExpertTagPrefixes;
    QString MacroFile;
    int MacroState = 0;
    QString UntitledPrefix;
    QString LastWrapBefore, LastWrapAfter;
    QString SpellConfigFile;
    // The thesaurus data file; its index beside it ends in ".idx".
    QString ThesaurusFile = QStringLiteral("/usr/share/mythes/th_en_US_v2.dat");

    // Each start-up step, with whether the timer list was on when it ran.
    QStringList StartupLog;
    // Every name OpenFile was asked to open, in order.
    QStringList RequestedFiles;

signals:
    void FilesDropped(const QStringList &fileNames);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    bool FormClose();

    void createPanes();
    void createMenus();
    void createStatusBar();
    void createProjectPane();
    void createTimers();
    void loadImageLists();
    void applyLanguage();
    // Short-cuts on every menu, each key live on one action per command.
    void applyAllShortcuts();
    void activateShortcuts();
    QList<QAction *> FShortcutProxies;
    QHash<int, QAction *> FLiveMainKeys;
    bool refreshBeforeShortcut(QEvent *event);
    // Keys, wheel and tab-row presses of the window's own widgets; true: taken.
    bool formInputEvent(QObject *watched, QEvent *event);
    void restartIdleTimer();
    // A drop at the point lands on a pane with a drop of its own.
    bool dropsOnPane(QPoint pos) const;
    void createDeveloperItems(QMenu *help, QMenu *misc);
    void createLowerPanel(QWidget *parent);
    void createFileListPane(QWidget *parent);
    void createFileListMenu();
    void fillReopenMenu();
    void deleteFiles(const QStringList &names, bool permanently);
    void startFileDrag();
    bool inputQuery(const QString &caption, const QString &prompt, QString &value);
    // Panel1 takes that height; the document area the rest.
    void setLowerPaneHeight(int height);
    QTimer *FFolderChanged = nullptr;
    QList<QIcon> FSystemIcons;
    QHash<QString, int> FSystemIconOfType;
    void selectDirTreeFolder(const QString &folder);
    void applyPaneSizes();
    void paneSizesChanged();
    void setLeftPaneMaximized(bool maximized);
    void setLowerPaneMaximized(bool maximized);
    void restorePlacement(const QString &section);
    void savePlacement(const QString &section);
    void logStep(const QString &step);
    void snoozeTimerTimer(TTimerEvent *sender);
    void closeAppEventTimer(TTimerEvent *sender);
    QAction *addCommand(QMenu *menu, int command, const QString &caption = QString());
    QAction *addCheck(QMenu *menu, int command, const QString &caption);
    void createSecurityMenu(QMenu *esi);
    // The pop-up's bookmark submenus and its ESI value item.
    void completeEditorPopup(QMenu *popup);
    QString settingsFolder() const;
    // F1 from a widget: Help with the nearest helpContext property; true when taken.
    bool helpKeyPressed(QObject *watched, QEvent *event);
    void setDictionaryLanguage(int language);
    bool openUrl(const QUrl &url);
    void createHelpItems(QMenu *help);
    // The outside browsers' start and the look for their window after it (browser_preview.cpp).
    void showInOutsideBrowser(const QString &fileName, const QString &browser, const QString &missingMessage, bool raw);
    // A browser that could not start or ended at once: the status line and a box say so.
    void reportBrowserFailure(const TStartFailure &failure);
    // Starts the browser program with its arguments, watched; a failure is
    // reported. viaDesktop: the desktop's handler, whose own failures count
    // whenever they come. False, said, when not even the start could be made.
    bool startBrowser(const QString &program, const QStringList &args, bool viaDesktop);
    void watchBrowserWindow(const QString &browser, bool place);
    QPointer<QTimer> FBrowserWindowTimer;
    void createPaneHandlers();
    void createBrowserButtons();
    void createBrowseWidthItems(QMenu *browse);
    void runFileDrop(const QStringList &fileNames, const QString &target, Qt::DropAction action);
    QString FTypeAhead;
    qint64 FTypeAheadAt = 0;
    QString FCustomWidthText;

    TMainFormSetup FSetup;
    TTranslationDictionary FDictionary;
    QString FProgramDir;
    int FUntitledCounter = 0;
    bool FShown = false;
    bool FClosed = false;
    bool FLeftMax = false, FLowerMax = false;
    int FLeftRestore = 0, FLowerRestore = 0, FFileListHeight = 0, FTopLeftWidth = 300;
    QList<QAction *> FCommandActions;
    // The status bar zone the last press lay in: 0 none, 1 caret, 2 line ends, 3 timer.
    int FStatusZone = 0;
    // The project tree's usage hint was set by the last click since it got the focus.
    bool FProjectHintShown = false;
    TProjectDragSink *FProjectDragSink = nullptr;

    // The document commands and tab operations (document_tabs.cpp, file_commands.cpp).
    void upperPCCurrentChanged(int index);
    int indexOfEntry(const TEditorEntry *entry) const;
    void showCurrentEditor();
    void bindEditorEvents(TSyntaxEditor &editor);
    void compileEsiOnSave(TEditorEntry &entry, const QString &fileName);
    void saveWithEncodingCheck(TSyntaxEditor &editor, const QString &fileName);
    void addRecentFile(const QString &fileName);
    QStringList documentNamesByEsiPriority(bool lastToFirst, bool htmlOnly = false);
    void NewDocument();
    void OpenFilesCommand();
    void CloseAllCommand();
    void SaveAllCommand();
    void SaveAsTemplateCommand(TEditorEntry &entry);
    // Printer set-up on the system's current printer, and printing the document.
    void PrinterSetupCommand();
    void PrintCommand(TEditorEntry *entry);
    void ReloadCommand(bool confirm);
    void RestoreBackupCommand();
    void notAvailableYet(int command);
    bool runFileCommand(int n, TEditorEntry *entry);
    // The commands that open a window of the aids or the tools (service_commands.cpp).
    bool runServiceCommand(int n, TEditorEntry *entry);
    bool runSpellingCommand(int n, TEditorEntry *entry);
    // The tool, help and Perl commands (tool_commands.cpp) and the style-sheet ones (style_commands.cpp).
    bool runToolCommand(int n, TEditorEntry *entry);
    void setProjectTimer();
    void showMakerPage();
    void showTodoList();
    void runStyleCommand(int n, TEditorEntry *entry);
    void editStyleBlock(TSyntaxEditor &editor);
    void editStyleAttribute(TSyntaxEditor &editor);
    void editLinkedStyleSheet(TEditorEntry &entry, TSyntaxEditor &editor);
    void runEsiCommand(int n, TEditorEntry *entry);
    // Multi and the task menus (task_commands.cpp).
    bool runTaskCommand(int n, TEditorEntry *entry);
    void createTaskMenus();
    // The Search and Tags menus and the writing aids (search_tag_commands.cpp).
    bool runSearchTagCommand(int n, TEditorEntry *entry);
    void createTagMenus(QMenuBar *bar);
    void createLiveSpellingMenu(QMenu *tools);
    void searchFromSelection(TSyntaxEditor &editor, const QString &text, quint16 flags);
    void findAgain(TSyntaxEditor &editor);
    void goToLine(TSyntaxEditor &editor);
    void removeSearchMarks(TSyntaxEditor &editor);
    void lookUpThesaurus(TSyntaxEditor &editor);
    void checkSpellingDictionary();
    void forceCodeQuick(TSyntaxEditor &editor);
    // Special characters and user functions (user_function_commands.cpp).
    void insertSpecialChar(int n);
    void runUserFunction(int n, TEditorEntry *entry);
    void runCommandSequence(int n, const QString &commands, const TIniFile &functionDat);
    void startUserProgram(const TUserFunction &function, TEditorEntry *entry);
    void playUserMacro(const TUserFunction &function);
    // The command sequences running now, outermost first.
    QList<int> FRunningSequences;
    // Back to the remembered document when a run switched tabs, then the status bar and caption.
    void switchBackTo(const TEditorEntry *remembered);
    QString findTextFromSelection(bool readSetting);
    void createScratchEditor();
    bool runEditCommand(int n, TEditorEntry *entry);
    // The Edit, View and browser commands beside those (edit_view_commands.cpp).
    bool runEditViewCommand(int n, TEditorEntry *entry);
    void blockIndent(TSyntaxEditor &editor, bool indent);
    void toggleReadOnly(TEditorEntry &entry);
    void stripTag(TSyntaxEditor &editor);
    void changeCase(TSyntaxEditor &editor, int n);
    void insertFromFiles(TSyntaxEditor &editor);
    // An open dialog in the current folder with the file filters; false when cancelled.
    bool chooseFiles(const QString &title, bool several, QStringList &files);
    void toggleWordWrap(TSyntaxEditor &editor);
    void refreshDirTree();
    void toggleRedirection();
    void saveLayoutCommand();
    void setPaneLayout(bool leftMaximized, bool lowerMaximized);
    void browserCommand(int n);
    void switchTab(int step);
    // Checks of the menu's items from their commands' states, when it opens.
    void updateCheckMarks(QMenu *menu);
    bool runMacroCommand(int n, QObject *sender);
    bool isEnabledItem(QObject *sender) const;
    void stepUndoGroup(bool redo);
    void createMacrosMenu(QMenuBar *bar);
    void rebuildRecentMacroItems();
    void addRecentMacro(const QString &name);
    // False, with the recorder's message shown, when the file holds no macro.
    bool loadMacro(const QString &fileName);
    // False when the user cancelled, or chose to save and then did not.
    bool offerToSaveTempMacro();
    QString macroFileDialog(bool save);
    QAction *FMacroListSeparator = nullptr;
    QList<QAction *> FRecentMacroItems;
    QPointer<TSyntaxEditor> FMacroPlaybackEditor;
    void runPluginCommand(QObject *sender, int n);

    TMessageLists FMessageLists{&Grep};
    // The handlers of the document editors' events, working on the window through the host.
    static std::unique_ptr<TEditorEventHost> newEventHost(TMainForm &form);
    std::unique_ptr<TEditorEventHost> FEventHost{newEventHost(*this)};

public:
    // Holds CQSuppressed, EntityEditing and ShowUnwrappedRowCol.
    TEditorEvents EditorEvents{*FEventHost};

private:
    // In tab order; tab i of UpperPC shows FTabs[i].
    std::vector<std::unique_ptr<TEditorEntry>> FTabs;
    // While set, index changes of UpperPC made in code run no handler.
    int FTabRowChanging = 0;
    // The tab the row showed last, for the Tag of a switch the user makes.
    int FShownTab = -1;

    // Last, so they go first: they may reach the window while they close.
    static std::unique_ptr<TWritingAidsServices> newDefaultAids(TShellContext &mainForm);
    static std::unique_ptr<TSiteToolsServices> newDefaultTools(TShellContext &mainForm);
    std::unique_ptr<TWritingAidsServices> FAids{newDefaultAids(*this)};
    std::unique_ptr<TSiteToolsServices> FTools{newDefaultTools(*this)};
};

// A save dialog that proposes the name as it stands, in the folder, with the
// filter that shows files of its kind selected.
void PrepareSaveDialog(QFileDialog &dialog, const TSaveDialogSetup &setup, const QStringList &nameFilters);

// Names from a drop, made absolute and clean; empty names dropped.
QStringList AbsoluteFileNames(const QStringList &names, const QString &baseDir);

} // namespace orv
