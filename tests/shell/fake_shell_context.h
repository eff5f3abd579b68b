// The context as the aids and the tools see it, without a main window: the fake
// document host's tabs and prompts, and one real component of each kind the
// window lends, made on first use.
#pragma once

#include "fake_document_host.h"

#include "editor/control/syntax_editor.h"
#include "platform/file_listing.h"
#include "platform/grep.h"
#include "platform/status_bar.h"
#include "platform/virtual_list_box.h"
#include "shell/common/command_definitions.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/scheme_components.h"
#include "shell/common/shell_context.h"
#include "shell/common/tag_bar.h"
#include "shell/common/temp_files.h"
#include "shell/common/timer_list.h"
#include "shell/window/file_list_pane.h"

#include <QAction>
#include <QIcon>
#include <QTabBar>
#include <QTreeView>

namespace orv::testing {

// Lends the aids and the tools the components and the state they expect from a window, so that
// they can run without one. Accessors return references to members, so whatever the code under
// test writes is there for the next reader and for the test. Work that the window itself would
// carry out is not done: the call is appended to Routines in order. Tabs and the selected index
// come from the document host underneath. The members include widgets, so the Qt application
// object must exist before a context is made.
class TFakeShellContext : public TFakeDocumentHostOf<TShellContext> {
public:
    TFakeShellContext() : FConfigDir(FDir.path() + QStringLiteral("/config/"))
    {
        // The six pointers are set only here and the timer accessors dereference them without a
        // check, so a new timer accessor needs its own Add in this constructor. The timers are
        // reached both through these pointers and through the list that Timerlist lends.
        FCQTimer = FTimers.Add(QStringLiteral("CQTimer"), 800, false, false);
        FSnoozeTimer = FTimers.Add(QStringLiteral("SnoozeTimer"), 1000, false, false);
        FWorkTimer = FTimers.Add(QStringLiteral("WorkTimer"), 10000, true, false);
        FOneTimer = FTimers.Add(QStringLiteral("OneTimer"), 100, false, false);
        FHTTPTimeout = FTimers.Add(QStringLiteral("HTTPTimeout"), 30000, true, false);
        FCloseAppEvent = FTimers.Add(QStringLiteral("CloseAppEvent"), 1000, false, false);
    }

    // What the routines below ran, in order.
    QStringList Routines;

    // Must end with a slash, since TempMacroFile and MacroFolder append to it without a separator.
    // Both build their path at each call, so a test that assigns another folder through this
    // reference moves them too.
    QString &ConfigDir() override { return FConfigDir; }
    QString ProgramFolder() const override { return FDir.path(); }
    QWidget &MainWindow() override { return FMainWindow; }
    // A negative Selected means that no document is shown. The sign is checked before the cast,
    // because -1 as size_t would be a huge index. Selected must stay below the number of tabs, and
    // the entry still belongs to Tabs.
    TEditorEntry *CurrentEntry() const override { return Selected >= 0 ? Tabs[size_t(Selected)].get() : nullptr; }
    // Null when no tab is selected, so callers have to check it before use.
    TSyntaxEditor *CurrentEditor() const override { return CurrentEntry() ? CurrentEntry()->Memo.data() : nullptr; }
    // Each call uses up a number, whether or not a document comes of it: with NextUntitled at 4
    // the name ends in "4>" and the next one in "5>".
    QString NewUntitledName() override { return UntitledPrefix() + QString::number(NextUntitled++) + u'>'; }

    QTabBar &LowerPC() override { return FLowerPC; }
    // Logs the tab that is current at the time of the call. The bar starts without tabs, so a test
    // that adds none sees "LowerPCChange -1".
    void LowerPCChange() override { Routines << QStringLiteral("LowerPCChange %1").arg(FLowerPC.currentIndex()); }
    void RestoreHorizontalSplitter() override { Routines << QStringLiteral("RestoreHorizontalSplitter"); }
    TVirtualListBox &Messages() override { return FMessages; }

    // One editor apart from those in the tabs: loading or saving a scratch file goes through it
    // and leaves CurrentEditor alone.
    TSyntaxEditor &Editor() override { return FEditor; }
    void LoadScratchFile(const QString &fileName) override { FEditor.LoadFromFile(fileName); }
    void SaveScratchFile(const QString &fileName) override { FEditor.SaveToFile(fileName); }

    TSyntaxEditorParser &HTMLParser() override { return FHTMLParser; }
    TSyntaxEditorParser &JavascriptParser() override { return FJavascriptParser; }
    TSyntaxEditorParser &PerlParser() override { return FPerlParser; }
    TGrep &Grep() override { return FGrep; }
    QPointer<QWidget> &OleContainer() override { return FOleContainer; }
    QWidget &browserctrls() override { return FBrowserCtrls; }
    TProjectTreeView &projecttree() override { return FProjectTree; }
    QTreeView &DirTree() override { return FDirTree; }
    TFileListView &FileList() override { return FFileList; }
    // The same widget as FileList, lent as its base type, so a change made through one accessor
    // shows in the other.
    QTreeView &FileListView() override { return FFileList; }
    TFileListing &Listing() override { return FListing; }
    TStatusBar &StatusBar1() override { return FStatusBar; }
    TBtnPanel &BtnPanel1() override { return FBtnPanel1; }
    TBtnPanel &BtnPanel2() override { return FBtnPanel2; }
    TBtnPanel &BtnPanel() override { return FBtnPanel; }
    QTabBar &Buttontab() override { return FButtontab; }
    QList<QIcon> &ImageList1() override { return FImageList1; }

    TTimerList &Timerlist() override { return FTimers; }
    TTimerEvent &CQTimer() override { return *FCQTimer; }
    TTimerEvent &SnoozeTimer() override { return *FSnoozeTimer; }
    TTimerEvent &WorkTimer() override { return *FWorkTimer; }
    TTimerEvent &OneTimer() override { return *FOneTimer; }
    TTimerEvent &HTTPTimeout() override { return *FHTTPTimeout; }
    TTimerEvent &CloseAppEvent() override { return *FCloseAppEvent; }

    QAction &MIdoactionnum() override { return FMIdoactionnum; }
    QAction &esipri() override { return Fesipri; }
    QAction &ESIAutocompile() override { return FESIAutocompile; }
    QAction &ESIDebugmode() override { return FESIDebugmode; }
    QAction &esinl() override { return Fesinl; }
    QAction &CodeQuickenabled1() override { return FCodeQuickenabled1; }

    bool &BatchMode() override { return FBatchMode; }
    bool &MarkersChanged() override { return FMarkersChanged; }
    bool &StatusMessageShown() override { return FStatusMessageShown; }
    int &MacroState() override { return FMacroState; }
    QString &MacroFile() override { return FMacroFile; }
    QString TempMacroFile() const override { return FConfigDir + QStringLiteral("temp/temp.mcr"); }
    QString MacroFolder() const override { return FConfigDir + QStringLiteral("macros/"); }
    QString &RedirectFile() override { return FRedirectFile; }
    int &BrowserAutoWidth() override { return FBrowserAutoWidth; }
    quint16 &PathStyle() override { return FPathStyle; }
    bool &LowerAllFiles() override { return FLowerAllFiles; }
    bool &AutoConvSlash() override { return FAutoConvSlash; }
    bool &LiveSpellAll() override { return FLiveSpellAll; }
    QList<TShortcutEntry> &ShortcutList() override { return FShortcutList; }
    QMap<int, quint8> &CommandStateCache() override { return FCommandStateCache; }
    QMap<QString, int> &ExpertTagPrefixes() override { return FExpertTagPrefixes; }
    TTempFileList &TempFiles() override { return FTempFiles; }
    QString &LastWrapBefore() override { return FLastWrapBefore; }
    QString &LastWrapAfter() override { return FLastWrapAfter; }
    quint32 &ProjectTimerTicks() override { return FProjectTimerTicks; }
    quint8 &ProjectTimerState() override { return FProjectTimerState; }
    bool &FindFormOpen() override { return FFindFormOpen; }
    bool &PublishFormOpen() override { return FPublishFormOpen; }
    bool &InfoFormOpen() override { return FInfoFormOpen; }
    bool &TodoFormOpen() override { return FTodoFormOpen; }
    bool &ThumbFormOpen() override { return FThumbFormOpen; }
    quint16 &EsiSecurity() override { return FEsiSecurity; }
    TCodeQuickWrap &CQWrapTrack() override { return FWrapTrack; }
    int &EsiRedirectCounter() override { return FEsiRedirectCounter; }
    QString &EsiOutput() override { return FEsiOutput; }
    // Output gathers one character at a time and nothing here empties it; a new run has to clear
    // it through EsiOutput.
    void AppendEsiOutput(QChar c) override { FEsiOutput.append(c); }
    bool &EsiParserError() override { return FEsiParserError; }
    // Only ever sets the flag. It stays set until someone resets it through EsiParserError.
    void Parser1ParserError() override { FEsiParserError = true; }

    void PlayMacroRepeated(int count) override { Routines << QStringLiteral("PlayMacroRepeated %1").arg(count); }
    void Open2Click() override { Routines << QStringLiteral("Open2Click"); }
    // The file name is logged as it was passed, with its folder, and the unnamed flag leaves no
    // trace in the log.
    void ShowInInternalBrowser(const QString &fileName, bool) override { Routines << QStringLiteral("Internal ") + fileName; }
    void ShowInDdeBrowser(const QString &fileName, const QString &browser, bool) override
    {
        // The browser's name opens the line, so "B1" and "a.htm" give "B1 a.htm". That tells these
        // entries from those that begin with "Internal" or "IExplorer".
        Routines << browser + u' ' + fileName;
    }
    void ShowInInternetExplorer(const QString &fileName, bool) override { Routines << QStringLiteral("IExplorer ") + fileName; }
    void CssEditorMissing() override { Routines << QStringLiteral("CssEditorMissing"); }
    void InitProjectTree() override { Routines << QStringLiteral("InitProjectTree"); }
    // What CheckForUpdate answers: false as while a check runs.
    bool CheckAnswer = true;
    bool CheckForUpdate(const std::function<void()> &starting) override
    {
        Routines << QStringLiteral("CheckForUpdate");
        // The callback runs only when the check is to go ahead, after the routine has been logged,
        // so anything it logs itself comes second. An empty callback is allowed.
        if (CheckAnswer && starting)
            starting();
        return CheckAnswer;
    }
    // Tied to CheckAnswer so that the two agree: a refused check goes with one that is running.
    bool UpdateCheckRunning() override { return !CheckAnswer; }

private:
    QString FConfigDir;
    // This and the widgets below are members without a parent. If a test puts one into a window of
    // its own, it must take it out again before that window goes, because a Qt parent deletes its
    // children.
    QWidget FMainWindow;
    QTabBar FLowerPC;
    TVirtualListBox FMessages;
    TSyntaxEditor FEditor;
    TSyntaxEditorParser FHTMLParser{QStringLiteral("HTMLParser")};
    TSyntaxEditorParser FJavascriptParser{QStringLiteral("JavascriptParser")};
    TSyntaxEditorParser FPerlParser{QStringLiteral("PerlParser")};
    TGrep FGrep;
    // Starts null and turns null again by itself when the widget it points to is deleted.
    QPointer<QWidget> FOleContainer;
    QWidget FBrowserCtrls;
    TProjectTreeView FProjectTree;
    QTreeView FDirTree;
    TFileListView FFileList;
    TFileListing FListing;
    TStatusBar FStatusBar;
    TBtnPanel FBtnPanel1{1}, FBtnPanel2{2}, FBtnPanel{3};
    QTabBar FButtontab;
    QList<QIcon> FImageList1;
    TCodeQuickWrap FWrapTrack;
    TTimerList FTimers;
    TTimerEvent *FCQTimer = nullptr, *FSnoozeTimer = nullptr, *FWorkTimer = nullptr, *FOneTimer = nullptr,
                *FHTTPTimeout = nullptr, *FCloseAppEvent = nullptr;
    // Actions without text, shortcut or parent; callers use them for their state.
    QAction FMIdoactionnum, Fesipri, FESIAutocompile, FESIDebugmode, Fesinl, FCodeQuickenabled1;
    bool FBatchMode = false, FMarkersChanged = false, FStatusMessageShown = false;
    int FMacroState = 0;
    QString FMacroFile, FRedirectFile;
    int FBrowserAutoWidth = 0;
    quint16 FPathStyle = 1;
    bool FLowerAllFiles = false, FAutoConvSlash = true, FLiveSpellAll = false;
    QList<TShortcutEntry> FShortcutList;
    QMap<int, quint8> FCommandStateCache;
    QMap<QString, int> FExpertTagPrefixes;
    TTempFileList FTempFiles;
    QString FLastWrapBefore, FLastWrapAfter;
    quint32 FProjectTimerTicks = 0;
    quint8 FProjectTimerState = 0;
    bool FFindFormOpen = false, FPublishFormOpen = false, FInfoFormOpen = false, FTodoFormOpen = false,
         FThumbFormOpen = false;
    quint16 FEsiSecurity = 1;
    int FEsiRedirectCounter = 1;
    QString FEsiOutput;
    bool FEsiParserError = false;
};

} // namespace orv::testing
