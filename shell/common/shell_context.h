// What the main window lends the writing aids and the tools: its settings, its
// document tabs and panes, its components, timers and menu items, its flags, and
// the few routines they call. The aids and tools see the window only through it.
#pragma once

#include "shell/common/code_quick_wrap.h"
#include "shell/common/document_host.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QIcon;
class QTabBar;
class QTreeView;
class QWidget;
class TSyntaxEditor;

namespace orv {

class TBtnPanel;
class TFileListing;
class TFileListView;
class TGrep;
class TProjectTreeView;
class TStatusBar;
class TSyntaxEditorParser;
class TTempFileList;
class TTimerEvent;
class TTimerList;
class TVirtualListBox;
struct TShortcutEntry;

// The tab rows, tab operations, prompts, status line, Ini and the message lists
// come with the document host; the rest is the window's own.
class TShellContext : public TDocumentHost {
public:
    // ---- settings
    // The configuration folder, with a trailing "/".
    virtual QString &ConfigDir() = 0;
    // The program's folder, without a trailing "/"; the outside programs that come with it lie there.
    virtual QString ProgramFolder() const = 0;

    // ---- the main window itself, whose painting a long run holds back
    virtual QWidget &MainWindow() = 0;

    // ---- the document tabs (UpperPC)
    // Null when no tab is open.
    virtual TEditorEntry *CurrentEntry() const = 0;
    virtual TSyntaxEditor *CurrentEditor() const = 0;
    // "<Untitled" + a running number + ">", the number growing on every call.
    virtual QString NewUntitledName() = 0;

    // ---- the lower tabs: 0 project tree, 1 browser, 2 to 6 the message lists
    virtual QTabBar &LowerPC() = 0;
    // Brings the selected lower tab's pane into view.
    virtual void LowerPCChange() = 0;
    // Gives the lower panes their height back when the editor was maximised over them.
    virtual void RestoreHorizontalSplitter() = 0;
    // The list box that shows the selected message list.
    virtual TVirtualListBox &Messages() = 0;

    // ---- the hidden scratch editor with the HTML scheme, for files that are not open
    virtual TSyntaxEditor &Editor() = 0;
    // The load remembers the file's encoding, BOM and line ends; the save writes them back.
    virtual void LoadScratchFile(const QString &fileName) = 0;
    virtual void SaveScratchFile(const QString &fileName) = 0;

    // ---- components
    virtual TSyntaxEditorParser &HTMLParser() = 0;
    virtual TSyntaxEditorParser &JavascriptParser() = 0;
    virtual TSyntaxEditorParser &PerlParser() = 0;
    virtual TGrep &Grep() = 0;
    // The embedded browser once one is made, and its buttons.
    virtual QPointer<QWidget> &OleContainer() = 0;
    virtual QWidget &browserctrls() = 0;
    virtual TProjectTreeView &projecttree() = 0;
    // The folder tree; its selection is the folder the file list shows.
    virtual QTreeView &DirTree() = 0;
    virtual TFileListView &FileList() = 0;
    // The same list as a plain view, for modules that select its entries.
    virtual QTreeView &FileListView() = 0;
    virtual TFileListing &Listing() = 0;
    // Six panels; panel 5 holds the status message.
    virtual TStatusBar &StatusBar1() = 0;
    // The tag bars.
    virtual TBtnPanel &BtnPanel1() = 0;
    virtual TBtnPanel &BtnPanel2() = 0;
    virtual TBtnPanel &BtnPanel() = 0;
    virtual QTabBar &Buttontab() = 0;
    // The 16x14 command images.
    virtual QList<QIcon> &ImageList1() = 0;

    // ---- timers of the timer list
    virtual TTimerList &Timerlist() = 0;
    virtual TTimerEvent &CQTimer() = 0;
    virtual TTimerEvent &SnoozeTimer() = 0;
    virtual TTimerEvent &WorkTimer() = 0;
    virtual TTimerEvent &OneTimer() = 0;
    virtual TTimerEvent &HTTPTimeout() = 0;
    virtual TTimerEvent &CloseAppEvent() = 0;

    // ---- menu items; their check marks are read as settings
    // Hidden; commands run by number through it.
    virtual QAction &MIdoactionnum() = 0;
    virtual QAction &esipri() = 0;
    virtual QAction &ESIAutocompile() = 0;
    virtual QAction &ESIDebugmode() = 0;
    virtual QAction &esinl() = 0;
    virtual QAction &CodeQuickenabled1() = 0;

    // ---- flags and values
    // A multi-task run is going on.
    virtual bool &BatchMode() = 0;
    virtual bool &MarkersChanged() = 0;
    virtual bool &StatusMessageShown() = 0;
    // 0 idle, 1 playing, 2 recording.
    virtual int &MacroState() = 0;
    virtual QString &MacroFile() = 0;
    // Where every recording goes, and the folder of the named macros (with a trailing "/").
    virtual QString TempMacroFile() const = 0;
    virtual QString MacroFolder() const = 0;
    virtual QString &RedirectFile() = 0;
    virtual int &BrowserAutoWidth() = 0;
    virtual quint16 &PathStyle() = 0;
    virtual bool &LowerAllFiles() = 0;
    virtual bool &AutoConvSlash() = 0;
    virtual bool &LiveSpellAll() = 0;
    virtual QList<TShortcutEntry> &ShortcutList() = 0;
    virtual QMap<int, quint8> &CommandStateCache() = 0;
    virtual QMap<QString, int> &ExpertTagPrefixes() = 0;
    virtual TTempFileList &TempFiles() = 0;
    virtual QString &LastWrapBefore() = 0;
    virtual QString &LastWrapAfter() = 0;
    // The active project's working time in 10-second ticks; 0 stopped, 1 running, 2 paused.
    virtual quint32 &ProjectTimerTicks() = 0;
    virtual quint8 &ProjectTimerState() = 0;
    // Each set by the command that makes the tool window, cleared when it closes.
    virtual bool &FindFormOpen() = 0;
    virtual bool &PublishFormOpen() = 0;
    virtual bool &InfoFormOpen() = 0;
    virtual bool &TodoFormOpen() = 0;
    virtual bool &ThumbFormOpen() = 0;

    // The track command 208 laid over the selection it wraps, in its editor.
    virtual TCodeQuickWrap &CQWrapTrack() = 0;

    // ---- ESI
    // 16-bit, from [ESI] sec.
    virtual quint16 &EsiSecurity() = 0;
    // The number of the next redirect file of a blocked ESI write; 1 at start.
    virtual int &EsiRedirectCounter() = 0;
    // What the program of an "esiexe" wrote, one character at a time.
    virtual QString &EsiOutput() = 0;
    virtual void AppendEsiOutput(QChar c) = 0;
    // Set by the expression evaluator's error event, read after each evaluation.
    virtual bool &EsiParserError() = 0;
    virtual void Parser1ParserError() = 0;

    // ---- routines
    // A count below 1 repeats while each run brings the caret nearer to the end.
    virtual void PlayMacroRepeated(int count) = 0;
    // Opens the project tree's selected files.
    virtual void Open2Click() = 0;
    // The window's previews of a file; raw shows the name or address as given (no
    // save, copy or server address). browser: "Netscape" or "Opera".
    virtual void ShowInInternalBrowser(const QString &fileName, bool raw) = 0;
    virtual void ShowInDdeBrowser(const QString &fileName, const QString &browser, bool raw) = 0;
    virtual void ShowInInternetExplorer(const QString &fileName, bool raw) = 0;
    // The answer to a style edit while no outside style-sheet editor can take it.
    virtual void CssEditorMissing() = 0;
    // After the project tree was loaded: takes the working time from its root,
    // gives the root its plain name and restarts the project timer.
    virtual void InitProjectTree() = 0;
    // The interactive version check; false when one runs already. starting, when
    // given, runs just before the service is asked, and only then.
    virtual bool CheckForUpdate(const std::function<void()> &starting) = 0;
    // A version check waits for its answer.
    virtual bool UpdateCheckRunning() = 0;
};

} // namespace orv
