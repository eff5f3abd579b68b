// The main window: its panes, tab rows, menus and status bar, the shared lists,
// and what happens when it is created, first shown, asked to close and closed.
#pragma once

#include "platform/ini_file.h"
#include "platform/translation.h"
#include "shell/command_definitions.h"
#include "shell/indented_tree_view.h"
#include "shell/scheme_components.h"
#include "shell/tag_bar.h"
#include "shell/temp_files.h"
#include "shell/timer_list.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTreeView;
class QTreeWidget;

namespace orv {

class TSingleInstance;

// What the window needs from outside; tests point it at their own folders.
struct TMainFormSetup {
    QString ProgramDir;    // where data/ and "loadicons.txt" are looked for
    QString SystemDataDir = QStringLiteral("/usr/share/orvanehtml");
    QStringList Params;    // the command line's file names, in order
    TSingleInstance *Instance = nullptr; // later starts hand their files over through it
    // Shows an error once; empty: a message box.
    std::function<void(const QString &)> ReportError;
};

// The version check's request, while one runs (a stand-in until the check is built).
struct TVersionCheck {
    std::function<bool()> Running;
    std::function<void()> Abort;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *kCaptionPrefix = "Orvane HTML - ";

    explicit TMainForm(const TMainFormSetup &setup, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Commands.
    void ExecuteCommand(int n);
    void OpClick(QAction *sender);
    QAction *MenuItemOf(int command) const;

    // Settings.
    void LoadSettings();
    void SaveSettings();
    void LoadWindowLayout(int n);
    void SaveWindowLayout(int n);
    void LoadColorList(QComboBox *box);
    void SaveColorList(QComboBox *box);
    void LoadStringList(QStringList &list, const QString &section, const QString &prefix);
    void SaveStringList(const QStringList &list, const QString &section, const QString &prefix);

    // Status bar.
    void ShowStatusMessage(const QString &text);
    void ResetStatusFlag();
    QString StatusPanelText(int panel) const;

    // Files and project.
    void AddTempFile(const QString &fileName);
    void InitProjectTree();
    void RefreshProjectTree(QTreeWidgetItem *node);
    void CollectProjectFiles(QStringList &list, bool htmlOnly);
    void AddNodeFiles(QTreeWidgetItem *group, QStringList &list, bool htmlOnly);
    int GetEsiPriority(const QString &fileName);
    QTreeWidgetItem *FindChildNode(QTreeWidgetItem *node, const QString &name);
    void RestoreHorizontalSplitter();
    bool IsEditorFocused() const;
    QString ProjectFileName() const;

    // Documents (the document tabs stand in as plain tabs until they are built).
    QString NewUntitledName();
    void OpenFile(const QString &fileName, bool readOnly, bool moreFollow, bool background);
    // Files dropped on the window or handed over by a later start.
    void WMDropFiles(const QStringList &fileNames);
    void LowerPCChange();

    // Timer handlers.
    void WorkTimerTimer(TTimerEvent *sender);

    // Stand-ins of components that arrive later.
    TVersionCheck VersionCheck;
    // What command 5 ("Close all") answers until the document tabs exist: true closes.
    std::function<bool()> CloseAllStub;
    // Shows an error once; by default a message box.
    std::function<void(const QString &)> ReportError;

    // Components.
    QWidget *TopPanel = nullptr, *topleftpanel = nullptr, *LeftPanel = nullptr, *RightPanel = nullptr;
    TBtnPanel *BtnPanel1 = nullptr, *BtnPanel2 = nullptr, *BtnPanel = nullptr;
    QTabBar *Buttontab = nullptr;
    QWidget *browserctrls = nullptr;
    QTreeView *DirTree = nullptr;
    QFileSystemModel *DirModel = nullptr;
    QTreeWidget *FileList = nullptr;
    QSplitter *DFSSplitter3 = nullptr, *Splitvert = nullptr, *SplitHor = nullptr;
    QTabBar *UpperPC = nullptr;
    QStackedWidget *DocumentStack = nullptr;
    QWidget *Panel1 = nullptr;
    QTabBar *LowerPC = nullptr;
    QStackedWidget *LowerStack = nullptr;
    QListWidget *Messages = nullptr;
    QWidget *OlePanel = nullptr;
    THETreeView *projecttree = nullptr, *tagtree = nullptr;
    QList<QLabel *> StatusPanels;
    TSyntaxEditorParser HTMLParser{QStringLiteral("HTMLParser")};
    TSyntaxEditorParser JavascriptParser{QStringLiteral("JavascriptParser")};
    TSyntaxEditorParser PerlParser{QStringLiteral("PerlParser")};
    QList<QIcon> ImageList1; // 16x14 menu and tree images
    QList<QIcon> ImageList2; // 20x20 tag-bar buttons
    QMenu *Reopen1 = nullptr, *Projectpopup = nullptr, *Filelistpopup = nullptr, *EPopup = nullptr;
    QAction *MIdoactionnum = nullptr;
    QAction *ShowTimer1 = nullptr, *ESIAutocompile = nullptr, *ESIDebugmode = nullptr, *esipri = nullptr,
            *esinl = nullptr, *CodeQuickenabled1 = nullptr, *GroupUndo1 = nullptr, *ESIsenabled1 = nullptr,
            *SortByFileAge = nullptr, *SortByName = nullptr, *SortByType = nullptr;

    TTimerList *Timerlist = nullptr;
    TTimerEvent *HTTPTimeout = nullptr, *OneTimer = nullptr, *WorkTimer = nullptr, *CQTimer = nullptr,
                *SnoozeTimer = nullptr, *CloseAppEvent = nullptr, *timeouttimer = nullptr;

    // Fields.
    QList<TShortcutEntry> ShortcutList;
    QString RedirectFile;
    quint8 ProjectTimerState = 0;
    QString EsiOutput, CQTagName, CQAttrName, CQMode, TagTreeKey;
    quint32 ProjectTimerTicks = 0;
    int BrowserAutoWidth = 0;
    int EsiRedirectCounter = 1;
    int CQWrapTrack = -999;
    quint16 EsiSecurity = 1;
    quint16 PathStyle = 1;
    bool KeepBookmarks = true;
    bool CQSuppressed = false;
    int FileFilterIndex = 7;
    bool EsiEnabled = false;
    bool BrowserHidFilePane = false, BrowserHidMsgPane = false;
    bool EntityEditing = true;
    bool LiveSpellAll = false;
    bool InfoFormOpen = false, PublishFormOpen = false;
    bool ShowUnwrappedRowCol = true;
    bool BackupsEnabled = true;
    bool ThumbFormOpen = false, TodoFormOpen = false, FindFormOpen = false;
    bool StatusMessageShown = false;
    bool MarkersChanged = false;
    bool BatchMode = false;
    bool AutoConvSlash = true, LowerAllFiles = false;
    bool AppClosing = false;
    bool CloseAllDone = false;
    QString ConfigDir;
    std::unique_ptr<TIniFile> Ini;
    QString CurrentDir;
    QString FileFilter;
    QStringList CommandStateCache;
    TTempFileList TempFiles;
    QStringList PerlMessages, EsiMessages, SearchResults, ValidateResults, LinkCheckResults;
    QStringList CQItems;
    QStringList TagDatabase;
    QStringList ExpertTagPrefixes;
    bool IgnoreTextChanges = false;
    QString MacroFile;
    int MacroState = 0;
    QString UntitledPrefix;
    QString LastWrapBefore, LastWrapAfter;
    QString SpellConfigFile;

    // Each start-up step, with whether the timer list was on when it ran.
    QStringList StartupLog;
    // Files OpenFile was asked to open, in order (until documents exist).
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
    void createTimers();
    void loadImageLists();
    void applyShortcuts();
    void applyLanguage();
    void buildPluginMenus();
    void dirsChange();
    void selectDirTreeFolder(const QString &folder);
    void applyPaneSizes();
    void paneSizesChanged();
    void setLeftPaneMaximized(bool maximized);
    void setLowerPaneMaximized(bool maximized);
    void restorePlacement(const QString &section);
    void savePlacement(const QString &section);
    void updateMainCaption();
    void logStep(const QString &step);
    void btnPanelClick(TBtnPanel *panel, int index);
    void btnPanelGetButtonInfo(TBtnPanel *panel, int index, TBtnInfo &info);
    QString btnPanelGetButtonHint(TBtnPanel *panel, int index);
    void snoozeTimerTimer(TTimerEvent *sender);
    void closeAppEventTimer(TTimerEvent *sender);
    QAction *addCommand(QMenu *menu, int command, const QString &caption = QString());
    QAction *addCheck(QMenu *menu, int command, const QString &caption);
    QString settingsFolder() const;

    TMainFormSetup FSetup;
    TTranslationDictionary FDictionary;
    QString FProgramDir;
    int FUntitledCounter = 0;
    bool FShown = false;
    bool FClosed = false;
    bool FLeftMax = false, FLowerMax = false;
    int FLeftRestore = 0, FLowerRestore = 0, FFileListHeight = 0, FTopLeftWidth = 300;
    QList<QAction *> FCommandActions;
};

// Names from a drop, made absolute and clean; empty names dropped.
QStringList AbsoluteFileNames(const QStringList &names, const QString &baseDir);

} // namespace orv
