// The handlers of the panes that are not editors: the file list's texts,
// type-ahead and drops, drops on the folder tree, thumbnails, the message
// list's copy, and the browser tab's buttons, width menu and the outside
// browsers' width.
#include "shell/window/main_form.h"

#include "platform/message_dlg.h"
#include "shell/common/file_drops.h"
#include "shell/common/file_item_texts.h"
#include "shell/window/file_list_pane.h"
#include "shell/window/pane_splitter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

namespace orv {

namespace {

const QString kBrowse = QStringLiteral("browse");
constexpr int kWidthTags[] = {53, 54, 55, 56, 57, 58};
constexpr int kAutoWidths[] = {0, 640, 800, 1024, 1200};
constexpr int kNavWidths[] = {640, 800, 1024, 1152, 1280, 1600};

} // namespace

QString TMainForm::FileListVMGetItemInfo(int row, int column) const
{
    if (row < 0 || row >= Listing.Count())
        return QString();
    const TFileObject &file = Listing.Item(row);
    switch (column) {
    case 0: return file.Name;
    case 1: return FileSizeText(file.Size);
    case 2: return FileDateText(file.Date);
    case 3: return file.TypeName;
    case 4: return FileAttributeText(file.Name, !(file.Attr & faReadOnly));
    default: return QString();
    }
}

void TMainForm::FileListKeyPress(const QString &text)
{
    if (FileList->Editing() || text.isEmpty())
        return;
    // The search text starts again after the pause the platform counts as a new word.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - FTypeAheadAt > QApplication::keyboardInputInterval())
        FTypeAhead.clear();
    FTypeAheadAt = now;
    FTypeAhead += text.toLower();
    const int row = TypeAheadMatch(FTypeAhead, Listing.Count(), [this](int i) { return Listing.GetName(i); });
    if (row < 0)
        return;
    const QModelIndex index = FileListModel->index(row, 0);
    FileList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    FileList->scrollTo(index);
}

void TMainForm::runFileDrop(const QStringList &fileNames, const QString &target, Qt::DropAction action)
{
    if (fileNames.isEmpty() || (action != Qt::CopyAction && action != Qt::MoveAction))
        return;
    const TDropResult result =
        CopyOrMoveFiles(fileNames, target, action == Qt::MoveAction, [this](const QString &existing) {
            return MessageDlg(TranslateFormat(QStringLiteral("\"%s\" exists already. Replace it?"), {existing}),
                              mtConfirmation, mbYes | mbNo | mbYesToAll | mbNoToAll | mbCancel);
        });
    if (!result.Errors.isEmpty())
        MessageDlg(result.Errors.join(u'\n'), mtError, mbOK);
    if (!result.Done.isEmpty() && !FolderMonitorOn)
        DirsChange();
}

void TMainForm::FileListDDProcessDropped(const QStringList &fileNames, Qt::DropAction action)
{
    const QString target = DirModel->filePath(DirTree->currentIndex());
    if (target.isEmpty())
        return;
    runFileDrop(fileNames, target, action);
}

void TMainForm::DirTreeDDProcessDropped(QDropEvent *event)
{
    const Qt::DropAction action = FileDropAction(event->possibleActions(), event->dropAction());
    const QStringList names = DroppedFileNames(event->mimeData());
    if (names.isEmpty() || action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
    DirTreeFilesDropped(names, event->position().toPoint(), action);
}

void TMainForm::DirTreeFilesDropped(const QStringList &fileNames, const QPoint &pos, Qt::DropAction action)
{
    DirTree->viewport()->update(); // no drop highlight left behind
    if (fileNames.isEmpty())
        return;
    const QModelIndex node = DirTree->indexAt(pos);
    const QString folder = node.isValid() ? DirModel->filePath(node) : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    runFileDrop(fileNames, folder, action);
}

void TMainForm::Thumbnails1Click()
{
    if (ThumbFormOpen)
        return;
    if (!FileFilter.contains(QLatin1String("*.gif"))) {
        const QString filters = QStringLiteral("Filters");
        const int index = ThumbnailFilterIndex(Ini->ReadInteger(filters, QStringLiteral("num"), 0), [&](int i) {
            return Ini->ReadString(filters, QString::number(i), QString());
        });
        // The last filter that shows every picture stays.
        if (index > 0) {
            FileFilter = Ini->ReadString(filters, QString::number(index), QString());
            FileFilterIndex = index;
            DirsChange();
        }
    }
    ThumbFormOpen = Tools().ShowThumbnailWindow(CurrentDir);
}

void TMainForm::FileListChange()
{
    if (ThumbFormOpen)
        Tools().ImagePreviewFolderChange(CurrentDir);
}

void TMainForm::Copyresulttoclipboard1Click()
{
    const QStringList *list = FMessageLists.GetMessageList(LowerPC->currentIndex());
    if (!list)
        return;
    const QString text = CopyResultText(*list);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TMainForm::LowerPCChanging()
{
    // The old tab's rows go; the new tab fills the list with its own.
    Messages->SetItemCount(0);
}

void TMainForm::SpeedButton1Click(int command)
{
    ExecuteCommand(command);
}

void TMainForm::SpeedButton7MouseDown(const QPoint &globalPos)
{
    NavPopup->popup(globalPos);
}

void TMainForm::NavPopupPopup()
{
    for (QAction *item : NavPopup->actions())
        item->setEnabled(width() >= item->property("Tag").toInt());
}

void TMainForm::N16001Click(QAction *item)
{
    if (Splitvert->Maximized())
        SplitvertRestore();
    const QList<int> sizes = Splitvert->sizes();
    if (sizes.size() != 2)
        return;
    NavPopup->setProperty("Tag", sizes[0]);
    const int total = sizes[0] + sizes[1];
    const int left = qBound(0, width() - item->property("Tag").toInt(), total);
    Splitvert->setSizes({left, total - left});
}

void TMainForm::SpeedButton4Click()
{
    browserctrls->hide();
    if (BrowserHidFilePane)
        SplitvertRestore();
    if (const int width = NavPopup->property("Tag").toInt(); width != 0) {
        const QList<int> sizes = Splitvert->sizes();
        if (sizes.size() == 2)
            Splitvert->setSizes({width, qMax(0, sizes[0] + sizes[1] - width)});
        NavPopup->setProperty("Tag", 0);
    }
    if (BrowserHidMsgPane)
        setLowerPaneHeight(Panel1->property("Tag").toInt());
    BrowserHidFilePane = BrowserHidMsgPane = false;
}

void TMainForm::AssignAutoWidth(int tag)
{
    if (tag >= 53 && tag <= 57) {
        BrowserAutoWidth = kAutoWidths[tag - 53];
        return;
    }
    if (tag != 58)
        return;
    for (;;) {
        QString answer = FCustomWidthText;
        if (!inputQuery(Translate(QStringLiteral("Automatically set browser width to...")),
                        Translate(QStringLiteral("Please enter the number of pixels:")), answer))
            return;
        FCustomWidthText = answer;
        if (answer.isEmpty())
            return;
        int width = 0;
        if (ParseWidthAnswer(answer, width)) {
            BrowserAutoWidth = width;
            return;
        }
    }
}

void TMainForm::Browse1Click()
{
    if (QAction *redirect = MenuItemOf(46)) {
        const bool on = !RedirectFile.isEmpty();
        redirect->setChecked(on);
        redirect->setText(Translate(on ? QStringLiteral("Redirection enabled") : QStringLiteral("Redirection disabled")));
    }
    int checked = 58;
    for (int i = 0; i < 5; ++i)
        if (BrowserAutoWidth == kAutoWidths[i])
            checked = 53 + i;
    for (QAction *item : std::as_const(AutoWidthItems))
        item->setChecked(item->property("Tag").toInt() == checked);
}

void TMainForm::createBrowseWidthItems(QMenu *browse)
{
    Browse1 = browse;
    browse->addSeparator();
    static const char *const captions[] = {"No AutoWidth",           "AutoWidth to 640 pixels",
                                           "AutoWidth to 800 pixels",  "AutoWidth to 1024 pixels",
                                           "AutoWidth to 1200 pixels", "Custom AutoWidth..."};
    for (int i = 0; i < 6; ++i) {
        QAction *item = browse->addAction(QString::fromLatin1(captions[i]));
        item->setCheckable(true);
        item->setProperty("Tag", kWidthTags[i]);
        connect(item, &QAction::triggered, this, [this, item] {
            AssignAutoWidth(item->property("Tag").toInt());
            Browse1Click();
        });
        AutoWidthItems << item;
    }
    connect(browse, &QMenu::aboutToShow, this, [this] { Browse1Click(); });
}

void TMainForm::createPaneHandlers()
{
    // The file list: type-ahead of its own, drops, selection changes for the thumbnails.
    FileList->OnKeyPress = [this](const QString &text) { FileListKeyPress(text); };
    FileList->OnFilesDropped = [this](const QStringList &names, Qt::DropAction action) {
        FileListDDProcessDropped(names, action);
    };
    FileList->setAcceptDrops(true);
    FileList->viewport()->setAcceptDrops(true);
    connect(FileList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FileListChange(); });
    Filelistpopup->addSeparator();
    Thumbnails1 = Filelistpopup->addAction(QStringLiteral("Thumbnails..."));
    connect(Thumbnails1, &QAction::triggered, this, [this] { Thumbnails1Click(); });

    Copyresulttoclipboard1 = Msgpopup->addAction(QStringLiteral("Copy result to clipboard"));
    connect(Copyresulttoclipboard1, &QAction::triggered, this, [this] { Copyresulttoclipboard1Click(); });
    connect(LowerPC, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index != LowerPC->currentIndex())
            LowerPCChanging();
    });

    // The browser buttons.
    auto *layout = new QHBoxLayout(browserctrls);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    struct TButton {
        const char *Name;
        const char *Hint;
        int Command; // 0: its own handler
        QStyle::StandardPixmap Icon;
    };
    static const TButton buttons[] = {
        {"SpeedButton6", "View in internal browser", 42, QStyle::SP_DesktopIcon},
        {"SpeedButton1", "Back", 400, QStyle::SP_ArrowBack},
        {"SpeedButton2", "Forward", 401, QStyle::SP_ArrowForward},
        {"SpeedButton5", "Reload", 402, QStyle::SP_BrowserReload},
        {"SpeedButton3", "Stop loading", 403, QStyle::SP_BrowserStop},
        {"SpeedButton4", "Close browser controls/restore window layout", 0, QStyle::SP_DialogCloseButton},
        {"SpeedButton7", "Set browser width", 0, QStyle::SP_ToolBarHorizontalExtensionButton},
    };
    for (const TButton &b : buttons) {
        auto *button = new QToolButton(browserctrls);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setToolTip(QString::fromLatin1(b.Hint));
        button->setIcon(style()->standardIcon(b.Icon));
        button->setAutoRaise(true);
        button->setProperty("Tag", b.Command);
        layout->addWidget(button);
        const QString name = button->objectName();
        if (b.Command)
            connect(button, &QToolButton::clicked, this, [this, command = b.Command] { SpeedButton1Click(command); });
        else if (name == QLatin1String("SpeedButton4"))
            connect(button, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
        else
            connect(button, &QToolButton::pressed, this, [this] { SpeedButton7MouseDown(QCursor::pos()); });
    }

    for (int width : kNavWidths) {
        QAction *item = NavPopup->addAction(QStringLiteral("%1 pixel").arg(width));
        item->setProperty("Tag", width);
        connect(item, &QAction::triggered, this, [this, item] { N16001Click(item); });
    }
    connect(NavPopup, &QMenu::aboutToShow, this, [this] { NavPopupPopup(); });
}

} // namespace orv
