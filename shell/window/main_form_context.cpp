// The context accessors, each reaching the window's field of its name.
#include "shell/window/main_form.h"

#include "platform/status_bar.h"
#include "shell/window/file_list_pane.h"
#include "shell/common/tag_bar.h"

namespace orv {

// Hands out the main window's parts by reference, so that code holding only the context can use
// them without knowing the window class. Each accessor goes through form(), which turns the
// context into the TMainForm it is a base of, and then returns a member or the object a member
// points to. The context keeps no copies: what a caller writes through a reference changes the
// window's own field at once, and no signal or repaint comes with it.
TMainForm &TMainFormContext::form()
{
    // The cast is not checked at run time, so a context must be the base part of a real TMainForm.
    // The constructor of the context must not call the accessors, because the window's fields do
    // not exist yet at that point.
    return static_cast<TMainForm &>(*this);
}

// Needed by UntitledPrefix(), the one accessor that can be called on a const context.
const TMainForm &TMainFormContext::form() const
{
    return static_cast<const TMainForm &>(*this);
}

// Where an accessor dereferences, the window must have created the object first: a reference
// cannot tell the caller that it is missing.
TIniFile &TMainFormContext::Ini() { return *form().Ini; }
// Returned by value, so a caller cannot change the window's prefix through it.
QString TMainFormContext::UntitledPrefix() const { return form().UntitledPrefix; }
QString &TMainFormContext::ConfigDir() { return form().ConfigDir; }
QWidget &TMainFormContext::MainWindow() { return form(); }
QTabBar &TMainFormContext::LowerPC() { return *form().LowerPC; }
TVirtualListBox &TMainFormContext::Messages() { return *form().Messages; }
TSyntaxEditor &TMainFormContext::Editor() { return *form().Editor; }
TSyntaxEditorParser &TMainFormContext::HTMLParser() { return form().HTMLParser; }
TSyntaxEditorParser &TMainFormContext::JavascriptParser() { return form().JavascriptParser; }
TSyntaxEditorParser &TMainFormContext::PerlParser() { return form().PerlParser; }
TGrep &TMainFormContext::Grep() { return form().Grep; }
// The QPointer itself is returned, not the widget: callers can test it for null and put another
// widget in it.
QPointer<QWidget> &TMainFormContext::OleContainer() { return form().OleContainer; }
QWidget &TMainFormContext::browserctrls() { return *form().browserctrls; }
TProjectTreeView &TMainFormContext::projecttree() { return *form().projecttree; }
QTreeView &TMainFormContext::DirTree() { return *form().DirTree; }
TFileListView &TMainFormContext::FileList() { return *form().FileList; }
// The same object as FileList(), seen as its QTreeView base for callers that need no more than
// that.
QTreeView &TMainFormContext::FileListView() { return *form().FileList; }
TFileListing &TMainFormContext::Listing() { return form().Listing; }
TStatusBar &TMainFormContext::StatusBar1() { return *form().StatusBar1; }
TBtnPanel &TMainFormContext::BtnPanel1() { return *form().BtnPanel1; }
TBtnPanel &TMainFormContext::BtnPanel2() { return *form().BtnPanel2; }
TBtnPanel &TMainFormContext::BtnPanel() { return *form().BtnPanel; }
QTabBar &TMainFormContext::Buttontab() { return *form().Buttontab; }
QList<QIcon> &TMainFormContext::ImageList1() { return form().ImageList1; }
TTimerList &TMainFormContext::Timerlist() { return *form().Timerlist; }
TTimerEvent &TMainFormContext::CQTimer() { return *form().CQTimer; }
TTimerEvent &TMainFormContext::SnoozeTimer() { return *form().SnoozeTimer; }
TTimerEvent &TMainFormContext::WorkTimer() { return *form().WorkTimer; }
TTimerEvent &TMainFormContext::OneTimer() { return *form().OneTimer; }
TTimerEvent &TMainFormContext::HTTPTimeout() { return *form().HTTPTimeout; }
TTimerEvent &TMainFormContext::CloseAppEvent() { return *form().CloseAppEvent; }
// FormKeyDown stores a command number in this action's data just before running it, so the data is
// valid for one run and is overwritten by the next.
QAction &TMainFormContext::MIdoactionnum() { return *form().MIdoactionnum; }
QAction &TMainFormContext::esipri() { return *form().esipri; }
QAction &TMainFormContext::ESIAutocompile() { return *form().ESIAutocompile; }
QAction &TMainFormContext::ESIDebugmode() { return *form().ESIDebugmode; }
QAction &TMainFormContext::esinl() { return *form().esinl; }
QAction &TMainFormContext::CodeQuickenabled1() { return *form().CodeQuickenabled1; }
bool &TMainFormContext::BatchMode() { return form().BatchMode; }
bool &TMainFormContext::MarkersChanged() { return form().MarkersChanged; }
bool &TMainFormContext::StatusMessageShown() { return form().StatusMessageShown; }
int &TMainFormContext::MacroState() { return form().MacroState; }
QString &TMainFormContext::MacroFile() { return form().MacroFile; }
// Holds the file name of the tab chosen by a right click in the tab row; empty means no
// redirection.
QString &TMainFormContext::RedirectFile() { return form().RedirectFile; }
int &TMainFormContext::BrowserAutoWidth() { return form().BrowserAutoWidth; }
quint16 &TMainFormContext::PathStyle() { return form().PathStyle; }
bool &TMainFormContext::LowerAllFiles() { return form().LowerAllFiles; }
bool &TMainFormContext::AutoConvSlash() { return form().AutoConvSlash; }
bool &TMainFormContext::LiveSpellAll() { return form().LiveSpellAll; }
QList<TShortcutEntry> &TMainFormContext::ShortcutList() { return form().ShortcutList; }
QMap<int, quint8> &TMainFormContext::CommandStateCache() { return form().CommandStateCache; }
QMap<QString, int> &TMainFormContext::ExpertTagPrefixes() { return form().ExpertTagPrefixes; }
TTempFileList &TMainFormContext::TempFiles() { return form().TempFiles; }
QString &TMainFormContext::LastWrapBefore() { return form().LastWrapBefore; }
QString &TMainFormContext::LastWrapAfter() { return form().LastWrapAfter; }
quint32 &TMainFormContext::ProjectTimerTicks() { return form().ProjectTimerTicks; }
// 0 is off, 1 is running and 2 is paused; input in the window turns 2 back into 1.
quint8 &TMainFormContext::ProjectTimerState() { return form().ProjectTimerState; }
bool &TMainFormContext::FindFormOpen() { return form().FindFormOpen; }
bool &TMainFormContext::PublishFormOpen() { return form().PublishFormOpen; }
bool &TMainFormContext::InfoFormOpen() { return form().InfoFormOpen; }
bool &TMainFormContext::TodoFormOpen() { return form().TodoFormOpen; }
bool &TMainFormContext::ThumbFormOpen() { return form().ThumbFormOpen; }
// SaveSettings stores 0 as 0 and every other value as 1.
quint16 &TMainFormContext::EsiSecurity() { return form().EsiSecurity; }
TCodeQuickWrap &TMainFormContext::CQWrapTrack() { return form().CQWrapTrack; }
int &TMainFormContext::EsiRedirectCounter() { return form().EsiRedirectCounter; }
QString &TMainFormContext::EsiOutput() { return form().EsiOutput; }
bool &TMainFormContext::EsiParserError() { return form().EsiParserError; }

} // namespace orv
