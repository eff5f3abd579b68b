// The Code Quick module: analysis at the caret, the list, the popup's place.
#include "aids/codequick/code_quick_aids.h"

#include "aids/codequick/cq_accept.h"
#include "aids/codequick/cq_form.h"
#include "aids/codequick/cq_rows.h"
#include "editor/control/syntax_editor.h"
#include "platform/key_table.h"
#include "platform/scope_exit.h"
#include "platform/win_colors.h"
#include "platform/virtual_list_box.h"
#include "shell/common/shell_context.h"
#include "platform/link_paths.h"
#include "shell/common/document_routines.h"
#include "shell/common/tag_lookup.h"
#include "shell/common/tag_strings.h"
#include "shell/common/timer_list.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <utility>

namespace orv {

namespace {

// Runs the completion popup beside the caret. The timer run analyses the tag text there, fills the
// list, places the popup and shows it if allowed. FList owns the entries while the list box knows
// just their count and the selected row, so the count must follow each change of the entries, and
// rows are painted from FList on demand. Enter writes the selected entry into the editor the list
// was built from, and may start another run at once for an attribute's values. FVisible records
// whether the popup is open and steers both the keys and the timer.
constexpr int kHtmlSlot = 1;
// The interval of command 208's run, which shows the popup with Code Quick off.
constexpr int kForcedInterval = 49;
// Longer intervals are the ordinary typing delay, for which CQTimerTimer checks that the caret has
// not moved. This one and the forced one skip that check.
constexpr int kQuickInterval = 50;

// Turns a function into an event filter. When the function returns true, Qt stops the event there
// and the watched object does not get it.
class TEventHook : public QObject {
public:
    explicit TEventHook(std::function<bool(QObject *, QEvent *)> filter) : FFilter(std::move(filter)) {}
    bool eventFilter(QObject *watched, QEvent *event) override { return FFilter(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> FFilter;
};

// 0 stands for a key the list does not move by, and CQListKeyDown then sends nothing.
int qtKeyOf(int key)
{
    switch (key) {
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    default: return 0;
    }
}

} // namespace

TCodeQuickAids::TCodeQuickAids(TShellContext &mainForm, TTagLookup &tags)
    : TDefaultWritingAids(mainForm), FTags(tags), FList(tags), FForm(std::make_unique<TCQForm>())
{
    // A new database makes the list's entries stale.
    FTags.OnLoad = [this] { ResetCodeQuick(); };
    FForm->CQ->OnDrawItem = [this](TCustomVirtualListBox &, int index, TOwnerDrawState, const QRect &rect) {
        drawRow(index, rect);
    };
    FForm->CQ->OnKeyDown = [this](TCustomVirtualListBox &, quint16 &key, TShiftState) { CQKeyDown(key); };
    // A double click takes the same way as Enter, so both accept under the same conditions.
    FForm->CQ->OnDblClick = [this](TCustomVirtualListBox &) { CQListKeyDown(VK_RETURN); };
    // The popup hands the focus straight back, so that typing goes on in the editor.
    FForm->OnActivate = [this] {
        if (TSyntaxEditor *editor = MainForm.CurrentEditor()) {
            editor->activateWindow();
            editor->setFocus();
        }
    };
    FHintFilter = std::make_unique<TEventHook>([this](QObject *watched, QEvent *event) {
        if (event->type() != QEvent::ToolTip)
            return false;
        // Qt sends the tooltip event of a scroll area to its viewport, so that is the object to
        // compare with.
        if (watched == FForm->CQ->viewport())
            return rowToolTip(event);
        // Two hint texts the program never shows.
        auto *widget = qobject_cast<QWidget *>(watched);
        return widget && IsSuppressedHint(widget->toolTip());
    });
    // Installed on the application, the filter sees the events of all its widgets, which is why it
    // first turns away everything but tooltips.
    qApp->installEventFilter(FHintFilter.get());
}

TCodeQuickAids::~TCodeQuickAids()
{
    // The callback captures this object, and FTags is only a reference: a later load would
    // otherwise call into a destroyed module.
    FTags.OnLoad = nullptr;
}

bool TCodeQuickAids::CQListVisible() const
{
    // A popup with just a hint line is visible as a form but has no visible list.
    return FVisible && !FForm->CQ->isHidden();
}

void TCodeQuickAids::hidecq()
{
    FForm->hide();
    FVisible = false;
    // Acceptance reads this track, so the popup may be hidden only after the entry has been
    // written.
    MainForm.CQWrapTrack().Remove();
}

void TCodeQuickAids::ResetCodeQuick()
{
    // An empty tag name means that there is no list to drop, and the popup is left as it is.
    if (FList.CQTagName.isEmpty())
        return;
    // The box gives up its rows before the entries behind them go.
    FForm->CQ->SetItemCount(0);
    FList.Reset();
    FForm->CQHint->clear();
    hidecq();
}

bool TCodeQuickAids::CQListKeyDown(int key)
{
    // Enter does not pass through the list box: its result tells the caller whether the key was
    // used up or still has to reach the editor.
    if (key == VK_RETURN) {
        quint16 k = VK_RETURN;
        return CQKeyDown(k);
    }
    if (const int qtKey = qtKeyOf(key)) {
        // sendEvent delivers before it returns, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(FForm->CQ, &press);
    }
    return true;
}

bool TCodeQuickAids::CQKeyDown(quint16 &key)
{
    if (key != VK_RETURN)
        return true;
    const TVirtualListBox &list = *FForm->CQ;
    const int row = list.ItemIndex();
    // Nothing to accept: the key goes on to the editor (a line break) and the list closes.
    if (FList.CQItems.isEmpty() || row < 0 || row >= FList.CQItems.size() || !FVisible) {
        // The line break arms the delay with the caret still in the tag: that
        // one does not open the list again.
        FClosedByEnterAt = FListTagStart;
        hidecq();
        return false;
    }
    key = 0;
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    TCodeQuickAccepted accepted;
    // FListEditor turns null when its editor is destroyed. If another editor is current by now,
    // nothing is written and the list just closes.
    if (editor && editor == FListEditor) {
        // The key comes forwarded from the editor: Ctrl is read from the keyboard.
        const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        accepted = AcceptCodeQuickEntry(MainForm, *editor, FTags, {FList.CQItems[row].Text, FList.CQMode, ctrl});
    }
    // Follows the acceptance, which still needs the wrap track that hidecq removes.
    hidecq();
    if (!accepted.Done)
        return false;
    editor->setFocus();
    // The caret now stands between the new quotes. The quick interval lets the direct call pass
    // the test for a moved caret, so the values open without a delay.
    if (accepted.ListValues) {
        MainForm.CQTimer().SetInterval(kQuickInterval);
        CQTimerTimer(&MainForm.CQTimer());
    }
    return true;
}

void TCodeQuickAids::CQTimerTimer(TTimerEvent *sender)
{
    TTimerEvent &timer = sender ? *sender : MainForm.CQTimer();
    // Each run is a single shot; the timer has to be armed again for the next one.
    timer.SetEnabled(false);
    // Only the first run after Enter closed the list is held back.
    const qint64 closedAt = std::exchange(FClosedByEnterAt, -1);
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    if (!editor)
        return;
    const qint64 caret = editor->Core().SelCaret();
    const int interval = timer.Interval();
    // The caret still where the key that armed the timer left it.
    if (!FVisible && interval > kQuickInterval && qint64(timer.Tag) != caret)
        return;
    if (editor->ActiveParser() != kHtmlSlot || MainForm.MacroState() != 0)
        return;

    qint64 tagStart = 0;
    const QString text = CodeQuickTagText(*editor, caret, tagStart);
    const TCodeQuickRequest request = AnalyseTagText(text, tagStart, caret);
    // A forced run opens the list even in the tag that Enter closed it in. A Reset or Keep step is
    // not held back, so an outdated list can still be dropped.
    if (closedAt >= 0 && closedAt == tagStart && interval != kForcedInterval &&
        request.Step == TCodeQuickStep::Build)
        return;
    // Noted for CQKeyDown, which copies it when Enter closes the list without a row.
    FListTagStart = tagStart;
    switch (request.Step) {
    case TCodeQuickStep::Reset:
        ResetCodeQuick();
        return;
    case TCodeQuickStep::Keep:
        return;
    case TCodeQuickStep::Build:
        break;
    }
    FListEditor = editor;
    const bool nothingToShow = BuildCodeQuickList(request.Tag, request.Attribute, request.Value, request.Kind);
    // The list is built even when Code Quick is off; just showing it depends on the menu item or a
    // forced run.
    if (!nothingToShow && (MainForm.CodeQuickenabled1().isChecked() || interval == kForcedInterval))
        showPopup();
}

bool TCodeQuickAids::BuildCodeQuickList(const QString &tag, const QString &attribute, const QString &value,
                                        const QString &kind)
{
    TVirtualListBox &list = *FForm->CQ;
    // Must be read before Fill, which overwrites the attribute name and the mode compared here.
    const bool keepTall = FList.CQAttrName == attribute.toLower() && FList.CQMode == QLatin1String("value") &&
                          list.ItemHeight() == 20;
    const TCodeQuickFill fill = FList.Fill(tag, attribute, value, kind, keepTall, MainForm.Ini());
    const int count = int(FList.CQItems.size());
    // The count comes before the selection, so that the new index falls within the rows the box
    // knows.
    list.SetItemCount(count);
    const QString hint = FList.HintText();
    FForm->CQHint->setText(hint);
    if (fill.Place) {
        list.SetItemIndex(fill.Selected);
        // Nothing typed to select yet: the list starts at its top.
        if (fill.Selected < 0)
            list.SetTopIndex(0);
        placePopup();
    }

    // Neither entries nor a hint: an open popup closes as well.
    if (count == 0 && hint.isEmpty()) {
        hidecq();
        return true;
    }
    list.SetItemHeight(fill.TallRows ? 20 : 16);
    FForm->Arrange(count > 0, !hint.isEmpty());
    // An open popup stays open even when the name is typed to its end. Only a hidden one is held
    // back: with "table" typed and "TABLE" selected the result is true and nothing pops up.
    if (FVisible || list.ItemIndex() < 0 || count == 0)
        return false;
    const QString name = FTags.GetTagInfo(FList.CQItems[list.ItemIndex()].Text, QStringLiteral("name"));
    return name.compare(fill.SearchText, Qt::CaseInsensitive) == 0;
}

void TCodeQuickAids::placePopup()
{
    TSyntaxEditor *editor = MainForm.CurrentEditor();
    if (!editor)
        return;
    // From the caret as it shows, sideways scroll included: just past its
    // character and below its row.
    const QPoint caret = editor->OffsetToPoint(editor->Core().SelCaret());
    // A caret scrolled off to the left or the top counts as being at the edge: at x -12 with
    // characters 8 wide the popup starts at 0 + 8 + 5 = 13.
    const QPoint below(std::max(caret.x(), 0) + editor->CharWidth() + 5,
                       std::max(caret.y(), 0) + editor->LineHeight() + 4);
    const QPoint at = editor->viewport()->mapToGlobal(below);
    const bool listShown = !FList.CQItems.isEmpty();
    // Without entries the popup is only as large as its hint, so the hint text must be set before
    // this call.
    const int w = listShown ? 255 : FForm->CQHint->sizeHint().width();
    const int h = listShown ? 105 : FForm->CQHint->sizeHint().height();
    // Null when the point lies on no screen; the editor's own screen then sets the limits.
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = editor->screen();
    FForm->move(screen ? CodeQuickPopupPosition(at, w, h, screen->geometry()) : at);
}

void TCodeQuickAids::showPopup()
{
    FForm->show();
    FForm->raise();
    FVisible = true;
}

void TCodeQuickAids::drawRow(int index, const QRect &rect)
{
    QPainter *canvas = FForm->CQ->Canvas();
    if (!canvas || index < 0 || index >= FList.CQItems.size())
        return;
    // Not const, because an image row stores its thumbnail index back into the entry.
    TCodeQuickEntry &entry = FList.CQItems[index];
    TCQRowLook look;
    // Built with the same path settings as the text that Enter writes, so the row shows the link
    // as it will stand in the document.
    const auto linkText = [this](const QString &path) {
        return MakeLinkPath(GetActiveFileName(MainForm), path,
                            {MainForm.PathStyle(), MainForm.LowerAllFiles(), MainForm.AutoConvSlash()});
    };
    if (entry.Text.startsWith(QLatin1String("!COLOR"))) {
        look.Kind = TCQRowLook::rkColour;
        look.Text = FList.RowText(index);
        look.Colour = ColorToQColor(TColor(entry.Object.toInt()), FForm->CQ->palette());
    } else if (entry.Text.startsWith(QLatin1String("!FONT"))) {
        look.Text = FList.RowText(index);
    } else if (entry.Text.startsWith(QLatin1String("!LINK"))) {
        look.Text = linkText(FList.RowText(index));
    } else if (entry.Text.startsWith(QLatin1String("!IMAGE"))) {
        look.Kind = TCQRowLook::rkImage;
        const QString path = FList.RowText(index);
        // Pictures are read when their row is first painted, not when the list is filled. The
        // result is kept in the entry, so later paints find it there.
        if (entry.Object.toInt() == kThumbnailNotLoaded) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const TScopeExit restore([] { QGuiApplication::restoreOverrideCursor(); });
            const bool drawImages = MainForm.Ini().ReadBool(QStringLiteral("General"), QStringLiteral("drawimages"), true);
            entry.Object = LoadThumbnail(path, drawImages, FList.ImageList3);
        }
        const int thumbnail = entry.Object.toInt();
        // A result that is no index into the list leaves the row without a picture. The pointer is
        // used within this call only, since a growing list may move its images.
        if (thumbnail >= 0 && thumbnail < FList.ImageList3.size())
            look.Thumbnail = &FList.ImageList3[thumbnail];
        look.Text = linkText(path);
    } else {
        look.Kind = TCQRowLook::rkDefinition;
        // Keeps the low 30 bits; text that is no number gives 0.
        look.Support = FTags.GetTagInfo(entry.Text, QStringLiteral("support")).toInt() & 0x3FFFFFFF;
        const QString name = FTags.GetTagInfo(entry.Text, QStringLiteral("name"));
        look.Label = SupportLabel(name);
        // Tag and attribute names follow the case setting, while values appear as the database has
        // them.
        look.Text = FList.CQMode == QLatin1String("value") ? name : CaseTagName(MainForm.Ini(), name);
    }
    FForm->CQDrawItem(*canvas, rect, look);
}

bool TCodeQuickAids::rowToolTip(QEvent *event)
{
    TVirtualListBox &list = *FForm->CQ;
    if (list.ItemIndex() < 0)
        return false;
    auto *help = static_cast<QHelpEvent *>(event);
    // The position is relative to the viewport, as indexAt expects. Below the last row the index
    // is invalid and its row -1, for which RowHint returns an empty text.
    const QString hint = FList.RowHint(list.indexAt(help->pos()).row());
    if (hint.isEmpty()) {
        // Removes the tip of the row the mouse was on before.
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), hint, &list);
    }
    return true;
}

} // namespace orv
