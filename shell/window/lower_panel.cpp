// The lower tab row: switching between the project tree, the browser and the
// five message lists, the message view's drawing, jumps and keys, the
// splitters' maximise buttons, and the timer handlers of the lower tabs' tools.
#include "shell/window/main_form.h"

#include "platform/message_dlg.h"
#include "shell/common/message_panel.h"
#include "shell/window/pane_splitter.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kBrowserTab = 1;

} // namespace

void TMainForm::createLowerPanel(QWidget *parent)
{
    MessagePage = new QWidget(parent);
    auto *layout = new QVBoxLayout(MessagePage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Messages = new TVirtualListBox(MessagePage);
    Messages->SetItemHeight(16);
    // The lines are shifted by the bar below, not by the list box's own.
    Messages->SetScrollBars(ssVertical);
    Messages->OnDrawItem = [this](TCustomVirtualListBox &sender, int index, TOwnerDrawState state, const QRect &rect) {
        MessagesDrawItem(sender, index, state, rect);
    };
    Messages->OnDblClick = [this](TCustomVirtualListBox &) { MessagesDblClick(); };
    Messages->OnKeyDown = [this](TCustomVirtualListBox &, quint16 &key, TShiftState shift) { MessagesKeyDown(key, shift); };
    LowerPCScroll = new QScrollBar(Qt::Horizontal, MessagePage);
    LowerPCScroll->setRange(0, 800);
    LowerPCScroll->setPageStep(87);
    LowerPCScroll->setSingleStep(20);
    LowerPCScroll->setProperty("LargeChange", 300);
    connect(LowerPCScroll, &QScrollBar::valueChanged, this, [this] { Messages->viewport()->update(); });
    connect(LowerPCScroll, &QScrollBar::actionTriggered, this, [this](int action) {
        // The large step is its own, not the page the bar shows.
        if (action == QAbstractSlider::SliderPageStepAdd)
            LowerPCScroll->setSliderPosition(qMin(LowerPCScroll->maximum(), LowerPCScroll->value() + 300));
        else if (action == QAbstractSlider::SliderPageStepSub)
            LowerPCScroll->setSliderPosition(qMax(0, LowerPCScroll->value() - 300));
    });
    layout->addWidget(Messages, 1);
    layout->addWidget(LowerPCScroll);

    Msgpopup = new QMenu(this);
    QAction *clear = Msgpopup->addAction(QStringLiteral("Clear"));
    connect(clear, &QAction::triggered, this, [this] { ClearClick(); });
    Messages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Messages, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Msgpopup->popup(Messages->viewport()->mapToGlobal(at)); });

    NavPopup = new QMenu(this);
    NavPopup->setProperty("Tag", 0);

    FMessageLists.OnListChanged = [this](int kind) { MessageListChanged(kind); };
}

void TMainForm::setLowerPaneHeight(int height)
{
    const QList<int> sizes = SplitHor->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    SplitHor->setSizes({qMax(0, total - height), height});
}

void TMainForm::LowerPCChange()
{
    const int tab = LowerPC->currentIndex();
    // Away from the browser: the panes as they were, as the close button gives them back.
    if (tab != kBrowserTab)
        SpeedButton4Click();
    if (tab <= 0) {
        LowerStack->setCurrentWidget(projecttree);
        LowerPCScroll->hide();
        Messages->hide();
    } else if (tab == kBrowserTab) {
        LowerPCScroll->hide();
        Messages->hide();
        LowerStack->setCurrentWidget(OlePanel);
        browserctrls->show();
        if (Ini->ReadBool(QStringLiteral("browse"), QStringLiteral("Hidefilepanel"), false) && !Splitvert->Maximized()) {
            SplitvertMaximize();
            BrowserHidFilePane = true;
        }
        if (Ini->ReadBool(QStringLiteral("browse"), QStringLiteral("HideMsgpanel"), false) && !BrowserHidMsgPane) {
            const int height = Panel1->height();
            Panel1->setProperty("Tag", height);
            setLowerPaneHeight(height + UpperPC->height());
            BrowserHidMsgPane = true;
        }
    } else {
        const TMessageList *list = FMessageLists.GetMessageList(tab);
        Messages->SetItemCount(list ? int(list->size()) : 0);
        LowerStack->setCurrentWidget(MessagePage);
        Messages->show();
        LowerPCScroll->show();
        LowerPCScroll->setValue(0);
        Messages->viewport()->update();
    }
}

void TMainForm::MessageListChanged(int kind)
{
    if (kind != LowerPC->currentIndex())
        return;
    if (const TMessageList *list = FMessageLists.GetMessageList(kind))
        Messages->SetItemCount(int(list->size()));
}

void TMainForm::MessagesDrawItem(TCustomVirtualListBox &sender, int index, TOwnerDrawState state, const QRect &rect)
{
    const int kind = LowerPC->currentIndex();
    const TMessageList *list = FMessageLists.GetMessageList(kind);
    if (!list || index < 0 || index >= list->size() || !sender.Canvas())
        return;
    // A long hit's excerpt serves while it reaches past the row as far as it is
    // scrolled; measured in the plain font, narrower than the bold hit. Of a line
    // longer than a row shows only its start is taken.
    QString line = list->storedAt(index, kMessageRunsLength);
    if (list->isCut(index)
        && QFontMetrics(sender.Canvas()->font()).horizontalAdvance(MessageText(line))
               < LowerPCScroll->value() + rect.width())
        line = list->at(index);
    PaintMessageRuns(*sender.Canvas(), rect, MessageRuns(line, kind, state & odSelected, list->fileNameLength(index)),
                     LowerPCScroll->value());
}

void TMainForm::MessagesDblClick()
{
    const int kind = LowerPC->currentIndex();
    const TMessageList *list = FMessageLists.GetMessageList(kind);
    const int index = Messages->ItemIndex();
    if (!list || index < 0 || index >= list->size())
        return;
    // A copy: opening the file may restore marks and touch the lists. The jump
    // reads only the head and the location, which the line as held keeps.
    const QString line = list->storedAt(index);
    JumpToMessageLine(*this, line, kind, list->fileNameLength(index));
}

void TMainForm::MessagesKeyDown(quint16 &key, TShiftState)
{
    if (key != 46)
        return;
    const int kind = LowerPC->currentIndex();
    TMessageList *list = FMessageLists.GetMessageList(kind);
    if (!list || list->isEmpty())
        return;
    const int index = Messages->ItemIndex();
    if (index >= 0 && index < list->size()) {
        list->removeAt(index);
        FMessageLists.ListChanged(kind);
        Messages->SetItemCount(int(list->size()));
        if (!list->isEmpty())
            Messages->SetItemIndex(qMax(0, index - 1));
    }
    key = 0;
}

void TMainForm::ClearClick()
{
    ClearMessages(*this, LowerPC->currentIndex());
}

void TMainForm::SplitvertMaximize()
{
    BrowserHidFilePane = false;
    setLeftPaneMaximized(true);
}

void TMainForm::SplitvertRestore()
{
    BrowserHidFilePane = false;
    setLeftPaneMaximized(false);
}

void TMainForm::SplitHorMaximize()
{
    BrowserHidMsgPane = false;
    setLowerPaneMaximized(true);
}

void TMainForm::SplitHorRestore()
{
    BrowserHidMsgPane = false;
    setLowerPaneMaximized(false);
    if (LowerPC->currentIndex() == kBrowserTab)
        browserctrls->show();
}

bool TMainForm::SplitHorCanResize(TPaneSplitter &sender) const
{
    return !sender.Maximized();
}

void TMainForm::setLeftPaneMaximized(bool maximized)
{
    const QList<int> sizes = Splitvert->sizes();
    if (maximized && !FLeftMax && sizes.size() == 2 && sizes[0] > 0)
        FLeftRestore = sizes[0];
    FLeftMax = maximized;
    Splitvert->SetMaximized(maximized);
    DFSSplitter3->setVisible(!maximized);
    if (sizes.size() == 2) {
        const int total = sizes[0] + sizes[1];
        Splitvert->setSizes({maximized ? 0 : FLeftRestore, maximized ? total : qMax(0, total - FLeftRestore)});
    }
}

void TMainForm::setLowerPaneMaximized(bool maximized)
{
    const QList<int> sizes = SplitHor->sizes();
    if (maximized && !FLowerMax && sizes.size() == 2 && sizes[1] > 0)
        FLowerRestore = sizes[1];
    FLowerMax = maximized;
    SplitHor->SetMaximized(maximized);
    LowerPC->setVisible(!maximized);
    LowerStack->setVisible(!maximized);
    setLowerPaneHeight(maximized ? 0 : FLowerRestore);
}

void TMainForm::Misc2Click()
{
    if (QAction *item = MenuItemOf(206))
        item->setText(Translate(ProjectTimerState == 1 || ProjectTimerState == 2 ? QStringLiteral("&Stop project timer")
                                                                                  : QStringLiteral("&Start project timer")));
}

void TMainForm::HTTPTimeoutTimer(TTimerEvent *)
{
    // The check goes on with the next link; a failing abort changes nothing for it.
    try {
        Tools().AbortLinkCheckRequest();
    } catch (...) {
    }
}

} // namespace orv
