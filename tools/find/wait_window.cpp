/*
 * Shows the progress of a find or replace run over files and, when replacements are to be
 * confirmed, puts the question before each one. The first show arms the main window's one-shot
 * timer, and RunSearch then does the whole run in one call, reaching the window through a host of
 * callbacks. Events are pumped during that call, so clicks arrive while the run is on the stack
 * and speak to it through Aborted, AnswerValue and the nested answer loop. Options must be filled
 * in before the window is shown, because FormShow chooses title and layout from them.
 */
#include "tools/find/wait_window.h"

#include "editor/control/syntax_editor.h"
#include "platform/translation.h"
#include "shell/common/indented_tree_view.h"
#include "shell/common/message_lists.h"
#include "shell/common/project_tree_view.h"
#include "shell/common/shell_context.h"
#include "shell/common/site_tools_services.h"
#include "shell/common/timer_list.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace orv {

namespace {

// A QPointer turns null by itself when the window is destroyed, so Active never hands out a
// dangling pointer.
QPointer<TWaitForm> ActiveWindow;

QLabel *boldLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

TWaitForm::TWaitForm(TShellContext &mainForm, QWidget *parent) : QDialog(parent), MainForm(mainForm)
{
    setObjectName(QStringLiteral("WaitForm"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    Label2 = new QLabel(this);
    Label1 = boldLabel(this);
    Label3 = boldLabel(this);
    Label1->setMinimumWidth(360);
    // A file name is shown as it is spelled, never as markup.
    for (QLabel *label : {Label1, Label2, Label3})
        label->setTextFormat(Qt::PlainText);
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    layout->addWidget(Label3);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);
    se = new TSyntaxEditor(this);
    se->setObjectName(QStringLiteral("se"));
    // Read-only to the user; the run edits it through its own calls.
    se->ReadOnly = true;
    se->SetOptions(se->Options() & ~quint32(smoShowGutter));
    se->SetGutter(0);
    // XOR with white inverts each colour channel, so black pixels turn white and white ones black,
    // and the mark stays visible on either. The rectangle is first kept at least 2 pixels from the
    // left edge, and is changed in place through the pointer.
    se->OnDrawMark = [](TCustomSyntaxEditor &, QPainter *painter, QRect *rect, int) {
        rect->setLeft(std::max(rect->left(), 2));
        rect->setRight(std::max(rect->right(), 2));
        painter->save();
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter->fillRect(*rect, Qt::white);
        painter->restore();
    };
    layout->addWidget(se, 1);
    Label4 = new QLabel(Translate(QStringLiteral("Replacement string:")), this);
    Label5 = boldLabel(this);
    Label5->setTextFormat(Qt::PlainText);
    auto *replacement = new QHBoxLayout;
    replacement->addWidget(Label4);
    replacement->addWidget(Label5, 1);
    layout->addLayout(replacement);

    Button1 = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    Button2 = new QPushButton(Translate(QStringLiteral("Yes")), this);
    Button3 = new QPushButton(Translate(QStringLiteral("No")), this);
    Button4 = new QPushButton(Translate(QStringLiteral("All in this file")), this);
    Button5 = new QPushButton(Translate(QStringLiteral("Skip this file")), this);
    Button6 = new QPushButton(Translate(QStringLiteral("All")), this);
    FAnswerRow = new QHBoxLayout;
    FAnswerRow->addWidget(Button2);
    FAnswerRow->addSpacing(16);
    for (QPushButton *button : {Button3, Button4, Button5, Button6})
        FAnswerRow->addWidget(button);
    FAnswerRow->addStretch();
    layout->addLayout(FAnswerRow);
    FCompactRow = new QHBoxLayout;
    FCompactRow->addStretch();
    FCompactRow->addWidget(Button1);
    layout->addLayout(FCompactRow);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Cancel is not in this table because it also closes the window.
    const std::pair<QPushButton *, int> answers[] = {
        {Button2, waYes}, {Button3, waNo}, {Button4, waAllInFile}, {Button5, waSkipFile}, {Button6, waAll}};
    for (const auto &[button, answer] : answers)
        connect(button, &QPushButton::clicked, this, [this, answer] { Answer(answer); });
    // Push buttons in a dialog are auto-default unless told otherwise; with that on, Enter could
    // press one and answer a question by accident.
    for (QPushButton *button : {Button1, Button2, Button3, Button4, Button5, Button6})
        button->setAutoDefault(false);

    SearchTypes = BuildSearchTypes(MainForm.Ini());
    compactLayout();
    ActiveWindow = this;
}

TWaitForm::~TWaitForm()
{
    if (FAnswerLoop)
        FAnswerLoop->quit();
}

TWaitForm *TWaitForm::Active()
{
    return ActiveWindow.data();
}

void TWaitForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can get several show events in its life, but the timer must be armed for one run
    // only.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TWaitForm::FormShow()
{
    const bool replacing = Options.Replacing();
    setWindowTitle(Translate(replacing ? QStringLiteral("Replacing in files") : QStringLiteral("Searching in files")));
    if (replacing && Options.ConfirmReplace) {
        // The answers stay disabled until the run asks its first question, so an early click
        // cannot set an answer nobody waits for.
        confirmationLayout();
        EnableAnswers(false);
    }
    // The tag says what the timer is to run, so it is set before the timer is enabled; cancel
    // later compares it before switching the timer off.
    MainForm.OneTimer().Tag = tjRunSearch;
    MainForm.OneTimer().SetEnabled(true);
    MainForm.Timerlist().SetActive(true);
}

void TWaitForm::confirmationLayout()
{
    for (QWidget *widget : std::initializer_list<QWidget *>{Bevel1, se, Label4, Label5, Button2, Button3, Button4,
                                                            Button5, Button6})
        widget->show();
    // Cancel closes the answer row, after the gap that also parts Yes from No.
    FCompactRow->removeWidget(Button1);
    // The last item of the row is its stretch, so both inserts go just before it. With 8 items the
    // gap goes in at 7, and with the 9 there are then, Cancel goes in at 8.
    FAnswerRow->insertSpacing(FAnswerRow->count() - 1, 16);
    FAnswerRow->insertWidget(FAnswerRow->count() - 1, Button1);
    resize(720, 460);
    // Centred with the size set just above: on an area 1920 wide starting at 0, the 720 wide
    // window gets x = 600.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TWaitForm::compactLayout()
{
    for (QWidget *widget : std::initializer_list<QWidget *>{Bevel1, se, Label4, Label5, Button2, Button3, Button4,
                                                            Button5, Button6})
        widget->hide();
    // Cancel sits in the answer row only after confirmationLayout; on the call from the
    // constructor indexOf gives -1 and nothing moves.
    if (FAnswerRow->indexOf(Button1) >= 0) {
        FAnswerRow->removeWidget(Button1);
        FCompactRow->addWidget(Button1);
    }
    adjustSize();
}

void TWaitForm::EnableAnswers(bool enabled)
{
    for (QPushButton *button : {Button2, Button3, Button4, Button5, Button6})
        button->setEnabled(enabled);
}

void TWaitForm::Answer(int answer)
{
    if (answer == waAllInFile)
        se->hide();
    // No more questions follow, so their controls go. The repaint is done at once because the run
    // continues without returning to the main event loop.
    if (answer == waAll) {
        compactLayout();
        repaint();
    }
    // The answer is stored before the loop quits, since Ask reads it as soon as exec returns.
    AnswerValue = answer;
    if (FAnswerLoop)
        FAnswerLoop->quit();
}

void TWaitForm::Button1Click()
{
    // close leads on to done, which may cancel a second time; that only sets the same values
    // again.
    cancel();
    close();
}

void TWaitForm::cancel()
{
    Aborted = true;
    AnswerValue = waCancel;
    if (FAnswerLoop)
        FAnswerLoop->quit();
    // Closed before its run began: the run does not start at all.
    if (!FRunning && !Done && MainForm.OneTimer().Tag == tjRunSearch)
        MainForm.OneTimer().SetEnabled(false);
}

void TWaitForm::done(int result)
{
    // The close box and Escape act as Cancel; the run ends at its next step.
    if (!Done)
        cancel();
    QDialog::done(result);
}

QStringList TWaitForm::projectFiles() const
{
    QStringList files;
    // Visits the whole tree in order, collapsed branches included, and takes the first column of
    // items at level 2.
    for (QTreeWidgetItemIterator it(&MainForm.projecttree()); *it; ++it)
        if (THETreeView::Level(*it) == 2)
            files << (*it)->text(0);
    return files;
}

void TWaitForm::RunSearch()
{
    // The run pumps events, so a second call could arrive while the first is still on the stack.
    if (FRunning || Done)
        return;
    FRunning = true;
    TWaitHost host;
    host.Activity = [this](const QString &text) { Label2->setText(text); };
    host.CurrentFile = [this](const QString &text) { Label1->setText(text); };
    host.Progress = [this](const QString &text) { Label3->setText(text); };
    host.Pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); };
    host.Aborted = [this] { return Aborted; };
    host.Ask = [this](const QString &replacement) {
        // Blocks the run in a nested event loop until Answer, cancel or the destructor quits it.
        // The loop lives on this stack frame, so its pointer is cleared right after exec. When the
        // run was already aborted, no loop is started, as nothing would end it, and waCancel is
        // returned over any stored answer.
        Label5->setText(replacement);
        AnswerValue = waWaiting;
        EnableAnswers(true);
        if (!Aborted) {
            QEventLoop loop;
            FAnswerLoop = &loop;
            loop.exec();
            FAnswerLoop = nullptr;
        }
        EnableAnswers(false);
        return Aborted ? int(waCancel) : AnswerValue;
    };
    host.ShowPreview = [this] { se->show(); };
    host.ProjectFiles = [this] { return projectFiles(); };
    host.ShowResults = [this] {
        MainForm.LowerPC().setCurrentIndex(mkSearchResults);
        MainForm.LowerPCChange();
    };
    TFindInFilesRun run(MainForm, *se, Options, SearchTypes, std::move(host));
    run.RunSearch();
    FRunning = false;
    // Done is set before accept, which goes through done: otherwise a finished run would be marked
    // as aborted.
    Done = true;
    accept();
}

} // namespace orv
