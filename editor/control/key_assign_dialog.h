// The key assignment dialog: a two-step wizard that captures the first shortcut of
// an editor command's binding and an optional second stroke, and the key field
// that captures them.
#pragma once

#include "platform/key_table.h"

#include <QDialog>
#include <QLineEdit>

class QLabel;
class QPushButton;
class QStackedWidget;

// A read-only field that shows the shortcut of the last key combination pressed in
// it. It takes every key, Tab and Backtab too; Shift, Ctrl or Alt alone change nothing.
class TSM_HotKey : public QLineEdit {
    Q_OBJECT

public:
    explicit TSM_HotKey(QWidget *parent = nullptr);

    orv::TShortCut HotKey() const { return FHotKey; }
    void SetHotKey(orv::TShortCut value);
    // A combination without a modifier, or with Shift alone, takes Alt instead.
    bool AltByDefault = false;

signals:
    void HotKeyChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    orv::TShortCut FHotKey = 0;
};

// The shortcut a key press in the field stands for; 0 for a modifier key alone
// or a key without a virtual-key code.
orv::TShortCut HotKeyFromEvent(int qtKey, Qt::KeyboardModifiers modifiers, bool altByDefault);

class TKeyAssignDialog : public QDialog {
    Q_OBJECT

public:
    explicit TKeyAssignDialog(QWidget *parent = nullptr);

    // Mode 0 edits the pair, 1 adds one. The keys come back from the fields
    // whatever the result; true when the dialog closed with OK.
    bool Execute(orv::TShortCut &Key1, orv::TShortCut &Key2, int Mode, const QString &Step2Info,
                 const QString &Step1Info, const QString &CommandName);

    int Step() const { return FStep; }
    TSM_HotKey *Key1Field = nullptr;
    TSM_HotKey *Key2Field = nullptr;
    QPushButton *BackButton = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *Clear1Button = nullptr;
    QPushButton *Clear2Button = nullptr;
    QLabel *Step1Label = nullptr;
    QLabel *Step2Label = nullptr;
    QLabel *Info1Label = nullptr;
    QLabel *Info2Label = nullptr;

    void NextClick();
    void BackClick();

private:
    void updateButtons();
    void showStep(int step);

    QStackedWidget *FPanels = nullptr;
    int FStep = 1;
};
