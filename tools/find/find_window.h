// The find window and the module that owns it: find, mark and replace in the
// current document, and the options of find in files.
#pragma once

#include "shell/common/service_defaults.h"
#include "tools/find/find_engine.h"

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;

namespace orv {

class TShellContext;

class TFindform : public QDialog {
    Q_OBJECT
public:
    TFindform(TShellContext &mainForm, QWidget *parent);

    // Replace mode: the caption, tabs and buttons of Replace; "In selection"
    // offered and checked when the document has a selection.
    void SetReplaceMode(bool inSelection);
    void Seed(const QString &findText);
    // Moves the window to the stored place when the screens show it, else centres it on the main window.
    void Place();
    void SelectTab(int index);
    // Shown modally until it closes; hiding does not end it.
    void ShowModalUntilClosed();
    // The caret in the find text, its text selected, so that typing replaces it.
    void FocusFindText();

    void FindClick(bool all);

    // The controls, named as the window's definition names them.
    QTabBar *Tab = nullptr;
    QComboBox *findtext = nullptr, *replacetext = nullptr, *Dirs = nullptr;
    QLabel *replaceLabel = nullptr;
    QCheckBox *Matchcase = nullptr, *wholewords = nullptr, *Regexp = nullptr, *confirm = nullptr,
              *Recursive = nullptr;
    QRadioButton *Forward = nullptr, *backward = nullptr, *fromcursor = nullptr, *fromstart = nullptr,
                 *InSelection = nullptr, *AMRadioButton1 = nullptr, *AMRadioButton2 = nullptr,
                 *AMRadioButton3 = nullptr;
    QGroupBox *DirectionGroup = nullptr, *OriginGroup = nullptr, *WhereGroup = nullptr;
    QPushButton *Find = nullptr, *Markall = nullptr, *Button2 = nullptr, *Button1 = nullptr;
    // Tag 1 in replace mode.
    int Tag = 0;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape and reject close the window, so its modal loop ends with it.
    void done(int result) override;

private:
    void TabChange();
    void ForwardClick();
    void RegexpClick();
    void InSelectionClick(QRadioButton *sender);
    void AMRadioButton1Click();
    void Button1Click();
    TFindOptions options() const;
    void applyOrigin(int origin);
    void setHistory(QComboBox *box, const QStringList &list);

    TShellContext &MainForm;
    TFindSettings FSettings;
    QEventLoop *FModalLoop = nullptr;
};

class TWaitForm;

// Copies the find window's options for a run over files into the wait window;
// the replacement is left empty for the caller to set.
void PassFindOptions(const TFindform &findForm, TWaitForm &waitForm);

class TFindTools : public TDefaultSiteTools {
public:
    explicit TFindTools(TShellContext &mainForm);
    ~TFindTools() override;
    void ShowFindWindow(const TFindRequest &request) override;
    // The run of the wait window that is shown.
    void RunSearch() override;
    // The open window, for the tests.
    TFindform *Window() const { return FWindow; }

private:
    TShellContext &FMainForm;
    QPointer<TFindform> FWindow;
};

} // namespace orv
