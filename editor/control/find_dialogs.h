// The control's own modeless find and replace dialogs, shaped like the standard
// ones: they hold the find text and the options, and report a press through
// their handlers.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The option bits the dialogs report.
enum TFindOption : quint32 {
    frDown = 0x1,
    frWholeWord = 0x2,
    frMatchCase = 0x4,
    frFindNext = 0x8,
    frReplace = 0x10,
    frReplaceAll = 0x20,
};

class TFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget *owner);

    quint32 Options() const;
    // Sets the check boxes and the direction; the press bits are the dialog's own.
    void SetOptions(quint32 options);
    QString FindText() const;
    void SetFindText(const QString &text);
    // Fired by Find Next with frFindNext in the options.
    std::function<void()> OnFind;
    QPushButton *FindNextButton() const { return FFindNext; }

protected:
    TFindDialog(QWidget *owner, bool replacing);
    void Press(quint32 pressBit);
    virtual void UpdateButtons();

    QLineEdit *FFindEdit = nullptr;
    QCheckBox *FWholeWord = nullptr;
    QCheckBox *FMatchCase = nullptr;
    QRadioButton *FUp = nullptr;
    QRadioButton *FDown = nullptr;
    QPushButton *FFindNext = nullptr;
    QPushButton *FCancel = nullptr;
    class QGridLayout *FFields = nullptr;
    class QVBoxLayout *FButtons = nullptr;
    quint32 FPressed = 0;
};

// Replace searches down only, as the standard one does.
class TReplaceDialog : public TFindDialog {
    Q_OBJECT

public:
    explicit TReplaceDialog(QWidget *owner);

    QString ReplaceText() const;
    void SetReplaceText(const QString &text);
    // Fired by Replace (frReplace) and Replace All (frReplaceAll).
    std::function<void()> OnReplace;
    QPushButton *ReplaceButton() const { return FReplace; }
    QPushButton *ReplaceAllButton() const { return FReplaceAll; }

protected:
    void UpdateButtons() override;

private:
    QLineEdit *FReplaceEdit = nullptr;
    QPushButton *FReplace = nullptr;
    QPushButton *FReplaceAll = nullptr;
};
