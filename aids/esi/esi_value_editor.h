// The window that edits one ESI attribute value with its escapes resolved.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class TSyntaxEditor;

namespace orv {

class TShellContext;

// value: as written in the tag, without its quotes; quoted: it stood in double
// quotes. True on OK with a changed text: replacement then holds what goes in
// place of the value, escaped and quoted as the tag needs it.
bool EditEsiValue(TShellContext &mainForm, const QString &value, bool quoted, QString &replacement);

class TESIForm : public QDialog {
    Q_OBJECT
public:
    explicit TESIForm(TShellContext &mainForm);

    TSyntaxEditor *Editor = nullptr;
    QPushButton *Button1 = nullptr; // "Ok"
    QPushButton *Button2 = nullptr; // "Cancel"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Button1Click();
    TShellContext &MainForm;
    bool FShown = false;
};

} // namespace orv
