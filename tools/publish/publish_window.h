// The publishing window and the module that owns it: the server settings of
// named sessions, the list of files with their remote paths and transfer modes,
// and the buttons that start and end the upload.
#pragma once

#include "platform/ftp_client.h"
#include "shell/common/service_defaults.h"
#include "tools/publish/publish_files.h"
#include "tools/publish/publish_run.h"

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

#include <memory>

class QButtonGroup;
class QLabel;
class QListWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace orv {

class TShellContext;

// The node's state image: 4/5 on file nodes, 1/2 (transfer mode) on remote-path nodes.
inline constexpr int kPublishStateRole = Qt::UserRole + 10;

// Takes files from the shell and the information list (text/uri-list) and
// from the project tree (its own type).
class TPublishTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(const QMimeData &data)> OnDropped;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

class TPublishform : public QDialog, private TPublishAsker {
    Q_OBJECT
public:
    TPublishform(TShellContext &mainForm, QWidget *parent);
    ~TPublishform() override;

    void FormShow();
    void addfiles();
    void AddPublishFile(const QString &file);
    void SessionChange();
    void NewClick();
    void DeleteClick();
    void Button3Click();
    void Button6Click();
    void LocalrootButtonClick();
    // Between the controls and a session's settings.
    TPublishSession SessionFromControls() const;
    void ShowSession(const TPublishSession &session);
    QString SessionsFolder() const;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *What = nullptr, *TabSheet3 = nullptr, *Panel4 = nullptr;
    QComboBox *Session = nullptr;
    QPushButton *NewButton = nullptr, *DeleteButton = nullptr, *Start = nullptr, *Button1 = nullptr,
                *Button2 = nullptr;
    QLineEdit *FTPServer = nullptr, *Port = nullptr, *Username = nullptr, *Password = nullptr;
    QCheckBox *deleteall = nullptr, *noconfirm = nullptr, *dirlist = nullptr, *RootCase = nullptr;
    QButtonGroup *Overwrite = nullptr, *Transfertype = nullptr;
    QLineEdit *Localroot = nullptr, *Remoteroot = nullptr;
    QPushButton *LocalrootButton = nullptr;
    QSpinBox *Level = nullptr;
    QCheckBox *images = nullptr, *multimedia = nullptr;
    QPushButton *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr, *Button6 = nullptr, *Button7 = nullptr;
    TPublishTree *TreeView1 = nullptr;
    // "Process log:" and "Trace log:" on the "Logs" page.
    QListWidget *Memo2 = nullptr, *Memo1 = nullptr;
    QLabel *Status = nullptr;
    int Tag = 1;
    QString CurrentSessionFile;

    void StartClick();
    void Button2Click();
    TStarFtp Ftp;
    TPublishRun &Run() { return *FRun; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *serverPage();
    QWidget *filesPage();
    void saveCurrentSession();
    void loadSession(const QString &path);
    void listSessions(const QString &select);
    void PageControl1Change(int index);
    void Button1Click();
    void runIdle();
    void addProcessLine(const QString &line);
    void addTraceLine(const QString &line);
    int AskOverwrite(const QString &question) override;
    bool AskPassword(QString &password) override;
    void ShowError(const QString &message) override;
    void ShowMessage(const QString &message) override;
    bool AskTrustCertificate(const TCertificateFacts &facts) override;
    bool AskPlainConnection(const QString &server) override;
    void TreeView1DblClick(QTreeWidgetItem *node);
    void treeDropped(const QMimeData &data);
    void setState(QTreeWidgetItem *node, int state);
    void setRemote(QTreeWidgetItem *fileNode);
    void enableRefresh();
    TRemotePathOptions remoteOptions() const;

    TShellContext &MainForm;
    int FServerTransferType = 0;
    int FPage = 0;
    std::unique_ptr<TPublishRun> FRun;
    bool FHourglass = false;
    QString FPinnedKey; // the shown session's
    bool FPlainOk = false; // the shown session's: publishing unencrypted was agreed
    QString FUnwritableSession; // a damaged session file that could not be renamed
    bool FStoredPasswordLost = false; // the session's stored password would not open
};

class TPublishTools : public TDefaultSiteTools {
public:
    explicit TPublishTools(TShellContext &mainForm);
    ~TPublishTools() override;
    void ShowPublishWindow(int scope) override;
    bool DisconnectPublishing() override;
    TPublishform *Window() const { return FWindow; }

private:
    TShellContext &FMainForm;
    QPointer<TPublishform> FWindow;
};

} // namespace orv
