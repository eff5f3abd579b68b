/*
 * Lists the backup copies named in the log, previews the selected one and writes the ticked ones
 * back over their source files. FormCreate is the centre: it reads the log, writes it back without
 * its useless lines, fills the list and sorts it, and it runs again after a restore. A row carries
 * the copy's number as item data, and both the preview and the restore build the copy's path from
 * that number. The remaining row data is read back from the visible columns, so their order is
 * shared by filling, sorting and restoring.
 */
#include "tools/projects/restore_form.h"

#include "platform/file_replacement.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/text_codec.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "platform/window_placement.h"
#include "shell/common/backups.h"
#include "shell/common/file_types.h"
#include "shell/common/scheme_components.h"
#include "shell/common/shell_context.h"
#include "tools/projects/backup_log.h"

#include "editor/control/dialog_escape.h"
#include "editor/control/syntax_editor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kSection = QStringLiteral("restoreform");

QString warningText()
{
    return Translate(QStringLiteral("Restoring will overwrite current version"));
}

// The list itself is the store of the rows, so the columns must match those FormCreate fills:
// name, directory, date. The number sits under its own role in column 0.
TBackupRow rowOf(const QTreeWidgetItem *item)
{
    TBackupRow row;
    row.Name = item->text(0);
    row.Directory = item->text(1);
    row.Date = item->text(2);
    row.Number = item->data(0, kBackupNumberRole).toInt();
    return row;
}

} // namespace

TRestoreForm::TRestoreForm(TShellContext &mainForm, QWidget *parent) : QDialog(parent), MainForm(mainForm)
{
    setWindowTitle(Translate(QStringLiteral("Restore backup")));
    BackupFileList = new QTreeWidget(this);
    BackupFileList->setRootIsDecorated(false);
    BackupFileList->setSelectionMode(QAbstractItemView::SingleSelection);
    BackupFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    BackupFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BackupFileList->setAllColumnsShowFocus(true);
    BackupFileList->setHeaderLabels({Translate(QStringLiteral("Name")), Translate(QStringLiteral("Directory")),
                                     Translate(QStringLiteral("Date")),
                                     Translate(QStringLiteral("Overwrite warning"))});
    const int widths[] = {110, 120, 120, 230};
    for (int i = 0; i < 4; ++i)
        BackupFileList->setColumnWidth(i, widths[i]);
    BackupFileList->header()->setSectionsClickable(true);
    BackupFileList->header()->setSortIndicatorShown(true);
    PreviewLabel = new QLabel(Translate(QStringLiteral("Preview of selected backup file:")), this);
    Preview = new TSyntaxEditor(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->SetParser(FileTypeHtml, &MainForm.HTMLParser().Scheme());
    Preview->SetParser(FileTypeJavascript, &MainForm.JavascriptParser().Scheme());
    Preview->SetParser(FileTypePerl, &MainForm.PerlParser().Scheme());
    Preview->SetActiveParser(FileTypeHtml);
    Preview->ReadOnly = true;
    RejectOnEscape(*this, *Preview);
    Button2 = new QPushButton(Translate(QStringLiteral("Restore checked")), this);
    Button1 = new QPushButton(Translate(QStringLiteral("Close")), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BackupFileList, 3);
    layout->addWidget(PreviewLabel);
    layout->addWidget(Preview, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    layout->addLayout(buttons);

    connect(BackupFileList, &QTreeWidget::itemSelectionChanged, this, &TRestoreForm::BackupFileListSelectItem);
    connect(BackupFileList->header(), &QHeaderView::sectionClicked, this, &TRestoreForm::BackupFileListColumnClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TRestoreForm::Button2Click);

    RestoreWindowPlacement(MainForm.Ini(), *this, kSection, QString(), QSize(640, 460), parent);
    // Comes last because it uses the list and the preview created above.
    FormCreate();
}

TRestoreForm::~TRestoreForm() = default;

// QDialog sends both accept and reject through done, so the placement is saved whichever way the
// dialog is closed.
void TRestoreForm::done(int result)
{
    SaveWindowPlacement(MainForm.Ini(), *this, kSection, QString());
    QDialog::done(result);
}

QString TRestoreForm::logName() const
{
    return MainForm.ConfigDir() + QStringLiteral("backups/access.log");
}

void TRestoreForm::FormCreate()
{
    // Listing again after a restore also returns the order to ascending by name.
    Sorting.SortColumn = 0;
    Sorting.SortDescending = false;
    BackupFileList->clear();
    Preview->Clear();
    const QString log = logName();
    // Without a log the list stays empty and no file is created.
    if (!QFileInfo::exists(log))
        return;
    const TWholeFile file = ReadWholeFile(log, kOwnFileReadLimit);
    if (!file.ok()) {
        MainForm.MessageDlg(file.Error, mtError, mbOK);
        return;
    }
    const QString configDir = MainForm.ConfigDir();
    // Each copy is looked for beside the log by its number, wherever the log says it lay.
    const TBackupLogScan scan = ScanBackupLog(
        DecodeLineFile(file.Bytes), [&](int number) { return QFileInfo(BackupFileName(configDir, number)).isFile(); });
    // The log is rebuilt as UTF-8 with CRLF after each kept line and written only when the bytes
    // differ. A log with other line ends is therefore rewritten even if no record was dropped.
    QByteArray bytes;
    for (const QString &line : scan.Lines)
        bytes += line.toUtf8() + "\r\n";
    // A failed write is reported, but the rows are still listed, because they come from the scan
    // in memory.
    if (bytes != file.Bytes) {
        TReplaceFailure failure;
        if (!ReplaceFileBytes(log, bytes, failure))
            MainForm.MessageDlg(TranslateFormat(QStringLiteral("Unable to write to %s"), {log}), mtError, mbOK);
    }
    for (const TBackupRow &row : scan.Rows) {
        auto *item = new QTreeWidgetItem(BackupFileList);
        item->setText(0, row.Name);
        item->setText(1, row.Directory);
        item->setText(2, row.Date);
        // Directory ends in a slash, so the two parts join to the full source path. The warning
        // shows that a file stands there at the time of listing.
        if (QFileInfo::exists(row.Directory + row.Name))
            item->setText(3, warningText());
        // The number appears in no column, so it is kept here for the preview and the restore to
        // find the copy.
        item->setData(0, kBackupNumberRole, row.Number);
        item->setCheckState(0, Qt::Unchecked);
    }
    SortList();
}

// Applies the column and direction held in Sorting. Rows are rebuilt from their items for each
// comparison, and the warning is passed separately because TBackupRow has no field for it.
void TRestoreForm::SortList()
{
    Sorting.Sort(*BackupFileList, [](const QTreeWidgetItem *a, const QTreeWidgetItem *b, int column) {
        return CompareBackupRows(rowOf(a), rowOf(b), a->text(3), b->text(3), column);
    });
}

void TRestoreForm::BackupFileListColumnClick(int column)
{
    Sorting.ColumnClick(column);
    SortList();
}

void TRestoreForm::BackupFileListSelectItem()
{
    // Cleared before the selection is looked at, so that losing the selection also empties the
    // preview.
    Preview->Clear();
    const QList<QTreeWidgetItem *> selected = BackupFileList->selectedItems();
    if (selected.isEmpty())
        return;
    const TWholeFile file =
        ReadWholeFile(BackupFileName(MainForm.ConfigDir(), selected.first()->data(0, kBackupNumberRole).toInt()),
                      kOwnFileReadLimit);
    // Coloured as the source file would be in its tab.
    const int type = GetFileType(MainForm.Ini(), selected.first()->text(0));
    // Three parsers were registered in the constructor, so any type other than JavaScript or Perl
    // is shown as HTML.
    Preview->SetActiveParser(type == FileTypeJavascript || type == FileTypePerl ? type : FileTypeHtml);
    // When the copy cannot be read, the reason appears in the preview in place of its text,
    // without a message box.
    const QString text = file.ok() ? DecodeText(file.Bytes).text : file.Error;
    Preview->SetTextMessage(&text);
    Preview->SetModified(false);
}

// Streams the copy into a replacement of the target and lets Commit decide the outcome. An empty
// result means success, and the caller shows any other text to the user.
QString TRestoreForm::restoreOne(const QString &copy, const QString &target)
{
    QFile in;
    if (const QString problem = OpenRegularFile(copy, kDocumentReadLimit, in); !problem.isEmpty())
        return problem;
    // Written as a save writes: the target keeps its permissions, owner and other names.
    TFileReplacement out(target);
    char buffer[65536];
    for (;;) {
        // If reads fill the buffer, a copy of 150000 bytes comes as 65536, 65536 and 18928, and
        // then 0 marks the end. A negative count is a read error.
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            // The replacement is given up before leaving, so a partly read copy is not committed
            // over the target.
            out.Cancel();
            return in.errorString();
        }
        if (n == 0)
            break;
        out.Write(buffer, n);
    }
    if (out.Commit())
        return {};
    // Where the failure has no cause text of its own, the system's message is used instead.
    const QString cause = out.Failure().Cause();
    return cause.isEmpty() ? out.Failure().SystemText : cause;
}

void TRestoreForm::Button2Click()
{
    // Two counts are needed: ticked tells "nothing chosen" from "everything failed", and restored
    // is the number reported. With three ticked and one failing, the last message says 2.
    int ticked = 0, restored = 0;
    for (int i = 0; i < BackupFileList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = BackupFileList->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        ++ticked;
        item->setCheckState(0, Qt::Unchecked);
        const QString folder = item->text(1);
        const QString target = folder + item->text(0);
        // mkpath also creates missing parent folders, so a file can return to a folder tree that
        // was deleted. On failure this row is skipped and the loop goes on with the next.
        if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
            MainForm.MessageDlg(TranslateFormat(QStringLiteral("Could not create directory \"%s\"."), {folder}),
                                mtError, mbOK);
            continue;
        }
        const QString problem =
            restoreOne(BackupFileName(MainForm.ConfigDir(), item->data(0, kBackupNumberRole).toInt()), target);
        if (problem.isEmpty())
            ++restored;
        else
            MainForm.MessageDlg(TranslateFormat(QStringLiteral("Could not restore \"%s\"."), {target})
                                    + QStringLiteral("\n\n") + problem,
                                mtError, mbOK);
    }
    if (ticked == 0) {
        MainForm.MessageDlg(Translate(QStringLiteral("You need to check at least one file to restore.")),
                            mtInformation, mbOK);
        return;
    }
    MainForm.MessageDlg(TranslateFormat(QStringLiteral("%d file(s) restored."), {restored}), mtInformation, mbOK);
    // Lists again because a restored file now exists, so its row may need the overwrite warning it
    // lacked before.
    FormCreate();
}

} // namespace orv
