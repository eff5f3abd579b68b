// The main window's settings: loaded at start, saved at close; window layouts,
// colour lists and stored string lists.
#include "shell/window/main_form.h"

#include "platform/comma_text.h"
#include "platform/ini_lists.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "platform/window_placement.h"
#include "shell/common/button_panels.h"
#include "shell/common/command_definitions.h"
#include "shell/window/file_list_pane.h"
#include "shell/common/file_types.h"
#include "shell/window/pane_splitter.h"
#include "shell/common/program_paths.h"
#include "shell/common/project_tree.h"
#include "shell/common/settings_defaults.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <exception>
#include <functional>
#include <utility>

namespace orv {

namespace {

// Runs a report from the event loop once the window is on the screen: a
// message of the start then comes over the window, not before it. Shown is not
// enough: a window manager maps the window some time after show().
class TReportOnceShown final : public QObject {
public:
    // The window is the parent, so the object goes with it and the report is dropped if the window
    // never appears. The native window is looked for at once, because a window that is already
    // shown may send no further Show event.
    TReportOnceShown(QWidget &window, std::function<void()> report)
        : QObject(&window), FWindow(window), FReport(std::move(report))
    {
        window.installEventFilter(this);
        watchNativeWindow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The native window may be created only when the widget is shown, so each Show looks for
        // it again. An Expose event also arrives when a window becomes hidden, hence the
        // isExposed() test.
        if (watched == &FWindow && event->type() == QEvent::Show)
            watchNativeWindow();
        else if (watched == FNative && event->type() == QEvent::Expose && FNative->isExposed())
            reportSoon();
        // The events are only observed; returning true would keep them from the window.
        return false;
    }

private:
    // Moves the filter to the current native window. The handle is null until Qt creates the
    // window, and it can change if the window is recreated; an unchanged handle is left alone.
    void watchNativeWindow()
    {
        QWindow *native = FWindow.windowHandle();
        if (!native || native == FNative)
            return;
        if (FNative)
            FNative->removeEventFilter(this);
        FNative = native;
        native->installEventFilter(this);
        // A window that is already exposed may send no further Expose event, so waiting for one
        // could lose the report.
        if (native->isExposed())
            reportSoon();
    }

    // Expose can arrive several times, so FDue lets one report through. The zero timer runs it
    // from the event loop, not from inside the event filter, and having this object as its context
    // cancels it if the window is destroyed first.
    void reportSoon()
    {
        if (FDue)
            return;
        FDue = true;
        FWindow.removeEventFilter(this);
        if (FNative)
            FNative->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            FReport();
            // Deleted only after the report, which is stored in this object and must survive its
            // own call.
            deleteLater();
        });
    }

    QWidget &FWindow;
    // Becomes null by itself when Qt destroys the native window, so the filter is never removed
    // from a dead object.
    QPointer<QWindow> FNative;
    std::function<void()> FReport;
    bool FDue = false;
};

void reportOnceShown(QWidget &window, std::function<void()> report)
{
    // No pointer is kept: the object belongs to the window and deletes itself after the report.
    new TReportOnceShown(window, std::move(report));
}

// Loading and saving share these section names; a change here makes the settings already stored
// under the old name read as defaults.
const QString kGeneral = QStringLiteral("General");
const QString kESI = QStringLiteral("ESI");
const QString kProjecttree = QStringLiteral("Projecttree");

// -1 and 0 both give an empty suffix and so share their sections, while 2 turns "Sizes" into
// "Sizes2".
QString layoutSuffix(int n) { return n <= 0 ? QString() : QString::number(n); }

// A pane size read from the file: damaged values fall back to the default.
int paneSize(const TIniFile &ini, const QString &section, const QString &key, int def)
{
    const int value = ini.ReadInteger(section, key, def);
    // 0 and 100000 are still accepted; -5 or 100001 gives the default.
    return value < 0 || value > 100000 ? def : value;
}

// Throws the stored exception again to find out its type. The pointer must not be null, which
// holds inside a catch block. The two own types carry a QString that is used as it is, while
// what() is read as UTF-8.
QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EIniFileError &e) {
        return e.text;
    } catch (const ETreeViewError &e) {
        return e.text;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Load

void TMainForm::LoadSettings()
{
    // The order matters: the tabs are filled before a panel is chosen from them, the timers get
    // their intervals before the list is switched on, and the current folder is settled before the
    // folder tree selects it.
    logStep(QStringLiteral("LoadSettings begins"));
    // 1.
    LoadWindowLayout(-1);

    // 2. The tag-bar tabs; "&" stays a letter, not a mnemonic.
    {
        // A stored caption "R&D" becomes "R&&D" for the tab bar, which draws it as "R&D".
        // SaveSettings turns it back, otherwise the ampersands would double with every run.
        QString tabs = Translate(Ini->ReadString(kGeneral, QStringLiteral("ButtonTabs"),
                                                 QString::fromLatin1(kDefaultButtonTabs)));
        tabs.replace(u'&', QStringLiteral("&&"));
        // Removing and adding tabs would emit currentChanged for half-built rows. With the signals
        // blocked, the panel has to be set by hand below.
        const QSignalBlocker block(Buttontab);
        while (Buttontab->count() > 0)
            Buttontab->removeTab(0);
        for (const QString &caption : ParseCommaText(tabs))
            Buttontab->addTab(caption);
        Buttontab->setCurrentIndex(Buttontab->count() > 0 ? 0 : -1);
    }
    // Numbers 0 and 1 are those of BtnPanel1 and BtnPanel2, so tab 0 shows panel 2 and tab 3 shows
    // panel 5. Without tabs the index is -1, and qMax still gives panel 2.
    BtnPanel->SetPanel(2 + qMax(0, Buttontab->currentIndex()));

    // 3.
    UpperPC->setUsesScrollButtons(!Ini->ReadBool(kGeneral, QStringLiteral("Multilinetabs"), false));

    // 4.
    BtnPanel1->SetNumButs(PanelButtonCount(*Ini, 0));
    BtnPanel2->SetNumButs(PanelButtonCount(*Ini, 1));

    // 5.
    CurrentDir = Ini->ReadString(kGeneral, QStringLiteral("Lastdir"), QString());
    // Covers a first start without a stored folder as well as a folder that was deleted or is not
    // mounted now.
    if (CurrentDir.isEmpty() || !QFileInfo(CurrentDir).isDir())
        CurrentDir = StartFolder(FProgramDir);

    // 6. Allowing everything never outlives a run.
    {
        // A missing value counts as 1. A stored 0 stays 0, and anything else, such as 2 or -1,
        // becomes 1.
        const int sec = Ini->ReadInteger(kESI, QStringLiteral("sec"), 1);
        EsiSecurity = sec == 0 ? 0 : 1;
    }

    // 7. Display settings: a scheme takes them when it loads, and a damaged one is
    // named in the status bar once the command that loaded it has cleared it.
    for (TSyntaxEditorParser *scheme : {&HTMLParser, &JavascriptParser, &PerlParser}) {
        // Set before the SetStyleString calls below, so that a handler is there when they find
        // damage. The inner lambda copies the message, since the reference is no longer valid when
        // the timer runs.
        scheme->OnStyleError = [this](const QString &message) {
            QTimer::singleShot(0, this, [this, message] { ShowStatusMessage(message); });
        };
        scheme->SetConfigDir(ConfigDir);
    }
    HTMLParser.SetStyleString(
        Ini->ReadString(kGeneral, QStringLiteral("HTMLParser"), QString::fromLatin1(kDefaultHtmlStyles)),
        QStringLiteral("HTMLParser"));
    JavascriptParser.SetStyleString(Ini->ReadString(kGeneral, QStringLiteral("JavaScriptParser"),
                                                    QString::fromLatin1(kDefaultJavaScriptStyles)),
                                    QStringLiteral("JavaScriptParser"));
    PerlParser.SetStyleString(
        Ini->ReadString(kGeneral, QStringLiteral("PerlParser1"), QString::fromLatin1(kDefaultPerlStyles)),
        QStringLiteral("PerlParser1"));

    // 8. A run that ended paused starts running.
    {
        const int state = Ini->ReadInteger(kGeneral, QStringLiteral("WorkTimerState"), 1);
        // A stored 0 stays off; 1 and the paused state 2 both give 1, and the timer is enabled to
        // match.
        ProjectTimerState = state == 0 ? 0 : 1;
        WorkTimer->SetEnabled(ProjectTimerState == 1);
    }

    // 9.
    {
        const int seconds = Ini->ReadInteger(kGeneral, QStringLiteral("SnoozeTimer"), 60);
        // The file holds seconds and the timer takes milliseconds. 0 or less means 60 seconds, and
        // 90000 is cut to one day, 86400. Limiting before the multiplication keeps the product, at
        // most 86400000, within an int.
        SnoozeTimer->SetInterval(qBound(1, seconds > 0 ? seconds : 60, 24 * 3600) * 1000);
        SnoozeTimer->SetEnabled(true);
    }

    // 10. From here on the timers fire.
    Timerlist->SetActive(true);
    logStep(QStringLiteral("timer list on"));

    // 11.
    ShowTimer1->setChecked(Ini->ReadBool(kGeneral, QStringLiteral("WorkTimerShow"), true));
    ESIAutocompile->setChecked(Ini->ReadBool(kESI, QStringLiteral("Autocompile"), false));
    ESIDebugmode->setChecked(Ini->ReadBool(kESI, QStringLiteral("Debug"), false));
    esipri->setChecked(Ini->ReadBool(kESI, QStringLiteral("CheckPriority"), false));
    esinl->setChecked(Ini->ReadBool(kESI, QStringLiteral("ESINewLine"), true));

    // 12.
    EditorEvents.ShowUnwrappedRowCol = Ini->ReadBool(kGeneral, QStringLiteral("coordswrapped"), true);

    // 13. The folder tree loads folders as they are needed, so only the
    // selected folder is opened here.
    selectDirTreeFolder(CurrentDir);
    // Only whether the level is above zero counts: 1 and 5 both open just the selected folder.
    if (Ini->ReadInteger(kGeneral, QStringLiteral("TreeExpandLevel"), 0) > 0)
        DirTree->expand(DirModel->index(CurrentDir));

    // 14.
    SortByFileAge->setChecked(Ini->ReadBool(kProjecttree, QStringLiteral("byfileage"), false));
    SortByName->setChecked(Ini->ReadBool(kProjecttree, QStringLiteral("byname"), true));
    SortByType->setChecked(Ini->ReadBool(kProjecttree, QStringLiteral("bytype"), false));
    CodeQuickenabled1->setChecked(Ini->ReadBool(kGeneral, QStringLiteral("CQenabled"), true));

    // 15.
    BackupsEnabled = Ini->ReadBool(QStringLiteral("backup"), QStringLiteral("active"), true);
    BrowserAutoWidth = Ini->ReadInteger(kGeneral, QStringLiteral("exbrowserwidth"), 0);
    EditorEvents.EntityEditing = Ini->ReadBool(kGeneral, QStringLiteral("AutoConvExt"), true);
    LiveSpellAll = Ini->ReadBool(QStringLiteral("Spelling"), QStringLiteral("UseAutoSpellCheck"), false);
    GroupUndo1->setChecked(Ini->ReadBool(kGeneral, QStringLiteral("GroupUndo"), true));
    LowerAllFiles = Ini->ReadBool(kGeneral, QStringLiteral("LowerAllFiles"), kDefaultLowerAllFiles);
    AutoConvSlash = Ini->ReadBool(kGeneral, QStringLiteral("AutoConvSlash"), kDefaultAutoConvSlash);
    KeepBookmarks = Ini->ReadBool(kGeneral, QStringLiteral("SaveBookmarks"), true);
    // The cast keeps the low 16 bits, so a stored 65537 would become 1.
    PathStyle = quint16(Ini->ReadInteger(kGeneral, QStringLiteral("Pathstyle"), kDefaultPathStyle));

    // The recent files and macros of the last run.
    for (auto [list, section] : {std::pair{&RecentFiles, QStringLiteral("RecentFiles")},
                                 std::pair{&RecentMacros, QStringLiteral("RecentMacros")}}) {
        // Blanks and duplicates go before the list is cut to ten, so they take no places: twelve
        // entries with one blank and one repeat keep all ten others. Of equal entries the first
        // stays, and the cut takes from the end.
        list->clear();
        LoadStringList(*list, section, QStringLiteral("r"));
        list->removeAll(QString());
        list->removeDuplicates();
        while (list->size() > 10)
            list->removeLast();
    }

    // 16.
    FileFilterIndex = Ini->ReadInteger(QStringLiteral("Filters"), QStringLiteral("Current"), 7);
    // The index doubles as the key of the filter's text: with index 7 the text is read from key
    // "7". A missing key leaves the filter empty.
    FileFilter = Ini->ReadString(QStringLiteral("Filters"), QString::number(FileFilterIndex), QString());
    DirsChange();

    // 17. The open project; a missing file starts as a copy of the empty project.
    {
        const QString projectFile = ProjectFileName();
        if (!QFileInfo::exists(projectFile)) {
            // QFile::copy does not create folders, so the target folder must exist first.
            QDir().mkpath(QFileInfo(projectFile).absolutePath());
            const QString empty = DataFilePath(FProgramDir, QStringLiteral("EmptyPro.dat"), FSetup.SystemDataDir);
            // The copy takes over the permissions of its source. If the supplied empty project is
            // read-only, the owner needs write permission added, or the project could not be saved
            // later.
            if (QFile::copy(empty, projectFile))
                QFile::setPermissions(projectFile, QFile::permissions(projectFile) | QFile::WriteOwner);
        }
        // A damaged project keeps the nodes read so far; the start goes on, and
        // the message waits until the window is up.
        LoadProjectFile(*projecttree, projectFile, [this](const QString &message) {
            reportOnceShown(*this, [this, message] { ReportError(message); });
        });
        InitProjectTree();
    }

    // 18. Short-cuts of the command definitions file.
    {
        // The path is joined without a separator, so ConfigDir must end with one.
        const TIniFile functionDat(ConfigDir + QStringLiteral("settings/function.dat"));
        ShortcutList = ReadShortcutList(functionDat);
    }
    // 19. What no menu item takes stays for the window's key handler.
    applyAllShortcuts();

    // 20. The tag database.
    Aids().LoadTagDatabase();
}

// ---------------------------------------------------------------------------
// Save

void TMainForm::SaveSettings()
{
    // One refused write must not cost the rest, above all the project's
    // working time; the first error is reported once at the end.
    QString firstError;
    // Runs a step at once and keeps the message of the first failure. A step is the unit that can
    // be lost: if writing "sec" throws, the other ESI values are skipped too, but the General
    // values are still written. A new setting that should survive the failure of others needs a
    // guard of its own.
    auto guard = [&firstError](const std::function<void()> &step) {
        try {
            step();
        } catch (...) {
            if (firstError.isEmpty())
                firstError = messageOf(std::current_exception());
        }
    };

    // The window's own placement, which the layout in use leaves to it.
    guard([this] { savePlacement(QStringLiteral("placement")); });
    // 1.
    guard([this] { SaveWindowLayout(-1); });

    // 2. The ini file drops one pair of enclosing quotes on reading: a list
    // whose first and last captions are quoted gets one more pair.
    guard([this] {
        QStringList captions;
        // Undoes the doubling done at load: the tab text "R&&D" is stored as "R&D".
        for (int i = 0; i < Buttontab->count(); ++i)
            captions << Buttontab->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&"));
        QString text = Translate(MakeCommaText(captions));
        // For example, the list "Big tags",Forms,"My tags" begins and ends with a quote, and
        // losing that pair on reading would break both captions. The size test protects front() on
        // an empty text and keeps a single quote from matching itself.
        if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
            text = u'"' + text + u'"';
        Ini->WriteString(kGeneral, QStringLiteral("ButtonTabs"), text);
    });

    // 3.
    guard([this] {
        // With VarHomeDir off, the stored folder is left alone, so every start begins in the same
        // one.
        if (Ini->ReadBool(kGeneral, QStringLiteral("VarHomeDir"), true))
            Ini->WriteString(kGeneral, QStringLiteral("Lastdir"), CurrentDir);
    });

    // 4. and 5.
    guard([this] {
        Ini->WriteInteger(kESI, QStringLiteral("sec"), EsiSecurity == 0 ? 0 : 1);
        Ini->WriteValues(kESI, {{QStringLiteral("Autocompile"), ESIAutocompile->isChecked() ? "1" : "0"},
                                {QStringLiteral("Debug"), ESIDebugmode->isChecked() ? "1" : "0"},
                                {QStringLiteral("CheckPriority"), esipri->isChecked() ? "1" : "0"},
                                {QStringLiteral("ESINewLine"), esinl->isChecked() ? "1" : "0"}});
    });
    guard([this] {
        auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
        // Keys and sections must stay the same as in LoadSettings, or a value is written but its
        // default comes back at the next start. The timer state is written as it is, even 2;
        // loading turns that into 1.
        Ini->WriteValues(kGeneral,
                         {{QStringLiteral("Pathstyle"), QString::number(PathStyle)},
                          {QStringLiteral("exbrowserwidth"), QString::number(BrowserAutoWidth)},
                          {QStringLiteral("WorkTimerState"), QString::number(ProjectTimerState)},
                          {QStringLiteral("WorkTimerShow"), b(ShowTimer1->isChecked())},
                          {QStringLiteral("coordswrapped"), b(EditorEvents.ShowUnwrappedRowCol)},
                          {QStringLiteral("CQenabled"), b(CodeQuickenabled1->isChecked())},
                          {QStringLiteral("AutoConvExt"), b(EditorEvents.EntityEditing)},
                          {QStringLiteral("SaveBookmarks"), b(KeepBookmarks)},
                          {QStringLiteral("GroupUndo"), b(GroupUndo1->isChecked())},
                          {QStringLiteral("HTMLParser"), HTMLParser.StyleString()},
                          {QStringLiteral("JavaScriptParser"), JavascriptParser.StyleString()},
                          {QStringLiteral("PerlParser1"), PerlParser.StyleString()},
                          {QStringLiteral("LowerAllFiles"), b(LowerAllFiles)},
                          {QStringLiteral("AutoConvSlash"), b(AutoConvSlash)}});
    });
    guard([this] {
        Ini->WriteValues(kProjecttree, {{QStringLiteral("byfileage"), SortByFileAge->isChecked() ? "1" : "0"},
                                        {QStringLiteral("byname"), SortByName->isChecked() ? "1" : "0"},
                                        {QStringLiteral("bytype"), SortByType->isChecked() ? "1" : "0"}});
        Ini->WriteBool(QStringLiteral("Spelling"), QStringLiteral("UseAutoSpellCheck"), LiveSpellAll);
        // Only the index is saved; the filter's text is read again from the key of that number.
        Ini->WriteInteger(QStringLiteral("Filters"), QStringLiteral("Current"), FileFilterIndex);
    });
    guard([this] {
        // The prefix "r" must be the one LoadSettings passes, or the entries are not found again.
        SaveStringList(RecentFiles, QStringLiteral("RecentFiles"), QStringLiteral("r"));
        SaveStringList(RecentMacros, QStringLiteral("RecentMacros"), QStringLiteral("r"));
    });

    // 6. The project, with its working time in the root's text while it is written.
    guard([this] {
        // Without a root item there is no project to write, and the file on disk stays as it is.
        QTreeWidgetItem *root = projecttree->topLevelItem(0);
        if (!root)
            return;
        const QString name = root->text(0);
        const QString projectFile = ProjectFileName();
        // The time is stored only as part of the root's text, so the text is changed just for the
        // write. Both ways out put the plain name back; otherwise the tree would show the time and
        // the next save would join it a second time.
        root->setText(0, JoinProjectRootText(ProjectTimerTicks, name));
        try {
            QDir().mkpath(QFileInfo(projectFile).absolutePath());
            projecttree->SaveToFile(projectFile);
        } catch (...) {
            root->setText(0, name);
            // Passed on so that the guard around this step can record the message.
            throw;
        }
        root->setText(0, name);
    });

    // ReportError may be unset, and calling an empty function object would throw here, outside
    // every guard.
    if (!firstError.isEmpty() && ReportError)
        ReportError(firstError);
}

// ---------------------------------------------------------------------------
// Window layouts

void TMainForm::LoadWindowLayout(int n)
{
    // Layout 2 reads "placement2", "FLColswidth2" and "Sizes2". -1 reads the sections without a
    // suffix and leaves the window's placement alone, while 0 reads the same sections and restores
    // the placement too.
    const QString suffix = layoutSuffix(n);
    if (n >= 0)
        restorePlacement(QStringLiteral("placement") + suffix);

    const QString cols = QStringLiteral("FLColswidth") + suffix;
    // The keys stand in column order, 0 to 4, and SaveWindowLayout writes them in that order.
    // Keys, defaults and the loop's limit must change together.
    const char *keys[] = {"n", "s", "d", "t", "a"};
    const int defaults[] = {120, 45, 120, 120, 40};
    for (int c = 0; c < 5; ++c)
        FileList->setColumnWidth(c, paneSize(*Ini, cols, QString::fromLatin1(keys[c]), defaults[c]));

    const QString sizes = QStringLiteral("Sizes") + suffix;
    // Before the first show the panes are not laid out yet; the window's size stands in.
    const QSize client = isVisible() ? centralWidget()->size() : size();
    // The default is a fifth of the width, so 1000 gives 200. The size is read even for a
    // collapsed pane, which needs it when it opens again.
    FLeftRestore = paneSize(*Ini, sizes, QStringLiteral("LPWidth"), client.width() / 5);
    setLeftPaneMaximized(Ini->ReadBool(sizes, QStringLiteral("SplitVertMax"), false));
    FLowerRestore = paneSize(*Ini, sizes, QStringLiteral("LPCHeight"), client.height() / 5);
    setLowerPaneMaximized(Ini->ReadBool(sizes, QStringLiteral("SplitHoriMax"), false));
    FFileListHeight = paneSize(*Ini, sizes, QStringLiteral("FileListHeight"), client.height() / 2);
    FTopLeftWidth = paneSize(*Ini, sizes, QStringLiteral("topleftpanelwidth"), 300);
    // Comes last, once all sizes and both collapse flags are known.
    applyPaneSizes();
}

// Turns the remembered sizes into splitter sizes. With a splitter 1000 wide and FLeftRestore at
// 250, the panes get 250 and 750. FLeftMax means the left pane is collapsed: it gets 0, and
// QSplitter gives the space left over to the other pane. A splitter not laid out yet may be only
// 100 wide; the width then counts as 450, so the right pane still gets 200 and not a negative
// size.
void TMainForm::applyPaneSizes()
{
    const int width = qMax(Splitvert->width(), FLeftRestore + 200);
    Splitvert->setSizes({FLeftMax ? 0 : FLeftRestore, width - FLeftRestore});
    // Here the remembered size belongs to the second pane, the lower one, so the upper pane gets
    // the rest.
    const int height = qMax(SplitHor->height(), FLowerRestore + 100);
    SplitHor->setSizes({height - FLowerRestore, FLowerMax ? 0 : FLowerRestore});
    const int leftHeight = qMax(DFSSplitter3->height(), FFileListHeight + 100);
    DFSSplitter3->setSizes({leftHeight - FFileListHeight, FFileListHeight});
    // The small bars never cut their buttons off; the stored width is the least they get.
    topleftpanel->setMinimumWidth(FTopLeftWidth);
}

void TMainForm::paneSizesChanged()
{
    // Remembers what the user set; a collapsed pane keeps the size it returns to.
    const QList<int> vert = Splitvert->sizes();
    // A pane dragged to 0 does not count as a new size: if it was 250 before, 250 is still what
    // gets saved and restored. The size() test guards the two index accesses.
    if (!FLeftMax && vert.size() == 2 && vert[0] > 0)
        FLeftRestore = vert[0];
    const QList<int> hor = SplitHor->sizes();
    if (!FLowerMax && hor.size() == 2 && hor[1] > 0)
        FLowerRestore = hor[1];
    const QList<int> left = DFSSplitter3->sizes();
    // The file list has no collapse flag, so the test for a size above 0 alone protects its
    // height.
    if (left.size() == 2 && left[1] > 0)
        FFileListHeight = left[1];
}

// The counterpart of LoadWindowLayout, with the same suffix rule. It writes the remembered sizes,
// not the splitters' current ones, so a collapsed pane is stored with the size it returns to and
// not with 0.
void TMainForm::SaveWindowLayout(int n)
{
    const QString suffix = layoutSuffix(n);
    if (n >= 0)
        savePlacement(QStringLiteral("placement") + suffix);
    Ini->WriteValues(QStringLiteral("FLColswidth") + suffix, {{QStringLiteral("n"), QString::number(FileList->columnWidth(0))},
                                                              {QStringLiteral("s"), QString::number(FileList->columnWidth(1))},
                                                              {QStringLiteral("d"), QString::number(FileList->columnWidth(2))},
                                                              {QStringLiteral("t"), QString::number(FileList->columnWidth(3))},
                                                              {QStringLiteral("a"), QString::number(FileList->columnWidth(4))}});
    Ini->WriteValues(QStringLiteral("Sizes") + suffix,
                     {{QStringLiteral("SplitVertMax"), FLeftMax ? "1" : "0"},
                      {QStringLiteral("SplitHoriMax"), FLowerMax ? "1" : "0"},
                      {QStringLiteral("LPWidth"), QString::number(FLeftRestore)},
                      {QStringLiteral("LPCHeight"), QString::number(FLowerRestore)},
                      {QStringLiteral("FileListHeight"), QString::number(FFileListHeight)},
                      {QStringLiteral("topleftpanelwidth"), QString::number(FTopLeftWidth)}});
}

// A numbered layout needs a complete placement to move the window. The plain "placement" section
// goes on even when incomplete, because the default size below can then stand in.
void TMainForm::restorePlacement(const QString &section)
{
    // A layout without a placement of its own leaves the window where it is.
    if (section != QLatin1String("placement") && !ReadWindowPlacement(*Ini, section, QString()).Complete)
        return;
    QSize defaultSize(1000, 700);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Nine tenths of the usable screen, but at least 800 by 600: an area of 1920 by 1040 gives
        // 1728 by 936, and one of 640 by 480 gives 800 by 600. Without a screen, 1000 by 700
        // stays.
        defaultSize = QSize(qMax(800, area.width() * 9 / 10), qMax(600, area.height() * 9 / 10));
    }
    RestoreWindowPlacement(*Ini, *this, section, QString(), defaultSize, nullptr);
}

void TMainForm::savePlacement(const QString &section)
{
    SaveWindowPlacement(*Ini, *this, section, QString());
}

// ---------------------------------------------------------------------------
// Colour lists and string lists

void TMainForm::LoadColorList(QComboBox *box)
{
    // Emptied first, so that loading again replaces the entries and does not add to them.
    box->clear();
    for (const TColorListItem &item : ReadColorList(*Ini))
        box->addItem(item.name, item.color);
}

void TMainForm::SaveColorList(QComboBox *box)
{
    QList<TColorListItem> items;
    for (int i = 0; i < box->count(); ++i)
        items.append({box->itemText(i), box->itemData(i).toInt()});
    WriteColorList(*Ini, items);
}

void TMainForm::LoadStringList(QStringList &list, const QString &section, const QString &prefix)
{
    // The orv:: is required: inside the class the member of the same name hides the free function,
    // and the call with four arguments would not compile.
    orv::LoadStringList(list, *Ini, section, prefix);
}

void TMainForm::SaveStringList(const QStringList &list, const QString &section, const QString &prefix)
{
    // Qualified for the same reason as in LoadStringList; the member only adds the window's ini
    // file.
    orv::SaveStringList(list, *Ini, section, prefix);
}

} // namespace orv
