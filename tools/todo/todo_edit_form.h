// The dialog that edits one to-do item: its text, priority, owner, category and,
// when the opener shows it, whether it is done.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace orv {

struct TTodoItem;

class Ttodoeditform : public QDialog {
    Q_OBJECT
public:
    // The opener's message box (text, dialog type, buttons; its result).
    using TMessage = std::function<int(const QString &text, int dialogType, int buttons)>;
    explicit Ttodoeditform(QWidget *parent = nullptr, TMessage message = {});

    // The fields from an item, and back; the text as one line.
    void LoadFields(const TTodoItem &item);
    TTodoItem Fields() const;

    QPlainTextEdit *Memo1 = nullptr;
    QSpinBox *Priority = nullptr;
    QComboBox *ownerfield = nullptr;
    QComboBox *category = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    // Every line break of the text becomes one blank; a field holding "-->" is
    // refused, since it would end the comment inside the page.
    void Button1Click();

private:
    TMessage FMessage;
};

} // namespace orv
