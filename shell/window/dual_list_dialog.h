// A dialog of two lists: the items on offer on the left, the chosen ones on the
// right in the order they were moved there.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace orv {

class TDualListDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDualListDialog(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QListWidget *List1 = nullptr, *List2 = nullptr;
    // One, all, back, all back.
    QPushButton *IncBtn = nullptr, *IncAllBtn = nullptr, *ExclBtn = nullptr, *ExclAllBtn = nullptr;
    QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

    void SetItems(const QStringList &available);
    // The right list, top to bottom.
    QStringList SelectedItems() const;

    // The selected items of one list go to the end of the other, in their list's order.
    void MoveSelected(bool toRight);
    void MoveAll(bool toRight);

private:
    void updateButtons();
};

} // namespace orv
