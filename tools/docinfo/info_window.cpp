/*
 * Shows the files that documents link to, with their sizes and download times, in a tool window
 * that stays on top. ShowInfoWindow gets the window from ShowToolWindowOnce and has
 * CollectDependencies fill it; Tag selects which documents the search starts from. FormShow must
 * run before a collection, as it empties the list and sets the modem speed and sort order that
 * addRow and SortRows use. Column 0 of each row also holds the size and time as numbers, for
 * sorting and totals. closeEvent writes the settings that FormShow reads.
 */
#include "tools/docinfo/info_window.h"

#include "editor/control/syntax_editor.h"
#include "platform/file_listing.h"
#include "platform/file_names.h"
#include "platform/ini_file.h"
#include "platform/link_paths.h"
#include "platform/translation.h"
#include "platform/wait_cursor.h"
#include "platform/window_placement.h"
#include "shell/common/editor_entry.h"
#include "shell/common/file_types.h"
#include "shell/common/link_check_options.h"
#include "shell/common/link_collection.h"
#include "shell/common/project_tree.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/shell_context.h"
#include "shell/common/tool_window_once.h"
#include "tools/docinfo/docinfo_rows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kDocinfo = QStringLiteral("docinfo");
const QString kInfoPlace = QStringLiteral("InfoPlace");

// Puts the full file name together from the row's texts. This relies on addRow, which writes the
// folder in column 1 with its closing slash, so a change to either column also affects dragging,
// weighing and SelectedFiles.
QString rowFile(const QTreeWidgetItem *row)
{
    return row->text(1) + row->text(0);
}

} // namespace

QMimeData *TInfoFileList::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QList<QUrl> urls;
    for (const QTreeWidgetItem *row : items)
        urls << QUrl::fromLocalFile(rowFile(row));
    // The caller takes ownership of this object, as Qt expects of mimeData.
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

TInfoForm::TInfoForm(TShellContext &mainForm, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), MainForm(mainForm)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(Translate(QStringLiteral("Document information/dependecies")));
    setModal(false);

    Label1 = new QLabel(this);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    files = new TInfoFileList(this);
    files->setObjectName(QStringLiteral("files"));
    files->setRootIsDecorated(false);
    files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    files->setDragEnabled(true);
    files->setDragDropMode(QAbstractItemView::DragOnly);
    files->setHeaderLabels({Translate(QStringLiteral("Name")), Translate(QStringLiteral("In Folder")),
                            Translate(QStringLiteral("Size")), Translate(QStringLiteral("Weight")),
                            Translate(QStringLiteral("Type")), Translate(QStringLiteral("Modified"))});
    // The tree's own sorting stays off, since it would compare the shown texts, where "10 KB"
    // comes before "9 KB". The header only reports clicks and shows the arrow; SortRows moves the
    // rows.
    files->header()->setSectionsClickable(true);
    files->header()->setSortIndicatorShown(true);
    files->setColumnWidth(0, 140);
    files->setColumnWidth(1, 220);
    files->setColumnWidth(2, 70);
    files->setColumnWidth(3, 100);
    files->setColumnWidth(4, 130);
    files->setMinimumHeight(200);

    Weights = new QComboBox(this);
    Weights->setObjectName(QStringLiteral("Weights"));
    // The order must be that of kModemRates, because the index chosen here picks the rate.
    Weights->addItems({Translate(QStringLiteral("14.4 bps Modem")), Translate(QStringLiteral("28.8 bps Modem")),
                       Translate(QStringLiteral("ISDN"))});

    TotalSize = new QLabel(this);
    TotalWeight = new QLabel(this);
    SelSize = new QLabel(this);
    SelWeight = new QLabel(this);
    auto *totals = new QGridLayout;
    totals->addWidget(new QLabel(Translate(QStringLiteral("Total:")), this), 0, 0);
    totals->addWidget(TotalSize, 0, 1);
    totals->addWidget(TotalWeight, 0, 2);
    totals->addWidget(new QLabel(Translate(QStringLiteral("Selected:")), this), 1, 0);
    totals->addWidget(SelSize, 1, 1);
    totals->addWidget(SelWeight, 1, 2);
    totals->addWidget(new QLabel(Translate(QStringLiteral("Connection:")), this), 0, 3);
    totals->addWidget(Weights, 0, 4);
    totals->setColumnStretch(5, 1);

    Button2 = new QPushButton(Translate(QStringLiteral("Select &all")), this);
    Button3 = new QPushButton(Translate(QStringLiteral("Select &none")), this);
    Button1 = new QPushButton(Translate(QStringLiteral("Close")), this);
    // Close stays disabled until CollectDependencies has filled the list.
    Button1->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    buttons->addWidget(Button1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(files, 1);
    layout->addLayout(totals);
    layout->addLayout(buttons);
    resize(760, 420);

    // activated comes only from a choice by the user, not from setCurrentIndex, so FormShow has to
    // call UpdateWeights itself.
    connect(Weights, &QComboBox::activated, this, [this] {
        UpdateWeights(false);
        UpdateWeights(true);
    });
    connect(files, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateWeights(true); });
    connect(Button2, &QPushButton::clicked, files, &QTreeWidget::selectAll);
    connect(Button3, &QPushButton::clicked, files, &QTreeWidget::clearSelection);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(files->header(), &QHeaderView::sectionClicked, this, [this](int column) { filesColumnClick(column); });
}

void TInfoForm::FormShow()
{
    files->clear();
    const TIniFile &ini = MainForm.Ini();
    Weights->setCurrentIndex(ModemSpeedIndex(ini.ReadInteger(kDocinfo, QStringLiteral("modemspeed"), kDefaultModemSpeed)));
    const int sortBy = ini.ReadInteger(kDocinfo, QStringLiteral("sortby"), 0);
    // A stored column outside 0 to 5 falls back to the name column.
    SortColumn = sortBy >= 0 && sortBy <= 5 ? sortBy : 0;
    Ascending = ini.ReadBool(kDocinfo, QStringLiteral("ascend"), true);
    // The list is empty here, so these two calls set the total and the selected sums to "0 KB" and
    // "0 secs".
    UpdateWeights(false);
    UpdateWeights(true);
}

void TInfoForm::addRow(const QString &file)
{
    const QFileInfo fi(file);
    const bool found = fi.isFile();
    // A missing file still gets a row, with size 0, which SizeText shows as 1 KB, an empty date
    // and, if the image list is long enough, its own icon.
    const qint64 size = found ? fi.size() : 0;
    auto *row = new QTreeWidgetItem;
    row->setText(0, fi.fileName());
    row->setText(1, AddSlash(fi.absolutePath()));
    row->setText(2, SizeText(size));
    row->setText(3, WeightText(size, Weights->currentIndex()));
    row->setText(4, GetShellTypeName(file));
    const QDateTime modified = found ? fi.lastModified() : QDateTime();
    row->setText(5, found ? QLocale::system().toString(modified.toLocalTime(), QLocale::ShortFormat) : QString());
    // SortRows needs the plain numbers, since the shown size is rounded and the shown date depends
    // on the locale. -1 marks a missing file, as filesCompare expects.
    row->setData(0, kInfoSizeRole, size);
    row->setData(0, kInfoModifiedRole, found ? modified.toMSecsSinceEpoch() : qint64(-1));
    for (int c : {2, 3})
        row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    const QList<QIcon> &images = MainForm.ImageList1();
    if (!found && images.size() > 5)
        row->setIcon(0, images[5]);
    files->addTopLevelItem(row);
}

void TInfoForm::CollectDependencies(const TLinkCheckOptions &options)
{
    TWaitCursor wait;
    // Painting is held back while rows are added and sorted; it must be turned on again below, or
    // the list would stay frozen.
    files->setUpdatesEnabled(false);
    QStringList starts;
    TEditorEntry *current = MainForm.CurrentEntry();
    // Tag 1 starts from the current document, if there is one, 2 from every open tab, and any
    // other value from the HTML files that CollectProjectFiles gives for the project tree.
    if (Tag == 1) {
        if (current)
            starts << current->FileName;
    } else if (Tag == 2) {
        for (int i = 0; i < MainForm.TabCount(); ++i)
            starts << MainForm.TabEntry(i)->FileName;
    } else {
        const TIniFile &ini = MainForm.Ini();
        CollectProjectFiles(MainForm.projecttree(), starts, true,
                            [&ini](const QString &name) { return IsHtmlFile(ini, name); });
    }

    TLinkCollectorHost host;
    host.OpenDocumentText = [this](const QString &fileName, QString &text) {
        return OpenDocumentText(MainForm, fileName, text);
    };
    QStringList problems;
    // The lambda holds problems by reference, so problems must live as long as the collector is
    // used. The messages are gathered during the search, and the first one is shown at the end.
    host.ReportError = [&problems](const QString &message) { problems << message; };
    TLinkCollector collector(MainForm.Ini(), host);
    TLinkCollectOptions collect = options.CollectOptions();
    collect.Addresses = false;
    TLinkList links;
    for (const QString &start : std::as_const(starts)) {
        // A start that an earlier start already brought in is not collected again.
        if (links.Contains(start))
            continue;
        // Each start collects into a list of its own, while links holds what earlier starts gave.
        // Merging only the new lines keeps each file to one row.
        TLinkList one;
        collector.CollectLinksRecursive(start, options.RecLevel, one, links, collect);
        for (int i = 0; i < one.Count(); ++i)
            if (!links.Contains(one.Lines()[i]))
                links.Add(one.Lines()[i], one.Objects(i));
    }
    QStringList found;
    // Addresses have no size on disk to show, so only lines that are no URL become rows.
    for (const QString &line : links.Lines())
        if (!IsUrl(line))
            found << line;
    // With Unused set, the list also takes in files that merely lie in the same folders, linked or
    // not.
    if (options.Unused)
        found = AddTouchedFolderFiles(found);
    for (const QString &file : std::as_const(found))
        addRow(file);

    const int count = files->topLevelItemCount();
    // The count goes in before the file name; the other way round, a "%d" within the name would be
    // replaced too.
    if (Tag == 1)
        Label1->setText(Translate(QStringLiteral("%d files linked from %s"))
                            .replace(QLatin1String("%d"), QString::number(count))
                            .replace(QLatin1String("%s"), current ? current->FileName : QString()));
    else if (Tag == 2)
        Label1->setText(Translate(QStringLiteral("%d files linked from all open files"))
                            .replace(QLatin1String("%d"), QString::number(count)));
    else
        Label1->setText(Translate(QStringLiteral("%d files linked from selected project files"))
                            .replace(QLatin1String("%d"), QString::number(count)));
    // Adds up the sizes that addRow stored, without asking the disk again as UpdateWeights does.
    qint64 total = 0;
    for (int i = 0; i < count; ++i)
        total += files->topLevelItem(i)->data(0, kInfoSizeRole).toLongLong();
    TotalSize->setText(TotalSizeText(total));
    TotalWeight->setText(TotalWeightText(total, Weights->currentIndex()));
    Button1->setEnabled(true);
    SortRows();
    files->setUpdatesEnabled(true);
    if (!problems.isEmpty())
        MainForm.ShowStatusMessage(problems.first());
}

// Reads the file sizes from disk anew and rewrites the weight column, for all rows or just the
// selected ones, then sets the matching pair of sums. After a change of speed the call for all
// rows must be made as well, or unselected rows would keep times for the old speed.
void TInfoForm::UpdateWeights(bool selectedOnly)
{
    qint64 sum = 0;
    for (int i = 0; i < files->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = files->topLevelItem(i);
        if (selectedOnly && !row->isSelected())
            continue;
        const QFileInfo fi(rowFile(row));
        const qint64 size = fi.isFile() ? fi.size() : 0;
        row->setText(3, WeightText(size, Weights->currentIndex()));
        sum += size;
    }
    (selectedOnly ? SelSize : TotalSize)->setText(TotalSizeText(sum));
    (selectedOnly ? SelWeight : TotalWeight)->setText(TotalWeightText(sum, Weights->currentIndex()));
}

void TInfoForm::SortRows()
{
    std::vector<TInfoSortKey> keys;
    QList<QTreeWidgetItem *> rows;
    // Selection and current row are noted first, because a row taken out of the tree loses both.
    const QList<QTreeWidgetItem *> selected = files->selectedItems();
    QTreeWidgetItem *currentRow = files->currentItem();
    while (files->topLevelItemCount() > 0) {
        // takeTopLevelItem hands the row over without deleting it, so the pointers in rows and
        // selected stay valid until the rows are added back.
        QTreeWidgetItem *row = files->takeTopLevelItem(0);
        rows << row;
        // keys and rows grow together, so an index from SortedInfoOrder fits both. The weight
        // needs no key of its own, as it follows the size.
        keys.push_back({row->text(0), row->text(1), row->text(4), row->data(0, kInfoSizeRole).toLongLong(),
                        row->data(0, kInfoModifiedRole).toLongLong()});
    }
    for (int i : SortedInfoOrder(keys, SortColumn, Ascending))
        files->addTopLevelItem(rows[i]);
    for (QTreeWidgetItem *row : selected)
        row->setSelected(true);
    if (currentRow)
        files->setCurrentItem(currentRow, 0, QItemSelectionModel::NoUpdate);
    files->header()->setSortIndicator(SortColumn, Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QStringList TInfoForm::SelectedFiles() const
{
    QStringList list;
    // Walks the rows from top to bottom, so the files come in the order shown and not in the order
    // they were selected.
    for (int i = 0; i < files->topLevelItemCount(); ++i)
        if (files->topLevelItem(i)->isSelected())
            list << rowFile(files->topLevelItem(i));
    return list;
}

void TInfoForm::filesColumnClick(int column)
{
    // A second click on the same column turns the order round; another column starts ascending,
    // which for column 5 means newest first.
    if (column == SortColumn) {
        Ascending = !Ascending;
    } else {
        SortColumn = column;
        Ascending = true;
    }
    SortRows();
}

void TInfoForm::closeEvent(QCloseEvent *event)
{
    TIniFile &ini = MainForm.Ini();
    try {
        // If this write throws, the window's place is not saved either. The error goes to the
        // status line and the event is still accepted, so a settings file that cannot be written
        // does not keep the window open.
        ini.WriteValues(kDocinfo, {{QStringLiteral("modemspeed"), QString::number(Weights->currentIndex())},
                                   {QStringLiteral("sortby"), QString::number(SortColumn)},
                                   {QStringLiteral("ascend"), Ascending ? QStringLiteral("1") : QStringLiteral("0")}});
        SaveWindowPlacement(ini, *this, kInfoPlace, QString());
    } catch (const EIniFileError &e) {
        MainForm.ShowStatusMessage(e.text);
    }
    event->accept();
}

void TInfoForm::reject()
{
    // Escape in a dialog ends up here. Going through close() makes closeEvent run, so the settings
    // are saved on this way out too.
    close();
}

void TInfoForm::Button1Click()
{
    close();
    // Only this button clears the open flag and gives up the window; closeEvent and reject leave
    // both alone.
    MainForm.InfoFormOpen() = false;
    // The button that sent the click is a child of this window, so deletion waits until control is
    // back in the event loop.
    deleteLater();
}

TDocInfoTools::TDocInfoTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}

TDocInfoTools::~TDocInfoTools()
{
    // Deleting a null pointer does nothing, so this also works when there is no window.
    delete FWindow.data();
}

void TDocInfoTools::ShowInfoWindow(int scope, const TLinkCheckOptions &options)
{
    // The collection runs on each call, also when the window was there before.
    ShowToolWindowOnce(FWindow, FMainForm.InfoFormOpen(), FMainForm, kInfoPlace, scope).CollectDependencies(options);
}

bool TDocInfoTools::IsInfoFileList(const QObject *source) const
{
    // An item view receives its mouse events through its viewport, a widget of its own, so either
    // one counts as the list. FWindow is tested first, as there may be no window.
    return FWindow && source && (source == FWindow->files || source == FWindow->files->viewport());
}

QStringList TDocInfoTools::InfoFileListSelection() const
{
    return FWindow ? FWindow->SelectedFiles() : QStringList();
}

} // namespace orv
