/*
 * Drives the find and replace window, from the shell's request to a search. TFindTools opens it,
 * as one lasting window for finding or as a modal one on the stack for replacing. The first tab
 * searches the current editor through TFindEngine; the second hands its choices to a TWaitForm for
 * a run over files. FSettings is read when the window is built and gains history entries in
 * FindClick, and closeEvent stores the options if a search was started. Tag tells replace (1) from
 * find (0), so SetReplaceMode has to come before the window is shown.
 */
#include "tools/find/find_window.h"

#include "editor/control/syntax_editor.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "platform/window_placement.h"
#include "shell/common/shell_context.h"
#include "tools/find/wait_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace orv {

namespace {

// Shared by every find window while the program runs.
int LastOrigin = 1;
// Set by FindClick, cleared when a window is built or placed. closeEvent stores the options only
// while it is set, so opening a window and closing it again leaves the stored choices alone.
bool OptionsUsed = false;

QComboBox *historyBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    // Enter must not add entries by itself: the list mirrors the history in FSettings and is
    // refilled by setHistory.
    box->setInsertPolicy(QComboBox::NoInsert);
    // No inline completion: a typed prefix completed to an old entry would be
    // searched for (or replaced) without the user having chosen it. The
    // history stays in the drop-down.
    box->setCompleter(nullptr);
    // Sized by the window, not by its longest history entry.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(20);
    box->setMinimumWidth(260);
    return box;
}

} // namespace

// The saved state is put into the widgets before the signals are connected, so no handler runs on
// a half-filled window. The handlers are then called once by hand, to bring enabling, captions and
// visible groups in line with that state.
TFindform::TFindform(TShellContext &mainForm, QWidget *parent) : QDialog(parent), MainForm(mainForm)
{
    setObjectName(QStringLiteral("Findform"));
    setWindowTitle(Translate(QStringLiteral("Find")));
    auto *layout = new QVBoxLayout(this);
    Tab = new QTabBar(this);
    Tab->addTab(Translate(QStringLiteral("Find")));
    Tab->addTab(Translate(QStringLiteral("Find in files")));
    layout->addWidget(Tab);

    auto *texts = new QGridLayout;
    findtext = historyBox(this);
    replacetext = historyBox(this);
    replaceLabel = new QLabel(Translate(QStringLiteral("Replace with:")), this);
    texts->addWidget(new QLabel(Translate(QStringLiteral("Text to find:")), this), 0, 0);
    texts->addWidget(findtext, 0, 1);
    texts->addWidget(replaceLabel, 1, 0);
    texts->addWidget(replacetext, 1, 1);
    layout->addLayout(texts);

    auto *groups = new QHBoxLayout;
    auto *optionsGroup = new QGroupBox(Translate(QStringLiteral("Options")), this);
    auto *optionsLayout = new QVBoxLayout(optionsGroup);
    Matchcase = new QCheckBox(Translate(QStringLiteral("Match case")), optionsGroup);
    wholewords = new QCheckBox(Translate(QStringLiteral("Whole words")), optionsGroup);
    Regexp = new QCheckBox(Translate(QStringLiteral("Reg. expression")), optionsGroup);
    confirm = new QCheckBox(Translate(QStringLiteral("Confirm replace")), optionsGroup);
    for (QCheckBox *box : {Matchcase, wholewords, Regexp, confirm})
        optionsLayout->addWidget(box);
    groups->addWidget(optionsGroup);

    DirectionGroup = new QGroupBox(Translate(QStringLiteral("Direction")), this);
    auto *directionLayout = new QVBoxLayout(DirectionGroup);
    Forward = new QRadioButton(Translate(QStringLiteral("Forward")), DirectionGroup);
    backward = new QRadioButton(Translate(QStringLiteral("Backward")), DirectionGroup);
    directionLayout->addWidget(Forward);
    directionLayout->addWidget(backward);
    Forward->setChecked(true);
    groups->addWidget(DirectionGroup);

    OriginGroup = new QGroupBox(Translate(QStringLiteral("Origin")), this);
    auto *originLayout = new QVBoxLayout(OriginGroup);
    fromcursor = new QRadioButton(Translate(QStringLiteral("From cursor")), OriginGroup);
    fromstart = new QRadioButton(Translate(QStringLiteral("From start")), OriginGroup);
    InSelection = new QRadioButton(Translate(QStringLiteral("In selection")), OriginGroup);
    // The same numbers as the stored origin: InSelectionClick copies the Tag to LastOrigin, and
    // applyOrigin turns 1, 2 or 3 back into a button.
    fromcursor->setProperty("Tag", 1);
    fromstart->setProperty("Tag", 2);
    InSelection->setProperty("Tag", 3);
    for (QRadioButton *button : {fromcursor, fromstart, InSelection})
        originLayout->addWidget(button);
    // Stays hidden and disabled in a find window; SetReplaceMode shows it, and enables it when
    // there is a selection.
    InSelection->setVisible(false);
    InSelection->setEnabled(false);
    groups->addWidget(OriginGroup);

    WhereGroup = new QGroupBox(Translate(QStringLiteral("Where")), this);
    auto *whereLayout = new QGridLayout(WhereGroup);
    AMRadioButton1 = new QRadioButton(Translate(QStringLiteral("All open files")), WhereGroup);
    AMRadioButton2 = new QRadioButton(Translate(QStringLiteral("All project files")), WhereGroup);
    AMRadioButton3 = new QRadioButton(Translate(QStringLiteral("All files in directory")), WhereGroup);
    AMRadioButton1->setProperty("Tag", 1);
    AMRadioButton2->setProperty("Tag", 2);
    AMRadioButton3->setProperty("Tag", 3);
    Dirs = historyBox(WhereGroup);
    Button1 = new QPushButton(QStringLiteral("..."), WhereGroup);
    Recursive = new QCheckBox(Translate(QStringLiteral("Recursive subdirectories")), WhereGroup);
    whereLayout->addWidget(AMRadioButton1, 0, 0, 1, 2);
    whereLayout->addWidget(AMRadioButton2, 1, 0, 1, 2);
    whereLayout->addWidget(AMRadioButton3, 2, 0, 1, 2);
    whereLayout->addWidget(Dirs, 3, 0);
    whereLayout->addWidget(Button1, 3, 1);
    whereLayout->addWidget(Recursive, 4, 0, 1, 2);
    groups->addWidget(WhereGroup);
    layout->addLayout(groups);

    auto *buttons = new QHBoxLayout;
    Find = new QPushButton(Translate(QStringLiteral("Find next")), this);
    Markall = new QPushButton(Translate(QStringLiteral("Mark all")), this);
    Button2 = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    Find->setDefault(true);
    buttons->addStretch();
    for (QPushButton *button : {Find, Markall, Button2})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    FSettings = ReadFindSettings(MainForm.Ini());
    // Kept apart from the checked button. With a stored origin of 3, applyOrigin below falls back
    // to "From cursor" because "In selection" is disabled, yet LastOrigin stays 3 and is stored
    // again on close unless another origin is clicked.
    LastOrigin = FSettings.Origin;
    setHistory(findtext, FSettings.Finds);
    setHistory(replacetext, FSettings.Replaces);
    setHistory(Dirs, FSettings.Dirs);
    (FSettings.Where == 3 ? AMRadioButton3 : FSettings.Where == 2 ? AMRadioButton2 : AMRadioButton1)->setChecked(true);
    applyOrigin(FSettings.Origin);
    confirm->setChecked(FSettings.Confirm);
    Matchcase->setChecked(FSettings.MatchCase);
    Recursive->setChecked(FSettings.Recursive);
    wholewords->setChecked(FSettings.WholeWords);
    Regexp->setChecked(FSettings.RegExp);
    (FSettings.Backwards ? backward : Forward)->setChecked(true);
    replaceLabel->setVisible(false);
    replacetext->setVisible(false);
    confirm->setVisible(false);

    connect(Tab, &QTabBar::currentChanged, this, [this] { TabChange(); });
    connect(Forward, &QRadioButton::toggled, this, [this] { ForwardClick(); });
    connect(Regexp, &QCheckBox::toggled, this, [this] { RegexpClick(); });
    // clicked, unlike toggled, is not sent for setChecked, so the changes made by applyOrigin and
    // SetReplaceMode do not reach LastOrigin.
    for (QRadioButton *button : {fromcursor, fromstart, InSelection})
        connect(button, &QRadioButton::clicked, this, [this, button] { InSelectionClick(button); });
    for (QRadioButton *button : {AMRadioButton1, AMRadioButton2, AMRadioButton3})
        connect(button, &QRadioButton::toggled, this, [this] { AMRadioButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Find, &QPushButton::clicked, this, [this] { FindClick(false); });
    connect(Markall, &QPushButton::clicked, this, [this] { FindClick(true); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
    ForwardClick();
    RegexpClick();
    InSelectionClick(nullptr);
    AMRadioButton1Click();
    TabChange();
    OptionsUsed = false;
}

// Refills the list and shows its first entry, which replaces what was typed in the box. With an
// empty list the index is -1 and nothing is chosen.
void TFindform::setHistory(QComboBox *box, const QStringList &list)
{
    box->clear();
    box->addItems(list);
    box->setCurrentIndex(list.isEmpty() ? -1 : 0);
}

// Checks the button for an origin; a number other than 2 or 3 means "From cursor", and so does a
// button that is disabled at the moment.
void TFindform::applyOrigin(int origin)
{
    QRadioButton *button = origin == 3 ? InSelection : origin == 2 ? fromstart : fromcursor;
    (button->isEnabled() ? button : fromcursor)->setChecked(true);
}

// Turns a newly built find window into a replace window; nothing here turns it back. A selection
// takes precedence over the stored origin, but as setChecked sends no click, LastOrigin keeps the
// user's own choice.
void TFindform::SetReplaceMode(bool inSelection)
{
    Tag = 1;
    setWindowTitle(Translate(QStringLiteral("Replace")));
    Tab->setTabText(0, Translate(QStringLiteral("Replace")));
    Tab->setTabText(1, Translate(QStringLiteral("Replace in files")));
    replaceLabel->setVisible(true);
    replacetext->setVisible(true);
    confirm->setVisible(true);
    InSelection->setVisible(true);
    InSelection->setEnabled(inSelection);
    if (inSelection)
        InSelection->setChecked(true);
    else if (InSelection->isChecked())
        fromcursor->setChecked(true);
    Find->setText(Translate(QStringLiteral("Replace")));
    Markall->setText(Translate(QStringLiteral("Replace all")));
    InSelectionClick(nullptr);
    TabChange();
}

// An empty text leaves the latest history entry in the box.
void TFindform::Seed(const QString &text)
{
    if (!text.isEmpty())
        findtext->setEditText(text);
}

// Selecting the whole text lets the next key typed replace it.
void TFindform::FocusFindText()
{
    findtext->setFocus(Qt::OtherFocusReason);
    if (QLineEdit *edit = findtext->lineEdit())
        edit->selectAll();
}

void TFindform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Else the first in the focus chain, the tab bar, would take the keys typed next.
    FocusFindText();
}

// The placement works with the size the window has now, so SetReplaceMode, which adds the
// replacement row and resizes, is called before it.
void TFindform::Place()
{
    OptionsUsed = false;
    // Frame positions, as the close writes them.
    MoveFrameTo(*this, ToolWindowPlace(QPoint(FSettings.PosLeft, FSettings.PosTop), frameGeometry().size(), parentWidget()));
}

// QTabBar sends no currentChanged when the index stays the same, so TabChange is called directly
// in that case.
void TFindform::SelectTab(int index)
{
    if (Tab->currentIndex() == index)
        TabChange();
    else
        Tab->setCurrentIndex(index);
}

void TFindform::ShowModalUntilClosed()
{
    // QDialog::exec() would return as soon as FindClick hides the window for a run over files.
    // This loop goes on until closeEvent quits it, and FModalLoop also tells closeEvent not to
    // delete a window that its caller owns.
    QEventLoop loop;
    FModalLoop = &loop;
    setWindowModality(Qt::ApplicationModal);
    show();
    loop.exec();
    FModalLoop = nullptr;
}

void TFindform::TabChange()
{
    const bool files = Tab->currentIndex() == 1;
    DirectionGroup->setVisible(!files);
    OriginGroup->setVisible(!files);
    Markall->setVisible(!files);
    WhereGroup->setVisible(files);
    // In replace mode the button keeps the caption given by SetReplaceMode on both tabs.
    if (Tag == 0)
        Find->setText(Translate(files ? QStringLiteral("Find") : QStringLiteral("Find next")));
    // The layout's minimum still holds the other tab's groups until it is
    // worked out again: without that the window could only grow.
    layout()->invalidate();
    layout()->activate();
    resize(sizeHint());
}

// A backward search over the whole text begins at its end, so the caption follows the direction.
// Connecting Forward alone is enough: the two buttons exclude each other, so it toggles either
// way.
void TFindform::ForwardClick()
{
    fromstart->setText(Translate(backward->isChecked() ? QStringLiteral("From end") : QStringLiteral("From start")));
}

// The boxes are disabled but keep their ticks, so the choice comes back when the expression is
// switched off. PassFindOptions therefore has to mask them itself.
void TFindform::RegexpClick()
{
    Matchcase->setEnabled(!Regexp->isChecked());
    wholewords->setEnabled(!Regexp->isChecked());
}

// A replacement within the selection has no direction to choose. A null sender means that just the
// enabling is refreshed and LastOrigin stays as it is.
void TFindform::InSelectionClick(QRadioButton *sender)
{
    const bool inSelection = InSelection->isChecked() && InSelection->isEnabled();
    Forward->setEnabled(!inSelection);
    backward->setEnabled(!inSelection);
    if (sender)
        LastOrigin = sender->property("Tag").toInt();
}

// Runs for the button left as well as for the one chosen; both calls read the present state, so
// their order does not matter.
void TFindform::AMRadioButton1Click()
{
    const bool folder = AMRadioButton3->isChecked();
    Dirs->setEnabled(folder);
    Button1->setEnabled(folder);
    Recursive->setEnabled(folder);
}

// The dialog starts in the typed folder if that exists. Cancelling gives an empty string, and the
// box then keeps its text.
void TFindform::Button1Click()
{
    const QString current = Dirs->currentText();
    const QString chosen = QFileDialog::getExistingDirectory(this, Translate(QStringLiteral("Please select a directory")),
                                                             QDir(current).exists() ? current : QString());
    if (!chosen.isEmpty())
        Dirs->setEditText(QDir::toNativeSeparators(chosen));
}

// Used for the editor search and again by closeEvent. MatchCase and WholeWords are passed as
// ticked, even with RegExp on, so that closing stores the ticks and not their masked values.
TFindOptions TFindform::options() const
{
    TFindOptions o;
    o.FindText = findtext->currentText();
    o.ReplaceText = replacetext->currentText();
    o.MatchCase = Matchcase->isChecked();
    o.WholeWords = wholewords->isChecked();
    o.RegExp = Regexp->isChecked();
    o.Backward = backward->isChecked();
    o.Confirm = confirm->isChecked();
    o.Origin = InSelection->isChecked() && InSelection->isEnabled() ? foInSelection
               : fromstart->isChecked()                             ? foFromStart
                                                                    : foFromCursor;
    o.ReplaceMode = Tag == 1;
    return o;
}

// all is true for the second button, which marks all in a find window and replaces all in a
// replace window.
void TFindform::FindClick(bool all)
{
    // Set before the empty-text test, so a press without any text still lets closeEvent store the
    // options.
    OptionsUsed = true;
    const QString text = findtext->currentText();
    if (text.isEmpty())
        return;
    AddToHistory(FSettings.Finds, text);
    // From here on the text is read from the box again, so AddToHistory has to leave it at the
    // front of the list.
    setHistory(findtext, FSettings.Finds);
    if (Tab->currentIndex() == 1) {
        const QString folder = Dirs->currentText();
        if (AMRadioButton3->isChecked() && folder.isEmpty()) {
            MainForm.MessageDlg(Translate(QStringLiteral("You need to specify a directory.")), mtError, mbOK);
            Dirs->setFocus();
            return;
        }
        // A folder that does not exist stays in the box but does not enter the history.
        if (!folder.isEmpty() && QDir(folder).exists()) {
            AddToHistory(FSettings.Dirs, folder);
            setHistory(Dirs, FSettings.Dirs);
        }
    }
    if (Tag == 1) {
        const QString replacement = replacetext->currentText();
        AddToHistory(FSettings.Replaces, replacement);
        setHistory(replacetext, FSettings.Replaces);
        // setHistory has just shown the front entry of the list. The replacement typed, even an
        // empty one, must be what is read from the box below.
        replacetext->setEditText(replacement);
    }
    if (Tab->currentIndex() == 1) {
        // exec() runs an event loop in which this window may be deleted, so it is closed
        // afterwards only if it still exists.
        QPointer<TFindform> self(this);
        {
            // Given the same parent as this window, not this window itself, which is hidden during
            // the run.
            TWaitForm wait(MainForm, parentWidget());
            PassFindOptions(*this, wait);
            // Must follow PassFindOptions, which clears the field. An empty ReplaceWith differs
            // from NoReplacement, so Replacing() would be true and a plain search would replace
            // each match with nothing. In replace mode an empty box means just that.
            wait.Options.ReplaceWith = Tag == 1 ? replacetext->currentText() : NoReplacement;
            hide();
            wait.exec();
        }
        if (self)
            close();
        return;
    }
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    if (!editor)
        return;
    TFindEngine engine(*editor, {[this](const QString &s) { MainForm.ShowStatusMessage(s); },
                                 [this] { MainForm.Beep(); },
                                 [this](const QString &question) {
                                     return MainForm.MessageDlg(question, mtConfirmation,
                                                                mbYes | mbNo | mbCancel | mbYesToAll);
                                 }});
    TFindOptions o = options();
    const TFindOutcome outcome =
        Tag == 1 ? engine.Replace(o, all) : all ? engine.MarkAll(o) : engine.FindNext(o);
    if (outcome.Close) {
        close();
        return;
    }
    // Shows the origin that o holds after the search; LastOrigin, which closeEvent stores, is not
    // touched.
    applyOrigin(o.Origin);
    if (outcome.StartOver)
        findtext->setFocus();
}

// Ctrl+Tab switches between the two tabs: 1 - 0 gives 1, 1 - 1 gives 0, so going backwards has the
// same effect. Accepting the ShortcutOverride keeps a shortcut elsewhere from taking the key; the
// switch itself waits for the KeyPress, or it would happen twice.
bool TFindform::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            if (event->type() == QEvent::KeyPress)
                SelectTab(1 - Tab->currentIndex());
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

// The position is stored on each close, the options only after FindClick has run.
// QDialog::closeEvent is not called: it would call reject(), which leads through done() back to
// close().
void TFindform::closeEvent(QCloseEvent *event)
{
    TIniFile &ini = MainForm.Ini();
    WriteFindPosition(ini, pos().x(), pos().y());
    if (OptionsUsed) {
        const TFindOptions o = options();
        FSettings.Where = AMRadioButton3->isChecked() ? 3 : AMRadioButton2->isChecked() ? 2 : 1;
        // The last origin clicked, not o.Origin, which may be a fallback or a choice made by the
        // program.
        FSettings.Origin = LastOrigin;
        FSettings.Confirm = o.Confirm;
        FSettings.MatchCase = o.MatchCase;
        FSettings.Recursive = Recursive->isChecked();
        FSettings.WholeWords = o.WholeWords;
        FSettings.RegExp = o.RegExp;
        FSettings.Backwards = o.Backward;
        WriteFindOptions(ini, FSettings);
    }
    MainForm.FindFormOpen() = false;
    event->accept();
    // A modal window lives on the stack of ShowFindWindow, so only its loop is ended. The other
    // kind was made with new and is deleted once control is back in the event loop, as FindClick
    // may still be running in it.
    if (FModalLoop)
        FModalLoop->quit();
    else
        deleteLater();
}

// Escape arrives here through reject(). QDialog's own done() would just hide the window, and
// closeEvent would neither store the position nor end the modal loop.
void TFindform::done(int result)
{
    setResult(result);
    close();
}

// Fills the options of a run over files, except the replacement, which the caller has to set
// afterwards. With RegExp on, ticked case and word boxes are passed as false, as
// TFindInFilesOptions requires.
void PassFindOptions(const TFindform &findForm, TWaitForm &waitForm)
{
    TFindInFilesOptions &o = waitForm.Options;
    o.FindWhat = findForm.findtext->currentText();
    o.InOpenFiles = findForm.AMRadioButton1->isChecked();
    o.InProjectFiles = findForm.AMRadioButton2->isChecked();
    o.InFolder = findForm.AMRadioButton3->isChecked();
    o.Recurse = findForm.Recursive->isChecked();
    o.RegExp = findForm.Regexp->isChecked();
    o.ConfirmReplace = findForm.confirm->isChecked();
    o.MatchCase = !o.RegExp && findForm.Matchcase->isChecked();
    o.WholeWords = !o.RegExp && findForm.wholewords->isChecked();
    o.SearchFolder = findForm.Dirs->currentText();
    o.ReplaceWith.clear();
}

TFindTools::TFindTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}

TFindTools::~TFindTools()
{
    delete FWindow.data();
}

// Does nothing unless a wait window is active and visible.
void TFindTools::RunSearch()
{
    if (TWaitForm *window = TWaitForm::Active(); window && window->isVisible())
        window->RunSearch();
}

void TFindTools::ShowFindWindow(const TFindRequest &request)
{
    QWidget *parent = dynamic_cast<QWidget *>(&FMainForm);
    if (request.Mode == TFindMode::Replace) {
        if (FWindow) {
            // Closing first stores the old window's settings, which the replace window reads when
            // it is built.
            FWindow->close();
            // The close has merely queued the deletion; it is done here, before the modal loop
            // starts.
            delete FWindow.data();
        }
        TFindform window(FMainForm, parent);
        window.Seed(request.FindText);
        window.SetReplaceMode(request.InSelection);
        window.Place();
        window.ShowModalUntilClosed();
        return;
    }
    if (FWindow && !FWindow->isVisible())
        FWindow.clear(); // closed, its deletion pending
    // An open window is reused with the text it holds; request.FindText goes only into a new one.
    // A plain find request leaves the chosen tab as it is.
    if (FWindow) {
        if (request.Mode == TFindMode::FindInFiles)
            FWindow->SelectTab(1);
        FWindow->raise();
        FWindow->activateWindow();
        FWindow->FocusFindText();
        return;
    }
    FWindow = new TFindform(FMainForm, parent);
    // closeEvent does the deletion itself, with deleteLater().
    FWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    // closeEvent sets it back to false.
    FMainForm.FindFormOpen() = true;
    FWindow->Seed(request.FindText);
    FWindow->Place();
    if (request.Mode == TFindMode::FindInFiles)
        FWindow->SelectTab(1);
    FWindow->show();
}

} // namespace orv
