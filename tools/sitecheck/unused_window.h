// The window that offers the unused files a link check found: select them, then
// send them to the trash, or copy or move them into a folder.
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace orv {

class TShellContext;

class Tunusedform : public QDialog {
    Q_OBJECT
public:
    Tunusedform(TShellContext &mainForm, const QStringList &files, QWidget *parent);
    ~Tunusedform() override;

    // The full paths still listed, in order.
    QStringList Files() const;

    QListWidget *unusedfiles = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr,
                *Button6 = nullptr;
    QLineEdit *ComboEdit1 = nullptr;
    QToolButton *ComboEditButton = nullptr;

    void SelectAll(bool checked);
    void DeleteSelected();
    void PlaceSelected(bool move);

private:
    void ComboEdit1ButtonClick();
    TShellContext &MainForm;
};

} // namespace orv
