// The image dimensions dialog: the pictures the image tags of the scope name,
// listed found or missing, and the real sizes written into the tags of the
// ticked ones.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TSyntaxEditor;

namespace orv {

class TScratchFileRun;
class TShellContext;

class TReassignForm : public QDialog {
    Q_OBJECT
public:
    // tag 1 current document, 2 open documents, 3 selected project files.
    TReassignForm(TShellContext &mainForm, int tag, QWidget *parent = nullptr);

    int Tag = 0;
    QListWidget *files = nullptr;
    QListWidget *filesno = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;

    // The deferred scan; closes the dialog when it finds no image tag.
    void ScanImages();
    void Button1Click(QObject *sender);
    // Write mode for Button3, scan mode for any other sender.
    void Button3Click(QObject *sender);
    void Button4Click();
    void filesClick(QListWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    QStringList getfiles() const;
    // The image tags of one document; false when the walk must stop.
    void walkDocument(TSyntaxEditor &editor, const QString &document, bool write);
    QString imagePath(const QString &document, const QString &src) const;
    QListWidgetItem *locatedItem(const QString &path) const;
    bool readSize(const QString &path, int &width, int &height);

    TShellContext &MainForm;
    bool FShown = false;
    QStringList FReadOnly;
    QStringList FUnreadable;
    // "<document>, line <n>" of each tag left whole since its entries miss part of it.
    QStringList FNotWhole;
};

} // namespace orv
