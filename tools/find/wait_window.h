// The wait window of find and replace in files: its progress, the preview with
// the question before each replacement, and the run it starts from the main
// window's one-shot timer.
#pragma once

#include "tools/find/find_in_files.h"

#include <QDialog>

class QEventLoop;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TSyntaxEditor;

namespace orv {

class TShellContext;

class TWaitForm : public QDialog {
    Q_OBJECT
public:
    TWaitForm(TShellContext &mainForm, QWidget *parent);
    ~TWaitForm() override;

    // The window whose run the one-shot timer starts; null when none is shown.
    static TWaitForm *Active();

    void RunSearch();
    void EnableAnswers(bool enabled);
    // The answer buttons, as their clicks set them.
    void Answer(int answer);

    TFindInFilesOptions Options;
    QString SearchTypes;
    int AnswerValue = waWaiting;
    bool Aborted = false;
    // The run has ended; its results are in the search-result list.
    bool Done = false;

    // The controls, named as the window's definition names them.
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr,
                *Button5 = nullptr, *Button6 = nullptr;
    QFrame *Bevel1 = nullptr;
    TSyntaxEditor *se = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void FormShow();
    void Button1Click();
    void confirmationLayout();
    void compactLayout();
    void cancel();
    QStringList projectFiles() const;

    TShellContext &MainForm;
    QHBoxLayout *FCompactRow = nullptr, *FAnswerRow = nullptr;
    QEventLoop *FAnswerLoop = nullptr;
    bool FShown = false, FRunning = false;
};

} // namespace orv
