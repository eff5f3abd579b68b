/*
 * Shows the paths it is given as a list with check boxes and works through the checked ones, to
 * the trash or into the folder typed in ComboEdit1. The list is the only record: DeleteSelected
 * and PlaceSelected take a path from its item's text and delete the item once its file has left
 * that path, so Files() gives what remains. Both stop at the first failure and leave the items not
 * yet handled checked for another try. The destination folder is read from the settings on opening
 * and written back on destruction.
 */
#include "tools/sitecheck/unused_window.h"

#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/translate_window.h"
#include "platform/translation.h"
#include "shell/common/shell_context.h"
#include "tools/sitecheck/unused_files.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kSection = QStringLiteral("unusedform");
const QString kLastDir = QStringLiteral("lastdir");

// Counts the check marks, not the highlighted rows, which a QListWidget keeps apart from them.
int checkedCount(const QListWidget &list)
{
    int count = 0;
    for (int i = 0; i < list.count(); ++i)
        count += list.item(i)->checkState() == Qt::Checked;
    return count;
}

} // namespace

Tunusedform::Tunusedform(TShellContext &mainForm, const QStringList &files, QWidget *parent)
    : QDialog(parent), MainForm(mainForm)
{
    setObjectName(QStringLiteral("unusedform"));
    setWindowTitle(QStringLiteral("Unused files"));
    auto *layout = new QVBoxLayout(this);
    unusedfiles = new QListWidget(this);
    unusedfiles->setObjectName(QStringLiteral("unusedfiles"));
    for (const QString &file : files) {
        // The list given as parent takes the item in and owns it; deleting the item later also
        // takes its row out.
        auto *item = new QListWidgetItem(file, unusedfiles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Without a check state the item would show no box, even with the flag set above.
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(unusedfiles, 1);

    auto *selection = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Select &all"), this);
    Button3 = new QPushButton(QStringLiteral("Select &none"), this);
    Button4 = new QPushButton(QStringLiteral("&Delete selected"), this);
    selection->addWidget(Button2);
    selection->addWidget(Button3);
    selection->addStretch(1);
    selection->addWidget(Button4);
    layout->addLayout(selection);

    auto *destination = new QHBoxLayout;
    destination->addWidget(new QLabel(QStringLiteral("Destination folder:"), this));
    ComboEdit1 = new QLineEdit(this);
    ComboEdit1->setObjectName(QStringLiteral("ComboEdit1"));
    ComboEditButton = new QToolButton(this);
    ComboEditButton->setText(QStringLiteral("..."));
    destination->addWidget(ComboEdit1, 1);
    destination->addWidget(ComboEditButton);
    Button6 = new QPushButton(QStringLiteral("&Copy selected"), this);
    Button5 = new QPushButton(QStringLiteral("&Move selected"), this);
    destination->addWidget(Button6);
    destination->addWidget(Button5);
    layout->addLayout(destination);

    auto *closing = new QHBoxLayout;
    closing->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    closing->addWidget(Button1);
    layout->addLayout(closing);
    resize(640, 420);

    connect(Button2, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(Button3, &QPushButton::clicked, this, [this] { SelectAll(false); });
    connect(Button4, &QPushButton::clicked, this, &Tunusedform::DeleteSelected);
    connect(Button6, &QPushButton::clicked, this, [this] { PlaceSelected(false); });
    connect(Button5, &QPushButton::clicked, this, [this] { PlaceSelected(true); });
    connect(ComboEditButton, &QToolButton::clicked, this, &Tunusedform::ComboEdit1ButtonClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    TranslateWindow(this);
    // Filled in only after TranslateWindow has run, so the stored path is not among the texts it
    // meets.
    ComboEdit1->setText(MainForm.Ini().ReadString(kSection, kLastDir, QString()));
}

Tunusedform::~Tunusedform()
{
    // A destructor is noexcept by default, so an exception leaving it would end the program; a
    // settings error becomes a status message instead. ComboEdit1 is still alive here, since the
    // base class deletes the child widgets only after this body.
    try {
        MainForm.Ini().WriteString(kSection, kLastDir, ComboEdit1->text());
    } catch (const EIniFileError &e) {
        MainForm.ShowStatusMessage(e.text);
    }
}

QStringList Tunusedform::Files() const
{
    QStringList files;
    for (int i = 0; i < unusedfiles->count(); ++i)
        files << unusedfiles->item(i)->text();
    return files;
}

void Tunusedform::SelectAll(bool checked)
{
    for (int i = 0; i < unusedfiles->count(); ++i)
        unusedfiles->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void Tunusedform::ComboEdit1ButtonClick()
{
    // Opens at the folder typed so far. An empty result means the dialog was cancelled, and the
    // field then keeps its text.
    const QString folder = QFileDialog::getExistingDirectory(this, Translate(QStringLiteral("Destination folder")),
                                                             ComboEdit1->text());
    if (!folder.isEmpty())
        ComboEdit1->setText(folder);
}

void Tunusedform::DeleteSelected()
{
    const int count = checkedCount(*unusedfiles);
    if (count == 0)
        return;
    if (MainForm.MessageDlg(TranslateFormat(QStringLiteral("Move the %s selected files to the trash?"),
                                            {QString::number(count)}),
                            mtConfirmation, mbYesNo) != mrYes)
        return;
    // Runs from the last row to the first because deleting an item shifts the rows behind it. With
    // rows 0 to 4 and row 3 deleted, the next index, 2, still names the same row; counting
    // upwards, the old row 4 would become 3 and be skipped.
    for (int i = unusedfiles->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = unusedfiles->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        QString error;
        // An item is deleted only after its file has gone, so on failure this one and the checked
        // rows before it stay listed.
        if (!TrashFile(item->text(), error)) {
            MainForm.MessageDlg(TranslateFormat(QStringLiteral("Unable to move %s to the trash: %s"),
                                                {item->text(), error}),
                                mtError, mbOK);
            return;
        }
        delete item;
    }
}

void Tunusedform::PlaceSelected(bool move)
{
    const QString folder = ComboEdit1->text().trimmed();
    // The empty path is tested on its own because QDir takes it for the current folder, which
    // would pass as a valid destination.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        MainForm.MessageDlg(Translate(QStringLiteral("Please select a valid destination folder first.")), mtError,
                            mbOK);
        return;
    }
    const auto replace = [this](const QString &target) {
        return MainForm.MessageDlg(TranslateFormat(QStringLiteral("The file %s exists already. Replace it?"),
                                                   {target}),
                                   mtConfirmation, mbYesNo) == mrYes;
    };
    for (int i = unusedfiles->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = unusedfiles->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        QString error;
        const TPlaceResult result = PlaceFile(item->text(), folder, move, replace, error);
        // A no to replacing one file ends the whole run without a message, not just this file.
        // Files placed before it stay where they went.
        if (result == TPlaceResult::Declined)
            return;
        if (result == TPlaceResult::Failed) {
            MainForm.MessageDlg(TranslateFormat(move ? QStringLiteral("Unable to move %s: %s")
                                                     : QStringLiteral("Unable to copy %s: %s"),
                                                {item->text(), error}),
                                mtError, mbOK);
            return;
        }
        // After a copy the file is still at its old path, so its item stays in the list, and stays
        // checked.
        if (move)
            delete item;
    }
}

} // namespace orv
