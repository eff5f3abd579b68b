// The browser tab's buttons, their width menu and the outside browsers' width
// items of the Browse menu.
#include "shell/window/main_form.h"

#include "platform/translation.h"
#include "shell/common/file_item_texts.h"
#include "shell/window/pane_splitter.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace orv {

namespace {

// In menu order; createBrowseWidthItems pairs these with its captions by position.
constexpr int kWidthTags[] = {53, 54, 55, 56, 57, 58};
// Indexed by tag minus 53, so tag 55 gives 800, and 0 means no automatic width. Tag 58 has no
// entry because its width is asked for.
constexpr int kAutoWidths[] = {0, 640, 800, 1024, 1200};
constexpr int kNavWidths[] = {640, 800, 1024, 1152, 1280, 1600};

} // namespace

void TMainForm::SpeedButton1Click(int command)
{
    ExecuteCommand(command);
}

void TMainForm::SpeedButton7MouseDown(const QPoint &globalPos)
{
    // The call returns without waiting for a choice; that arrives later in N16001Click.
    NavPopup->popup(globalPos);
}

void TMainForm::NavPopupPopup()
{
    // Widths beyond the window's own are greyed: at 1100 pixels, 640, 800 and 1024 stay enabled.
    for (QAction *item : NavPopup->actions())
        item->setEnabled(width() >= item->property("Tag").toInt());
}

void TMainForm::N16001Click(QAction *item)
{
    // The sizes read below have to be those of the restored split, so a maximized pane is brought
    // back first.
    if (Splitvert->Maximized())
        SplitvertRestore();
    const QList<int> sizes = Splitvert->sizes();
    if (sizes.size() != 2)
        return;
    // The former left width is kept on the popup for SpeedButton4Click to put back.
    NavPopup->setProperty("Tag", sizes[0]);
    const int total = sizes[0] + sizes[1];
    // The right pane gets the chosen width and the left the rest: with window and splitter both
    // 1300 wide, 1024 leaves 276. The bounds keep the left pane from going below 0 or beyond the
    // total.
    const int left = qBound(0, width() - item->property("Tag").toInt(), total);
    Splitvert->setSizes({left, total - left});
}

// The two flags and the saved width tell which parts of the layout to put back. All three are
// cleared on the way, so a second call finds nothing left to restore.
void TMainForm::SpeedButton4Click()
{
    browserctrls->hide();
    if (BrowserHidFilePane)
        SplitvertRestore();
    // Zero means no width was saved, and the split stays as it is. Otherwise the left pane gets
    // its former width and the right one the remainder of the same total.
    if (const int width = NavPopup->property("Tag").toInt(); width != 0) {
        const QList<int> sizes = Splitvert->sizes();
        if (sizes.size() == 2)
            Splitvert->setSizes({width, qMax(0, sizes[0] + sizes[1] - width)});
        NavPopup->setProperty("Tag", 0);
    }
    if (BrowserHidMsgPane)
        setLowerPaneHeight(Panel1->property("Tag").toInt());
    BrowserHidFilePane = BrowserHidMsgPane = false;
}

void TMainForm::AssignAutoWidth(int tag)
{
    if (tag >= 53 && tag <= 57) {
        BrowserAutoWidth = kAutoWidths[tag - 53];
        return;
    }
    if (tag != 58)
        return;
    // Asks again until the answer parses; a declined or empty one leaves BrowserAutoWidth as it
    // was.
    for (;;) {
        QString answer = FCustomWidthText;
        if (!inputQuery(Translate(QStringLiteral("Automatically set browser width to...")),
                        Translate(QStringLiteral("Please enter the number of pixels:")), answer))
            return;
        // Kept before parsing, so a rejected answer is offered again for correction and an empty
        // one clears the proposal.
        FCustomWidthText = answer;
        if (answer.isEmpty())
            return;
        int width = 0;
        if (ParseWidthAnswer(answer, width)) {
            BrowserAutoWidth = width;
            return;
        }
    }
}

void TMainForm::Browse1Click()
{
    if (QAction *redirect = MenuItemOf(46)) {
        const bool on = !RedirectFile.isEmpty();
        redirect->setChecked(on);
        redirect->setText(Translate(on ? QStringLiteral("Redirection enabled") : QStringLiteral("Redirection disabled")));
    }
    // Custom is assumed unless a fixed width matches: 900 checks 58, while 800 checks 55 even when
    // it was typed in as a custom width.
    int checked = 58;
    for (int i = 0; i < 5; ++i)
        if (BrowserAutoWidth == kAutoWidths[i])
            checked = 53 + i;
    for (QAction *item : std::as_const(AutoWidthItems))
        item->setChecked(item->property("Tag").toInt() == checked);
}

void TMainForm::createBrowseWidthItems(QMenu *browse)
{
    Browse1 = browse;
    browse->addSeparator();
    static const char *const captions[] = {"No AutoWidth",           "AutoWidth to 640 pixels",
                                           "AutoWidth to 800 pixels",  "AutoWidth to 1024 pixels",
                                           "AutoWidth to 1200 pixels", "Custom AutoWidth..."};
    for (int i = 0; i < 6; ++i) {
        QAction *item = browse->addAction(QString::fromLatin1(captions[i]));
        item->setCheckable(true);
        item->setProperty("Tag", kWidthTags[i]);
        // Triggering a checkable action flips its own mark, so Browse1Click follows to set the
        // marks by the width in force, also when the custom question was declined.
        connect(item, &QAction::triggered, this, [this, item] {
            AssignAutoWidth(item->property("Tag").toInt());
            Browse1Click();
        });
        AutoWidthItems << item;
    }
    // Refreshed at each opening, so the marks follow changes made to the width or RedirectFile
    // elsewhere.
    connect(browse, &QMenu::aboutToShow, this, [this] { Browse1Click(); });
}
// browserctrls and NavPopup must exist before this runs, and it is meant to run once: a second
// call would add the buttons and width items again.
void TMainForm::createBrowserButtons()
{
    auto *layout = new QHBoxLayout(browserctrls);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    struct TButton {
        const char *Name;
        const char *Hint;
        int Command; // 0: its own handler
        QStyle::StandardPixmap Icon;
    };
    static const TButton buttons[] = {
        {"SpeedButton6", "View in internal browser", 42, QStyle::SP_DesktopIcon},
        {"SpeedButton1", "Back", 400, QStyle::SP_ArrowBack},
        {"SpeedButton2", "Forward", 401, QStyle::SP_ArrowForward},
        {"SpeedButton5", "Reload", 402, QStyle::SP_BrowserReload},
        {"SpeedButton3", "Stop loading", 403, QStyle::SP_BrowserStop},
        {"SpeedButton4", "Close browser controls/restore window layout", 0, QStyle::SP_DialogCloseButton},
        {"SpeedButton7", "Set browser width", 0, QStyle::SP_ToolBarHorizontalExtensionButton},
    };
    for (const TButton &b : buttons) {
        auto *button = new QToolButton(browserctrls);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setToolTip(QString::fromLatin1(b.Hint));
        button->setIcon(style()->standardIcon(b.Icon));
        button->setAutoRaise(true);
        button->setProperty("Tag", b.Command);
        layout->addWidget(button);
        const QString name = button->objectName();
        // Rows with a command share one handler; the rows with 0 are told apart by name, so
        // renaming SpeedButton4 in the table would give it the width menu. That menu opens on the
        // press, not on the release.
        if (b.Command)
            connect(button, &QToolButton::clicked, this, [this, command = b.Command] { SpeedButton1Click(command); });
        else if (name == QLatin1String("SpeedButton4"))
            connect(button, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
        else
            connect(button, &QToolButton::pressed, this, [this] { SpeedButton7MouseDown(QCursor::pos()); });
    }

    for (int width : kNavWidths) {
        QAction *item = NavPopup->addAction(QStringLiteral("%1 pixel").arg(width));
        // Here the tag is the width in pixels, read back by NavPopupPopup and N16001Click, unlike
        // the tags 53 to 58 of the Browse items.
        item->setProperty("Tag", width);
        connect(item, &QAction::triggered, this, [this, item] { N16001Click(item); });
    }
    connect(NavPopup, &QMenu::aboutToShow, this, [this] { NavPopupPopup(); });
}


} // namespace orv
