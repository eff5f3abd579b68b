// The document-information window and the module that owns it: the files one
// document, the open documents or the selected project files depend on, with
// sizes, download times, types and dates, draggable to the project tree and to
// the publishing window.
#pragma once

#include "shell/common/service_defaults.h"

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace orv {

class TShellContext;

// Rows drag as text/uri-list of their files.
class TInfoFileList : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

// The data each row keeps, never parsed back from its texts.
inline constexpr int kInfoSizeRole = Qt::UserRole;       // qint64 bytes, 0 when missing
inline constexpr int kInfoModifiedRole = Qt::UserRole + 1; // qint64 ms since the epoch, -1 when missing

class TInfoForm : public QDialog {
    Q_OBJECT
public:
    TInfoForm(TShellContext &mainForm, QWidget *parent);

    // Empties the list and reads the [docinfo] keys; runs when the window is shown.
    void FormShow();
    void CollectDependencies(const TLinkCheckOptions &options);
    // Column 3 and the totals of every row, or of the selected rows only.
    void UpdateWeights(bool selectedOnly);
    void SortRows();
    // The files of the selected rows (folder + name), in row order.
    QStringList SelectedFiles() const;

    TInfoFileList *files = nullptr;
    QLabel *Label1 = nullptr, *TotalSize = nullptr, *TotalWeight = nullptr, *SelSize = nullptr, *SelWeight = nullptr;
    QComboBox *Weights = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
    int Tag = 1;
    int SortColumn = 0;
    bool Ascending = true;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape: as the close box, as in the other tool windows.
    void reject() override;

private:
    void filesColumnClick(int column);
    void Button1Click();
    void addRow(const QString &file);

    TShellContext &MainForm;
};

class TDocInfoTools : public TDefaultSiteTools {
public:
    explicit TDocInfoTools(TShellContext &mainForm);
    ~TDocInfoTools() override;
    void ShowInfoWindow(int scope, const TLinkCheckOptions &options) override;
    bool IsInfoFileList(const QObject *source) const override;
    QStringList InfoFileListSelection() const override;
    // The window while it exists, for the tests.
    TInfoForm *Window() const { return FWindow; }

private:
    TShellContext &FMainForm;
    QPointer<TInfoForm> FWindow;
};

} // namespace orv
