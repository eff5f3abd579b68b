// The restore window: the backup copies the log names, a preview of the
// selected one, and the copy of the ticked ones back over their files.
#pragma once

#include "shell/common/sortable_list.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TSyntaxEditor;

namespace orv {

class TShellContext;

// The copy's number on a row.
inline constexpr int kBackupNumberRole = Qt::UserRole + 1;

class TRestoreForm : public QDialog {
    Q_OBJECT
public:
    TRestoreForm(TShellContext &mainForm, QWidget *parent);
    ~TRestoreForm() override;

    // Reads the log again, keeps only its usable lines and lists their copies.
    void FormCreate();
    void BackupFileListSelectItem();
    void BackupFileListColumnClick(int column);
    // "Restore checked".
    void Button2Click();
    void SortList();

    QTreeWidget *BackupFileList = nullptr;
    TSyntaxEditor *Preview = nullptr; // read-only, coloured as a document
    QLabel *PreviewLabel = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    TSortableList Sorting{0};

protected:
    void done(int result) override;

private:
    QString logName() const;
    // The reason the copy could not be restored over target, or an empty text.
    QString restoreOne(const QString &copy, const QString &target);
    TShellContext &MainForm;
};

} // namespace orv
