// The main window: panes, tab rows, menus, status bar; start-up and shut-down.
#include "shell/window/main_form.h"

#include "editor/control/syntax_editor.h"
#include "platform/key_table.h"
#include "platform/message_dlg.h"
#include "platform/single_instance.h"
#include "platform/status_bar.h"
#include "platform/translate_window.h"
#include "shell/window/button_glyphs.h"
#include "shell/common/button_panels.h"
#include "shell/common/command_index.h"
#include "shell/common/config_folder.h"
#include "shell/common/document_routines.h"
#include "shell/common/editor_entry.h"
#include "shell/window/file_list_pane.h"
#include "shell/common/file_types.h"
#include "shell/common/plugin_table.h"
#include "shell/window/pane_splitter.h"
#include "shell/common/program_paths.h"
#include "shell/common/project_tree.h"
#include "shell/common/scope_guards.h"
#include "shell/common/version_check.h"
#include "shell/window/wheel_mouse.h"

#include <QIcon>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace orv {

namespace {

// Section of the settings file in which ProjectFileName looks up the last project.
const QString kGeneral = QStringLiteral("General");

// Gives a menu item created without a caption a readable name. The table of built-in commands is
// searched from the front, so the first entry with the number wins. A number the table does not
// hold comes back as its digits, 777 as "777", so the item still shows something.
QString commandName(int command)
{
    for (const TCommandInfo &info : kBuiltInCommands)
        if (info.number == command)
            return QString::fromLatin1(info.name);
    return QString::number(command);
}

// Cuts one image after another out of a strip; the strip's mask colour
// (olive, 0x008080 as a stored colour) becomes transparent, and a cell that
// holds nothing else is no image.
QList<QIcon> splitStrip(const QString &resource, int width)
{
    QList<QIcon> icons;
    QImage strip(resource);
    // A resource that did not load, or a width of zero, gives an empty list. Without the width
    // test the cutting loop further down would advance by nothing and not end.
    if (strip.isNull() || width <= 0)
        return icons;
    // The pixels are read and written below as QRgb values, four bytes each with alpha on top.
    // Only a 32-bit format has that layout, so the conversion must come before the scan lines are
    // touched.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb mask = qRgb(0x80, 0x80, 0x00);
    // Alpha is left out of the comparison, so a mask pixel is found whatever its opacity. Writing
    // 0 clears colour and alpha together, and the empty-cell test below relies on that alpha.
    for (int y = 0; y < strip.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == (mask & 0xFFFFFFu))
                line[x] = 0;
    }
    // Only full cells are cut. A strip 50 pixels wide with cells of 20 gives cells at 0 and 20; at
    // 40 the sum 40 + 20 exceeds 50, so the last ten pixels are dropped.
    for (int x = 0; x + width <= strip.width(); x += width) {
        const QImage cell = strip.copy(x, 0, width, strip.height());
        // One pixel that is not fully transparent makes the cell an image, and both loops stop at
        // the first one found.
        bool empty = true;
        for (int y = 0; y < cell.height() && empty; ++y)
            for (int cx = 0; cx < cell.width() && empty; ++cx)
                empty = qAlpha(cell.pixel(cx, y)) == 0;
        // An empty cell still takes a place in the list as a null icon. Leaving it out would shift
        // the following icons, and an icon is found by its position in the strip.
        icons << (empty ? QIcon() : QIcon(QPixmap::fromImage(cell)));
    }
    return icons;
}

} // namespace

// Makes names absolute against baseDir and tidies them: with the base "/home/u/site", "../a.htm"
// becomes "/home/u/a.htm". A name that is already absolute keeps its folder. Whether the file
// exists is not checked, and duplicates stay in the list in their order.
QStringList AbsoluteFileNames(const QStringList &names, const QString &baseDir)
{
    QStringList result;
    const QDir base(baseDir);
    // An empty name would resolve to the base folder itself and then be opened as if it were a
    // file, so it is skipped. The result can therefore be shorter than the input.
    for (const QString &name : names)
        if (!name.isEmpty())
            result << QDir::cleanPath(base.absoluteFilePath(name));
    return result;
}

// Takes the program folder and the two reporters from the setup and falls back on the real folder
// and on message boxes where the setup leaves them empty. The reporters must be in place before
// FormCreate runs, because FormCreate may already have a notice to give.
TMainForm::TMainForm(const TMainFormSetup &setup, QWidget *parent) : QMainWindow(parent), FSetup(setup)
{
    FProgramDir = setup.ProgramDir.isEmpty() ? ProgramDir() : setup.ProgramDir;
    ReportError = setup.ReportError ? setup.ReportError
                                    : [](const QString &message) { ShowMessageDlg(message, mtError, mbOK); };
    ReportNotice = setup.ReportNotice ? setup.ReportNotice : [](const QString &message) {
        ShowMessageDlg(message, mtInformation, mbOK);
    };
    FormCreate();
}

// Undoes what the window set up for the whole program and cuts its ties to objects that live
// longer than this body. The order matters: the callbacks go first, then the editors, then the
// dictionary and the help handler.
TMainForm::~TMainForm()
{
    // The tree outlives this part of the window and may still report focus and node changes.
    projecttree->disconnect(this);
    // OnExit and OnEdited are plain callbacks and not signals, so the disconnect above does not
    // reach them. They have to be emptied one by one.
    projecttree->OnExit = nullptr;
    projecttree->OnEdited = nullptr;
    if (TodoForm)
        TodoForm->disconnect(this);
    // However the program ends, the copies written for outside programs go with it.
    TempFiles.DeleteAll();
    // The editors go before the schemes they are attached to.
    FTabs.clear();
    // The active dictionary is shared by the whole program. It is taken back only if it is still
    // this window's own, so that one set by somebody else stays in force.
    if (ActiveDictionary() == &FDictionary)
        SetActiveDictionary(nullptr);
    SetMessageDlgHelpHandler(nullptr);
}

// Records a start-up step together with the state of the timers, so that the log shows on which
// side of a step the timers began to run. The first steps may come without a timer list, hence the
// null test.
void TMainForm::logStep(const QString &step)
{
    StartupLog << step + (Timerlist && Timerlist->Active() ? QStringLiteral(" [timers on]")
                                                            : QStringLiteral(" [timers off]"));
}

// Derives the folder from the settings file actually in use and not from ConfigDir. Ini must
// exist, so this cannot be called before FormCreate has created it.
QString TMainForm::settingsFolder() const
{
    return QFileInfo(Ini->FileName()).absolutePath();
}

// ---------------------------------------------------------------------------
// Creation

void TMainForm::FormCreate()
{
    setWindowTitle(QString::fromLatin1(kCaptionPrefix));
    // A first start takes most of the screen; a stored placement overrides it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out task bars and docks. On a 1920 by 1040 area the window
        // becomes 1728 by 936; on small screens the floor of 800 by 600 applies.
        const QRect area = screen->availableGeometry();
        resize(qMax(800, area.width() * 9 / 10), qMax(600, area.height() * 9 / 10));
    } else {
        resize(1000, 700);
    }
    // The timers come before everything else that is created here, since later steps and the
    // handlers they connect reach for them by pointer.
    createTimers();
    WebFileInfo1 = new TWebFileInfo(this);
    VersionServiceAddress = QStringLiteral(ORV_VERSION_SERVICE);
    SupportForumAddress = QStringLiteral(ORV_SUPPORT_FORUM);
    CssProductPage = QStringLiteral(ORV_CSS_PRODUCT_PAGE);
    MakerPageAddress = QStringLiteral(ORV_MAKER_PAGE);
    qApp->installEventFilter(this);
    // A box's F1 opens its help page.
    SetMessageDlgHelpHandler([this](int context) {
        bool callHelp = true;
        Help(0, context, callHelp);
    });
    // Qt reports the state of the whole application here, so switching between the program's own
    // windows does not count as a return to it.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            AppEvents1Activate();
    });
    // A constructor that throws runs no destructor: what the window sets up for
    // the whole program is undone here on that way out, before the error is shown.
    TScopeExit undoGlobals([this] {
        // Each of these refers to this object or one of its members. Left in place after a failed
        // construction, they would point into freed memory at the next event, help request or
        // translation.
        qApp->removeEventFilter(this);
        SetMessageDlgHelpHandler(nullptr);
        if (ActiveDictionary() == &FDictionary)
            SetActiveDictionary(nullptr);
    });

    // 1. The translation dictionary.
    FDictionary.LoadFromFile(FProgramDir + QStringLiteral("/german.mld"));
    // Made active before menus and panes are built; the translation calls in the steps below go
    // through whichever dictionary is active. The language itself is chosen later, in
    // applyLanguage, because that needs the settings file.
    SetActiveDictionary(&FDictionary);
    logStep(QStringLiteral("dictionary"));

    // 3. The shared lists start empty; the temporary-file list keeps one entry per name.
    ShortcutList.clear();
    logStep(QStringLiteral("shared lists"));

    // 4. The configuration folder and the settings file.
    const TConfigFolder folder = InitSettings(FProgramDir, FSetup.SystemDataDir);
    // CurrentDir must be set before createPanes: the handlers of the folder tree compare against
    // it, and selectDirTreeFolder is called with it further down.
    ConfigDir = folder.ConfigDir;
    CurrentDir = folder.CurrentDir;
    // From here on Ini is valid. The language, the settings, the project file name and the button
    // counts are all read through it.
    Ini = std::make_unique<TIniFile>(folder.IniFileName);
    // The damaged file was kept aside and the defaults took its place: the start goes on.
    if (!folder.Notice.isEmpty())
        ReportNotice(folder.Notice);
    logStep(QStringLiteral("InitSettings"));

    // 5. Images.
    loadImageLists();
    // The order is binding. The panes take their pictures from the image lists loaded just above,
    // and the menus come after the panes because createMenus also attaches the pane handlers and
    // the file list's menu.
    createPanes();
    createMenus();
    createStatusBar();
    createScratchEditor();
    logStep(QStringLiteral("images"));

    // 6.
    BatchMode = false;
    IgnoreTextChanges = false;
    StatusMessageShown = false;
    // Selecting CurrentDir itself does not count as a change of folder: the tree's handler returns
    // at once when the new path equals CurrentDir.
    selectDirTreeFolder(CurrentDir);
    restorePlacement(QStringLiteral("placement"));
    EsiEnabled = true;
    ESIsenabled1->setChecked(true);
    BuildPluginMenus();
    logStep(QStringLiteral("plug-in menus"));

    // 7. Language.
    applyLanguage();

    // 8. Settings; the timers fire from here on.
    LoadSettings();
    logStep(QStringLiteral("LoadSettings"));

    // 9.
    UntitledPrefix = Translate(QStringLiteral("<Untitled"));

    // 11.
    ThumbFormOpen = FindFormOpen = TodoFormOpen = PublishFormOpen = InfoFormOpen = false;
    MacroFile.clear();
    MacroState = 0;
    LastWrapBefore.clear();
    LastWrapAfter.clear();
    EsiOutput.clear();
    CQWrapTrack = {};
    EsiRedirectCounter = 1;

    // 12.
    SpellConfigFile = ConfigDir + QStringLiteral("settings/addict.cfg");
    Addict = std::make_unique<TSpellChecker>();
    Addict->SetConfigurationFile(SpellConfigFile);
    BrowserHidFilePane = BrowserHidMsgPane = false;
    RedirectFile.clear();

    // 13.
    setAcceptDrops(true);

    // 14.
    BtnPanel->SetNumButs(PanelButtonCount(*Ini, PanelOfTab(0)));
    logStep(QStringLiteral("created"));
    // The last statement on purpose: an exception from any step above still finds the guard armed.
    // Once dismissed, the destructor takes over the same duties.
    undoGlobals.Dismiss();
}

// Creates the timers and gives them their handlers. The intervals are in milliseconds, and other
// code addresses a timer through the pointer kept here.
void TMainForm::createTimers()
{
    Timerlist = new TTimerList(this);
    HTTPTimeout = Timerlist->Add(QStringLiteral("HTTPTimeout"), 30000, true, false);
    OneTimer = Timerlist->Add(QStringLiteral("OneTimer"), 100, false, false);
    // Ten seconds per tick is the unit of the project clock: 6 ticks make a minute and 360 an
    // hour. WorkTimerTimer divides by these numbers, so a new interval here needs new divisors
    // there.
    WorkTimer = Timerlist->Add(QStringLiteral("WorkTimer"), 10000, true, false);
    CQTimer = Timerlist->Add(QStringLiteral("CQTimer"), 800, false, false);
    // Fires once after the last key; the next key arms it again.
    SnoozeTimer = Timerlist->Add(QStringLiteral("SnoozeTimer"), 60000, false, false);
    CloseAppEvent = Timerlist->Add(QStringLiteral("CloseAppEvent"), 1000, false, false);
    timeouttimer = Timerlist->Add(QStringLiteral("timeouttimer"), 15000, false, false);
    timeouttimer->OnTimer = [this](TTimerEvent *sender) { timeouttimerTimer(sender); };
    WorkTimer->OnTimer = [this](TTimerEvent *sender) { WorkTimerTimer(sender); };
    SnoozeTimer->OnTimer = [this](TTimerEvent *sender) { snoozeTimerTimer(sender); };
    CloseAppEvent->OnTimer = [this](TTimerEvent *sender) { closeAppEventTimer(sender); };
    OneTimer->OnTimer = [this](TTimerEvent *sender) { OneTimerTimer(sender); };
    HTTPTimeout->OnTimer = [this](TTimerEvent *sender) { HTTPTimeoutTimer(sender); };
    CQTimer->OnTimer = [this](TTimerEvent *sender) { Aids().CQTimerTimer(sender); };
}

void TMainForm::loadImageLists()
{
    // The strips are part of the program; "loadicons.txt" beside it is not
    // needed to find them and changes nothing.
    ImageList2 = splitStrip(QStringLiteral(":/orv/icons.png"), 20);
    ApplyThemeGlyphs(ImageList2, QSize(20, 20));
    ImageList1 = splitStrip(QStringLiteral(":/orv/sicons.png"), 16);
    // The program's own icon, the one the desktop menu shows for it.
    setWindowIcon(QIcon(QStringLiteral(":/orv/orvanehtml.png")));
}

// Builds the window from the outside in: the bars on top, below them a splitter with folders on
// the left and documents on the right, the right side being split again into documents and lower
// panel. Handlers are connected late where building the widgets would already set them off.
void TMainForm::createPanes()
{
    auto *central = new QWidget(this);
    auto *mainLayout = new QVBoxLayout(central);
    mainLayout->setContentsMargins(2, 2, 2, 2);
    mainLayout->setSpacing(2);

    // Top: the two small tag bars, then the tab row with the large bar.
    TopPanel = new QWidget(central);
    auto *top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(0, 0, 0, 0);
    topleftpanel = new QWidget(TopPanel);
    auto *topLeft = new QVBoxLayout(topleftpanel);
    topLeft->setContentsMargins(0, 0, 0, 0);
    topLeft->setSpacing(0);
    BtnPanel1 = new TBtnPanel(0, topleftpanel);
    BtnPanel2 = new TBtnPanel(1, topleftpanel);
    topLeft->addWidget(BtnPanel1);
    topLeft->addWidget(BtnPanel2);
    top->addWidget(topleftpanel);
    auto *tabArea = new QWidget(TopPanel);
    auto *tabLayout = new QVBoxLayout(tabArea);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    Buttontab = new QTabBar(tabArea);
    Buttontab->setExpanding(false);
    Buttontab->setDrawBase(true);
    // Tabs that do not fit scroll: the row never holds the window wide.
    Buttontab->setUsesScrollButtons(true);
    BtnPanel = new TBtnPanel(2, tabArea);
    tabLayout->addWidget(Buttontab);
    tabLayout->addWidget(BtnPanel);
    top->addWidget(tabArea, 1);
    browserctrls = new QWidget(TopPanel);
    browserctrls->hide();
    top->addWidget(browserctrls);
    mainLayout->addWidget(TopPanel);
    // All three bars share the same handlers and pass themselves along, so a handler tells them
    // apart by its panel argument. The numbers 0, 1 and 2 given at construction do the same for
    // the bars themselves.
    for (TBtnPanel *panel : {BtnPanel1, BtnPanel2, BtnPanel}) {
        panel->SetImages(ImageList2, QSize(20, 20));
        panel->OnGetButtonInfo = [this](TBtnPanel *p, int i, TBtnInfo &info) { BtnPanel1GetButtonInfo(p, i, info); };
        panel->OnGetButtonHint = [this](TBtnPanel *p, int i) { return BtnPanelGetButtonHint(p, i); };
        panel->OnClick = [this](TBtnPanel *p, int i) { BtnPanelClick(p, i); };
    }
    // Qt reports index -1 when the last tab is removed. A row that is being emptied and refilled
    // would otherwise ask for the buttons of a tab that does not exist.
    connect(Buttontab, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            ButtontabChange();
    });
    WheelMouse1 = new TWheelMouse(this);

    // Left: the folder tree above the file list.
    Splitvert = new TPaneSplitter(Qt::Horizontal, central);
    LeftPanel = new QWidget(Splitvert);
    auto *left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    DFSSplitter3 = new QSplitter(Qt::Vertical, LeftPanel);
    DirTree = new QTreeView(DFSSplitter3);
    DirModel = new TFolderTreeModel(this);
    DirTree->setModel(DirModel);
    // The model offers several columns per folder; the tree shows the first one, which carries the
    // name.
    for (int c = 1; c < DirModel->columnCount(); ++c)
        DirTree->hideColumn(c);
    DirTree->setHeaderHidden(true);
    // Folders come in as the tree reads them: keep the selection in view as they do.
    connect(DirModel, &TFolderTreeModel::directoryLoaded, this, [this](const QString &path) {
        const QString folder = QDir::cleanPath(CurrentDir);
        // The added slash keeps whole folder names apart: once "/home/u" is loaded, "/home/u/site"
        // matches but "/home/user" does not. A path that already ends in a slash, such as the root
        // "/", gets no second one, since "//" would match nothing.
        if (folder == path || folder.startsWith(path.endsWith(u'/') ? path : path + u'/'))
            selectDirTreeFolder(folder);
    });
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                const QString path = DirModel->filePath(current);
                // An empty path means that nothing is selected. The comparison with CurrentDir
                // ends the cycle when the program itself selects the current folder, or when a
                // refused change is put back below.
                if (path.isEmpty() || path == CurrentDir)
                    return;
                // DirTreeChanging may refuse the new folder. The selection then returns to the
                // previous node, which sends this signal once more; that second call stops at the
                // comparison above as long as the node is CurrentDir.
                if (!DirTreeChanging(path)) {
                    if (previous.isValid())
                        DirTree->setCurrentIndex(previous);
                    return;
                }
                DirTreeChange();
            });
    createFileListPane(DFSSplitter3);
    left->addWidget(DFSSplitter3);

    // Right: document tabs above the lower tab row.
    RightPanel = new QWidget(Splitvert);
    auto *right = new QVBoxLayout(RightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    SplitHor = new TPaneSplitter(Qt::Vertical, RightPanel);
    auto *upper = new QWidget(SplitHor);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->setSpacing(0);
    UpperPC = new QTabBar(upper);
    UpperPC->setExpanding(false);
    UpperPC->setProperty("Tag", -1);
    DocumentStack = new QStackedWidget(upper);
    DocumentStack->setFrameShape(QFrame::StyledPanel);
    upperLayout->addWidget(UpperPC);
    upperLayout->addWidget(DocumentStack, 1);
    // Connected while the tab row is still empty, so the first document tab already sets off the
    // handler.
    connect(UpperPC, &QTabBar::currentChanged, this, [this](int index) { upperPCCurrentChanged(index); });

    Panel1 = new QWidget(SplitHor);
    Panel1->setProperty("Tag", 100);
    auto *lower = new QVBoxLayout(Panel1);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    LowerPC = new QTabBar(Panel1);
    LowerPC->setExpanding(false);
    // The order fixes the tab indexes. Seven tabs stand against the three pages added to the stack
    // below, so a tab index must not be used as a page index.
    for (const char *caption : {"Project files", "Browser", "Search results", "Link check results", "Validate results",
                                "ESI messages", "Perl messages"})
        LowerPC->addTab(QString::fromLatin1(caption));
    LowerStack = new QStackedWidget(Panel1);
    projecttree = new TProjectTreeView(LowerStack);
    projecttree->SetImages(ImageList1);
    projecttree->setIconSize(QSize(16, 14));
    OlePanel = new QWidget(LowerStack);
    createLowerPanel(LowerStack);
    // Being a child of the stack does not make a widget a page; addWidget does. The order gives
    // the tree page 0 and OlePanel page 1.
    LowerStack->addWidget(projecttree);
    LowerStack->addWidget(OlePanel);
    LowerStack->addWidget(MessagePage);
    lower->addWidget(LowerPC);
    lower->addWidget(LowerStack, 1);
    // Connected only after the tabs and pages exist. Adding the first tab to an empty row already
    // sends currentChanged, which would run LowerPCChange on a half-built panel; FormShow makes
    // the first call instead.
    connect(LowerPC, &QTabBar::currentChanged, this, [this] { LowerPCChange(); });
    right->addWidget(SplitHor);

    // The list type is spelled out because the entries are of two classes, and a bare braced list
    // has no common type to deduce.
    for (QSplitter *splitter : std::initializer_list<QSplitter *>{Splitvert, SplitHor, DFSSplitter3})
        connect(splitter, &QSplitter::splitterMoved, this, [this] { paneSizesChanged(); });
    for (TPaneSplitter *splitter : {Splitvert, SplitHor}) {
        splitter->setHandleWidth(7);
        splitter->OnCanResize = [this](TPaneSplitter &sender) { return SplitHorCanResize(sender); };
    }
    Splitvert->OnMaximize = [this] { SplitvertMaximize(); };
    Splitvert->OnRestore = [this] { SplitvertRestore(); };
    SplitHor->OnMaximize = [this] { SplitHorMaximize(); };
    SplitHor->OnRestore = [this] { SplitHorRestore(); };
    // When the window grows, the documents get the extra space: the right side of this splitter
    // and the upper part of the other. Folders and lower panel keep their size.
    Splitvert->setStretchFactor(1, 1);
    SplitHor->setStretchFactor(0, 1);
    mainLayout->addWidget(Splitvert, 1);
    setCentralWidget(central);
}

// Creates a menu item for a numbered command. The number travels in the item's data, and the item
// joins FCommandActions, where MenuItemOf finds it. The same number may sit in several menus, as
// 211 does under ESI and Tasks. An item made with addAction directly, such as GroupUndo1, has no
// number and is not in that list.
QAction *TMainForm::addCommand(QMenu *menu, int command, const QString &caption)
{
    const QString text = caption.isEmpty() ? commandName(command) : caption;
    QAction *action = menu->addAction(text);
    action->setData(command);
    // The item itself is handed over and not the number, so a number changed later in its data, as
    // for Expert1, needs no new connection.
    connect(action, &QAction::triggered, this, [this, action] { RunCommandSafely(action); });
    FCommandActions << action;
    return action;
}

// Qt flips the tick before it sends triggered, so the command runs with the item already showing
// its new state.
QAction *TMainForm::addCheck(QMenu *menu, int command, const QString &caption)
{
    QAction *action = addCommand(menu, command, caption);
    action->setCheckable(true);
    return action;
}

// Builds the menus and pop-ups. Most items are tied to a command number through addCommand; where
// a menu needs current ticks or entries, its aboutToShow signal refreshes it just before it opens.
// Since MenuItemOf returns the first item with a number, the order of creation decides which of
// several equal items it finds.
void TMainForm::createMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    addCommand(file, 1, QStringLiteral("&New"));
    addCommand(file, 13, QStringLiteral("New from &template..."));
    addCommand(file, 2, QStringLiteral("&Open..."));
    Reopen1 = file->addMenu(QStringLiteral("&Reopen"));
    connect(file, &QMenu::aboutToShow, this, [this, file] { File1Click(file); });
    addCommand(file, 15, QStringLiteral("R&eload"));
    file->addSeparator();
    addCommand(file, 6, QStringLiteral("&Save"));
    addCommand(file, 7, QStringLiteral("Save &as..."));
    addCommand(file, 8, QStringLiteral("Save a&ll"));
    addCommand(file, 14, QStringLiteral("Save as te&mplate..."));
    addCommand(file, 16, QStringLiteral("Restore &backup..."));
    file->addSeparator();
    addCommand(file, 3, QStringLiteral("&Close"));
    addCommand(file, 5, QStringLiteral("Close &all"));
    file->addSeparator();
    addCommand(file, 9, QStringLiteral("P&rinter setup..."));
    addCommand(file, 10, QStringLiteral("&Print"));
    file->addSeparator();
    addCommand(file, 4, QStringLiteral("E&xit"));

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    connect(edit, &QMenu::aboutToShow, this, [this, edit] { Edit1Click(edit); });
    addCommand(edit, 20, QStringLiteral("&Undo"));
    addCommand(edit, 21, QStringLiteral("&Redo"));
    GroupUndo1 = edit->addAction(QStringLiteral("&Group undo"));
    GroupUndo1->setCheckable(true);
    edit->addSeparator();
    addCommand(edit, 24, QStringLiteral("Cu&t"));
    addCommand(edit, 22, QStringLiteral("&Copy"));
    addCommand(edit, 23, QStringLiteral("&Paste"));
    addCommand(edit, 25, QStringLiteral("&Delete"));
    addCommand(edit, 26, QStringLiteral("Select &all"));
    edit->addSeparator();
    addCommand(edit, 27, QStringLiteral("&Indent"));
    addCommand(edit, 28, QStringLiteral("U&nindent"));
    QMenu *letterCase = edit->addMenu(QStringLiteral("Ca&se"));
    letterCase->setObjectName(QStringLiteral("Case1"));
    addCommand(letterCase, 31, QStringLiteral("&Uppercase"));
    addCommand(letterCase, 32, QStringLiteral("&Lowercase"));
    addCommand(letterCase, 33, QStringLiteral("&Capitalize"));
    edit->addSeparator();
    addCommand(edit, 200, QStringLiteral("&Edit tag..."));
    addCommand(edit, 30, QStringLiteral("Strip t&his tag"));
    addCommand(edit, 35, QStringLiteral("Repeat &last tag"));
    addCommand(edit, 36, QStringLiteral("Insert &from file(s)..."));
    addCheck(edit, 29, QStringLiteral("Read &only"));
    addCheck(edit, 34, QStringLiteral("Uni&x file mode"));

    QMenu *search = bar->addMenu(QStringLiteral("&Search"));
    addCommand(search, 80, QStringLiteral("&Find..."));
    addCommand(search, 81, QStringLiteral("Find &again"));
    addCommand(search, 82, QStringLiteral("&Replace..."));
    addCommand(search, 85, QStringLiteral("Find &in files..."));
    addCommand(search, 83, QStringLiteral("&Go to line..."));
    addCommand(search, 84, QStringLiteral("Remove &search marks"));
    addCommand(search, 251, QStringLiteral("Jump to &matching tag"));
    createTagMenus(bar);

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    connect(view, &QMenu::aboutToShow, this, [this, view] { UpdateMenuState(view); });
    addCheck(view, 40, QStringLiteral("&Word wrap"));
    addCommand(view, 41, QStringLiteral("&Refresh file list"));
    view->addSeparator();
    QMenu *browse = view->addMenu(QStringLiteral("&Browse"));
    addCommand(browse, 42, QStringLiteral("Internal &browser"));
    addCommand(browse, 43, QStringLiteral("&Netscape Navigator"));
    addCommand(browse, 44, QStringLiteral("&Internet Explorer"));
    addCommand(browse, 45, QStringLiteral("&Opera"));
    browse->addSeparator();
    addCheck(browse, 46, QStringLiteral("&Redirection active"));
    createBrowseWidthItems(browse);
    view->addSeparator();
    addCommand(view, 66, QStringLiteral("&Edit window"));
    addCommand(view, 67, QStringLiteral("Edit and &file window"));
    addCommand(view, 68, QStringLiteral("Edit and &message window"));
    addCommand(view, 69, QStringLiteral("Edit, file and message window"));
    QMenu *layouts = view->addMenu(QStringLiteral("&Layouts"));
    // Loading uses the numbers 61 to 65 for layouts 1 to 5; 60, one below them, is the command
    // that saves.
    for (int i = 1; i <= 5; ++i)
        addCommand(layouts, 60 + i, QStringLiteral("Load layout &%1").arg(i));
    layouts->addSeparator();
    addCommand(layouts, 60, QStringLiteral("&Save current as..."));

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    connect(tools, &QMenu::aboutToShow, this, [this] { Misc2Click(); });
    CodeQuickenabled1 = addCheck(tools, 204, QStringLiteral("Code Quick enabled"));
    addCommand(tools, 208, QStringLiteral("Code &Quick now"));
    addCommand(tools, 241, QStringLiteral("S&nippet library..."));
    addCommand(tools, 242, QStringLiteral("&To-do list..."));
    addCommand(tools, 243, QStringLiteral("Add To-Do item..."));
    tools->addSeparator();
    addCommand(tools, 650, QStringLiteral("New or change &project..."));
    ShowTimer1 = addCheck(tools, 205, QStringLiteral("Show timer"));
    addCommand(tools, 206, QStringLiteral("Start/stop project timer"));
    addCommand(tools, 250, QStringLiteral("Set project timer..."));
    tools->addSeparator();
    addCommand(tools, 201, QStringLiteral("T&hesaurus..."));
    createLiveSpellingMenu(tools);
    addCommand(tools, 325, QStringLiteral("Spelling options..."));
    tools->addSeparator();
    addCommand(tools, 655, QStringLiteral("Edit style block"));
    tools->addSeparator();
    addCommand(tools, 12, QStringLiteral("&General settings..."));
    // The developers' way into the current document's scheme options.
    QAction *props1 = tools->addAction(QStringLiteral("props"));
    // The object name lets code find this item without a pointer kept in the window, as with the
    // other items named here.
    props1->setObjectName(QStringLiteral("props1"));
    props1->setVisible(false);
    connect(props1, &QAction::triggered, this, [this] {
        // There may be no document open, in which case the item does nothing.
        if (TSyntaxEditor *editor = CurrentEditor())
            editor->EditSchemeProperties();
    });

    QMenu *esi = bar->addMenu(QStringLiteral("ES&I"));
    ESIAutocompile = addCheck(esi, 209, QStringLiteral("Autocompile on save"));
    ESIDebugmode = addCheck(esi, 210, QStringLiteral("Debug mode"));
    esipri = addCheck(esi, 215, QStringLiteral("Evaluate <esipriority ...>"));
    esinl = addCheck(esi, 230, QStringLiteral("Insert new line"));
    esi->addSeparator();
    addCommand(esi, 211, QStringLiteral("Compile &ESIs"));
    addCommand(esi, 221, QStringLiteral("Clear &all ESIs"));
    addCommand(esi, 214, QStringLiteral("Edit esca&ped ESI tag"));
    createSecurityMenu(esi);
    ESIsenabled1 = esi->addAction(QStringLiteral("ESI's enabled"));
    ESIsenabled1->setCheckable(true);
    ESIsenabled1->setVisible(false);

    QMenu *tasks = bar->addMenu(QStringLiteral("T&asks"));
    connect(tasks, &QMenu::aboutToShow, this, [this, tasks] { Misc1Click(tasks); });
    addCommand(tasks, 301, QStringLiteral("&Validate"));
    addCommand(tasks, 311, QStringLiteral("Check &links"));
    addCommand(tasks, 321, QStringLiteral("Check &spelling"));
    addCommand(tasks, 331, QStringLiteral("&Convert characters"));
    addCommand(tasks, 341, QStringLiteral("&Reassign image dimensions"));
    addCommand(tasks, 351, QStringLiteral("&Publish"));
    addCommand(tasks, 361, QStringLiteral("Document info/dependencies"));
    addCommand(tasks, 391, QStringLiteral("&Multi"));
    addCommand(tasks, 211, QStringLiteral("Compile &ESIs"));
    addCommand(tasks, 221, QStringLiteral("Clear &all ESIs"));
    tasks->addSeparator();
    addCommand(tasks, 701, QStringLiteral("R&un perl script..."));
    addCommand(tasks, 702, QStringLiteral("Run a&gain"));

    QMenu *experts = bar->addMenu(QStringLiteral("E&xperts"));
    experts->setObjectName(QStringLiteral("Experts1"));

    createMacrosMenu(bar);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    addCommand(help, 651, QStringLiteral("&Help"));
    addCommand(help, 652, QStringLiteral("Help on tag (&WDG)"));
    addCommand(help, 653, QStringLiteral("Help on Tag (&Selfhtml)"));
    addCommand(help, 253, QStringLiteral("&Orvane HTML on the web"));
    createHelpItems(help);
    help->addSeparator();
    QAction *about = help->addAction(QStringLiteral("&About/Check for update..."));
    connect(about, &QAction::triggered, this, [this] {
        // This item has no command number and so bypasses RunCommandSafely. It catches for itself,
        // because an exception must not travel out of a slot through Qt's event loop.
        try {
            Tools().ShowAboutBox();
        } catch (const std::exception &e) {
            MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        }
    });

    // Hidden items whose keys the definitions file gives.
    QMenu *misc = bar->addMenu(QStringLiteral("Misc"));
    misc->setObjectName(QStringLiteral("Misc1"));
    misc->menuAction()->setVisible(false);
    // The window carries them too: Qt fires no key of an item in a hidden menu.
    for (const auto &[command, caption] : {std::pair{500, "nbsp"}, {501, "LeftDoc"}, {502, "RightDoc"}})
        addAction(addCommand(misc, command, QString::fromLatin1(caption)));
    createDeveloperItems(help, misc);

    // The hidden item through which commands run by number.
    MIdoactionnum = new QAction(QStringLiteral("MIdoactionnum"), this);
    MIdoactionnum->setVisible(false);
    MIdoactionnum->setData(0);

    createProjectPane();
    Filelistpopup = new QMenu(this);
    createFileListMenu();
    createPaneHandlers();
    EPopup = new QMenu(this);
    // The ticks of the check items here have to be brought up to date at each opening, because the
    // same commands also sit in the main menus and may have changed since.
    connect(EPopup, &QMenu::aboutToShow, this, [this] { updateCheckMarks(EPopup); });
    addCommand(EPopup, 22, QStringLiteral("&Copy"));
    addCommand(EPopup, 23, QStringLiteral("&Paste"));
    addCommand(EPopup, 24, QStringLiteral("Cu&t"));
    addCommand(EPopup, 25, QStringLiteral("&Delete"));
    addCommand(EPopup, 26, QStringLiteral("Select &all"));
    EPopup->addSeparator();
    addCheck(EPopup, 29, QStringLiteral("&Read only"));
    addCommand(EPopup, 36, QStringLiteral("Insert from file..."));
    addCheck(EPopup, 40, QStringLiteral("&Word wrap"));
    EPopup->addSeparator();
    addCommand(EPopup, 3, QStringLiteral("C&lose"));
    addCommand(EPopup, 200, QStringLiteral("&Edit tag"));
    // The pop-up's preparation gives these two their numbers for the tag at the caret.
    Expert1 = addCommand(EPopup, 207, QStringLiteral("E&xpert"));
    Expert1->setObjectName(QStringLiteral("Expert1"));
    Expert1->setVisible(false);
    EditstyleinTopStyle1 = addCommand(EPopup, 657, QStringLiteral("Edit style in TopStyle..."));
    EditstyleinTopStyle1->setObjectName(QStringLiteral("EditstyleinTopStyle1"));
    addCommand(EPopup, 30, QStringLiteral("&Strip this tag"));
    addCommand(EPopup, 243, QStringLiteral("Add To-Do item..."));
    createTaskMenus();
    completeEditorPopup(EPopup);
}

void TMainForm::applyLanguage()
{
    // Language 1 applies when the settings name none. The dictionary is switched only when the
    // number differs, which spares it a needless change.
    const int language = Ini->ReadInteger(QStringLiteral("Options"), QStringLiteral("Language"), 1);
    if (language != FDictionary.Language())
        FDictionary.SetLanguage(language);
    // Texts that their owners fill (file names, messages, settings) stay out of the pass.
    for (QWidget *owned : std::initializer_list<QWidget *>{BtnPanel1, BtnPanel2, BtnPanel, Buttontab, UpperPC,
                                                           DirTree, projecttree, Messages, statusBar()})
        owned->setProperty("orvNoTranslate", true);
    TranslateWindow(this);
    logStep(QStringLiteral("language"));
}

// ---------------------------------------------------------------------------
// Showing, dropping, closing

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown many times, after being hidden or minimised too, but FormShow belongs
    // to the first time only. The flag is set before the call, so a show event arising while the
    // files open does not start it again.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Finishes the start once the window is visible: an empty document, the clock display, the files
// named at the start, and last the names other starts hand over. These come last so that the
// program's own files are opened first.
void TMainForm::FormShow()
{
    ExecuteCommand(1);
    // A null sender refreshes the clock display without counting a tick.
    WorkTimerTimer(nullptr);
    const QStringList params = AbsoluteFileNames(FSetup.Params, QDir::currentPath());
    // The third argument is true as long as more files follow: for three files it is true, true,
    // false.
    for (int i = 0; i < params.size(); ++i)
        OpenFile(params[i], false, i + 1 < params.size(), false);
    LowerPCChange();
    // The panes have their sizes only now: bring the folder into view again.
    QTimer::singleShot(0, this, [this] { selectDirTreeFolder(CurrentDir); });
    if (FSetup.Instance) {
        // The connection has to stand before StartDelivery, otherwise names delivered at once
        // would find no receiver.
        connect(FSetup.Instance, &TSingleInstance::HandedOver, this, &TMainForm::WMDropFiles);
        FSetup.Instance->StartDelivery();
    }
}

// Serves both a later program start and files dropped on the window. An empty list is allowed and
// then only brings the window forward. FilesDropped is sent after the last file has been handed to
// OpenFile, with the names in absolute form.
void TMainForm::WMDropFiles(const QStringList &fileNames)
{
    // A later start brings this window to the front, restored when minimised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    const QStringList names = AbsoluteFileNames(fileNames, QDir::currentPath());
    for (int i = 0; i < names.size(); ++i)
        OpenFile(names[i], false, i + 1 < names.size(), false);
    emit FilesDropped(names);
}

// Any list of addresses is let in here, web links included; dropEvent sorts out those that are not
// local files.
void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    // A pane that handles drops of its own has precedence. The event is ignored here, so the files
    // are not opened a second time as documents.
    if (dropsOnPane(event->position().toPoint())) {
        event->ignore();
        return;
    }
    QStringList names;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    if (!names.isEmpty())
        WMDropFiles(names);
    event->acceptProposedAction();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // After a successful close a further close event passes straight through, so the settings are
    // not saved again from a window already cleared.
    if (FClosed) {
        event->accept();
        return;
    }
    // FormCloseQuery comes first and can refuse without having changed any document. FormClose is
    // not called after a refusal, since it begins closing the documents.
    if (!FormCloseQuery() || !FormClose()) {
        event->ignore();
        return;
    }
    FClosed = true;
    event->accept();
}

// Decides whether closing may begin. With a transfer still running the answer is no for now: the
// transfer is told to stop, CloseAppEvent is armed, and its handler calls close() a second later,
// which asks here again. This repeats until nothing is running.
bool TMainForm::FormCloseQuery()
{
    // Override cursors form a stack, so a single restore may uncover another wait cursor. The loop
    // goes on until none is left, and questions asked while closing then show the normal pointer.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (MacroState == 1 || MacroState == 2)
        return false;
    // An upload is ended first, so that no window is freed under it.
    const bool publishing = Tools().DisconnectPublishing();
    if (WebFileInfo1->Running() || publishing) {
        if (WebFileInfo1->Running())
            WebFileInfo1->Abort(Translate(QStringLiteral("the program is closing")));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        CloseAppEvent->SetInterval(1000);
        CloseAppEvent->SetEnabled(true);
        // A single timer does not fire while the list as a whole is stopped, so the list is
        // switched on too; otherwise the postponed close would not come.
        Timerlist->SetActive(true);
        return false;
    }
    return true;
}

// Closes all documents and, once that has succeeded, saves the settings and empties the shared
// lists. If the user keeps a document open, everything switched off beforehand is given back and
// false is returned, which keeps the window open.
bool TMainForm::FormClose()
{
    TempFiles.DeleteAll();

    // What a cancelled close gives back.
    const bool cqWasEnabled = CQTimer->Enabled();
    const bool cqWasSuppressed = EditorEvents.CQSuppressed;

    WorkTimer->SetEnabled(false);
    CQTimer->SetEnabled(false);
    // Quiets the timers and the editor events before the documents go, so that none of them works
    // on a document that is just being closed.
    EditorEvents.CQSuppressed = true;
    AppClosing = true;
    // Command 5 returns no answer here; CloseAllDone tells whether every document was really
    // closed.
    ExecuteCommand(5);
    if (!CloseAllDone) {
        AppClosing = false;
        // The window stays fully usable: the project clock runs on where it ran.
        WorkTimer->SetEnabled(ProjectTimerState == 1);
        CQTimer->SetEnabled(cqWasEnabled);
        EditorEvents.CQSuppressed = cqWasSuppressed;
        return false;
    }

    // Copies written while the documents closed (a preview on save) go too.
    TempFiles.DeleteAll();
    // Saved before the lists and caches are emptied, while the window still holds its full state.
    SaveSettings();
    Timerlist->SetActive(false);
    ShortcutList.clear();
    for (int kind = mkSearchResults; kind <= mkPerlMessages; ++kind)
        FMessageLists.GetMessageList(kind)->clear();
    CommandStateCache.clear();
    Aids().ClearTagDatabase();
    ExpertTagPrefixes.clear();
    return true;
}

// Second attempt after FormCloseQuery put the close off. The wait cursor set there is removed
// first; if a transfer is still running, close() leads back to FormCloseQuery, which arms this
// timer again.
void TMainForm::closeAppEventTimer(TTimerEvent *)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    close();
}

// ---------------------------------------------------------------------------
// Commands

QAction *TMainForm::MenuItemOf(int command) const
{
    // With several items of one number the first created wins, as the list keeps the order of
    // addCommand. The main menus are built before the editor pop-up, so Copy (22) gives the Edit
    // menu's item. Callers must expect null for a number no item carries.
    for (QAction *action : FCommandActions)
        if (action->data().toInt() == command)
            return action;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Timers

void TMainForm::WorkTimerTimer(TTimerEvent *sender)
{
    // Only the timer itself counts, and only while the clock runs. Calls with a null sender redraw
    // the display and leave the ticks alone.
    if (sender == WorkTimer && ProjectTimerState == 1)
        ++ProjectTimerTicks;
    QString text;
    if (ShowTimer1 && ShowTimer1->isChecked()) {
        // With 1000 ticks, 1000 / 360 gives 2 hours and the remaining 280 / 6 gives 46 minutes.
        // Below 360 ticks the hours are left out. With the display switched off the text stays
        // empty, which clears the panel.
        if (ProjectTimerTicks / 360 >= 1)
            text = TranslateFormat(QStringLiteral("%d hours, "), {int(ProjectTimerTicks / 360)});
        text += TranslateFormat(QStringLiteral("%2d mins."), {int((ProjectTimerTicks % 360) / 6)});
    }
    SetStatusPanelText(3, text);
    StatusBar1->RepaintPanel(3);
}

// Installed on the application, so it sees the events of all its widgets and has to be quick. The
// command state is refreshed before the key is looked at; then the help key and the form's own
// input each get their turn, and returning true keeps the event from its receiver.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    refreshBeforeShortcut(event);
    if (helpKeyPressed(watched, event))
        return true;
    if (formInputEvent(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::snoozeTimerTimer(TTimerEvent *)
{
    // No key for a while: a running project clock pauses until the next key.
    if (ProjectTimerState == 1) {
        // State 2 records that the clock was paused and not stopped, so that it can be resumed.
        // InitProjectTree turns it back into 1.
        ProjectTimerState = 2;
        WorkTimer->SetEnabled(false);
        StatusBar1->RepaintPanel(3);
    }
}

// ---------------------------------------------------------------------------
// Documents and panes

void TMainForm::selectDirTreeFolder(const QString &folder)
{
    // The model may not know the folder yet, or it may not exist. The selection then stays as it
    // is, and the directoryLoaded handler tries again when the folders above it have been read.
    const QModelIndex index = DirModel->index(folder);
    if (!index.isValid())
        return;
    // Walks from the parent up to the top and opens each level, since a node inside a closed
    // branch cannot be scrolled into view. The folder itself is not opened.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        DirTree->expand(up);
    DirTree->setCurrentIndex(index);
    // The view lays out the rows the reader just added only later.
    QTimer::singleShot(50, DirTree, [this] {
        DirTree->scrollTo(DirTree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
}

// Does nothing unless the lower panel is maximised, so callers need not test first.
void TMainForm::RestoreHorizontalSplitter()
{
    if (FLowerMax)
        SplitHorRestore();
}

void TMainForm::AddTempFile(const QString &fileName)
{
    TempFiles.AddTempFile(fileName);
}

// ---------------------------------------------------------------------------
// Project tree

QString TMainForm::ProjectFileName() const
{
    // With no project stored this gives "projects/project1.dat" below ConfigDir. ConfigDir must
    // end in a slash, as none is added.
    return ConfigDir + QStringLiteral("projects/") +
           Ini->ReadString(kGeneral, QStringLiteral("Lastproject"), QStringLiteral("project1")) +
           QStringLiteral(".dat");
}

// Prepares a freshly loaded tree: takes the clock's ticks out of the root text, sets the pictures
// and opens the groups. The ticks must be known before WorkTimerTimer shows them.
void TMainForm::InitProjectTree()
{
    if (QTreeWidgetItem *root = projecttree->topLevelItem(0)) {
        // The stored root text holds the project name together with the ticks. Once split, the
        // node shows the name alone, so from here on ProjectTimerTicks is the only place where the
        // time is kept.
        const TProjectRootText split = SplitProjectRootText(root->text(0));
        ProjectTimerTicks = split.Ticks;
        root->setText(0, split.Name);
    } else {
        // A tree without a root means no project, and the time of the previous one must not run
        // on.
        ProjectTimerTicks = 0;
    }
    // A clock paused for lack of keys goes on with the new project; one that was stopped stays
    // stopped.
    if (ProjectTimerState == 2) {
        ProjectTimerState = 1;
        WorkTimer->SetEnabled(true);
    }
    // Starts the wait for the next key afresh, so the clock resumed above is not paused at once.
    SnoozeTimer->Restart();
    Timerlist->Refresh();
    WorkTimerTimer(nullptr);
    SetProjectTreeImages(*projecttree);
    {
        // Node by node: a freshly loaded tree forgets what expandAll opened. Quietly,
        // since opening a group refreshes and sorts the tree.
        const QSignalBlocker quiet(projecttree);
        for (QTreeWidgetItemIterator it(projecttree); *it; ++it)
            if ((*it)->childCount() > 0)
                (*it)->setExpanded(true);
    }
    projecttree->viewport()->update();
}

// The prefix orv:: is needed here and in the methods below: inside the class the plain name finds
// the member, which hides the free function of that name. In FindChildNode, where both take the
// same arguments, the call would then repeat itself without end.
void TMainForm::RefreshProjectTree(QTreeWidgetItem *node)
{
    orv::RefreshProjectTree(*projecttree, node);
}

// Supplies the window's own tree and a test for HTML names that reads the settings at each call,
// so changed file types take effect at once.
void TMainForm::CollectProjectFiles(QStringList &list, bool htmlOnly)
{
    orv::CollectProjectFiles(*projecttree, list, htmlOnly,
                             [this](const QString &name) { return IsHtmlFile(*Ini, name); });
}

// Works on one group and not on the whole tree, with the same HTML test as CollectProjectFiles.
void TMainForm::AddNodeFiles(QTreeWidgetItem *group, QStringList &list, bool htmlOnly)
{
    orv::AddNodeFiles(group, list, htmlOnly, [this](const QString &name) { return IsHtmlFile(*Ini, name); });
}

int TMainForm::GetEsiPriority(const QString &fileName)
{
    // An open document counts with its text as it is in the editor.
    return orv::GetEsiPriority(fileName, *Ini, [this](const QString &name, QString *text) {
        const int index = orv::FindOpenDocument(*this, name);
        // False means that the window has no text to offer: either the file is not open or its
        // entry has no editor. The text is written only when the answer is true.
        const TEditorEntry *entry = TabEntry(index);
        if (!entry || !entry->Memo)
            return false;
        *text = entry->Memo->Text();
        return true;
    });
}

QTreeWidgetItem *TMainForm::FindChildNode(QTreeWidgetItem *node, const QString &name)
{
    return orv::FindChildNode(node, name);
}

} // namespace orv
