// A framed group of radio buttons read and set by the index of the chosen one.
#pragma once

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;

namespace orv {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, int itemIndex, QWidget *parent = nullptr);
    // -1 when none is chosen.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *Button(int index) const { return FButtons.value(index); }

private:
    QButtonGroup *FGroup = nullptr;
    QList<QRadioButton *> FButtons;
};

} // namespace orv
