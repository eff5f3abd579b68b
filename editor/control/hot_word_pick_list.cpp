// The pick list of the hot words and the editor seen by the hot-word lists.
#include "editor/control/hot_word_pick_list.h"

#include "editor/control/syntax_editor.h"
#include "platform/font_names.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Descriptions beyond this are cut in the list, as their stored form cuts them.
constexpr int DescriptionMax = 255;
// From the widest description to the name column, and the list's spare width.
constexpr int NameGap = 24;
constexpr int ExtraWidth = 48;
// Past the right edge the list moves in to leave this much.
constexpr int RightEdgeGap = 24;
constexpr int TextIndent = 2;

// The part of an item's text before its first TAB: "for loop\tfor" gives "for loop". Without a TAB
// there is no description, and ItemName then takes the whole text as the name.
QString descriptionOf(const QString &itemText)
{
    const qsizetype tab = itemText.indexOf(u'\t');
    return tab < 0 ? QString() : itemText.left(tab);
}

// Draws each item's description and, in bold, its name at the name column.
class TPickListDelegate : public QStyledItemDelegate {
public:
    // The list is passed as the QObject parent too, so it owns the delegate and FList stays valid
    // for the delegate's life.
    explicit TPickListDelegate(THotWordPickList &list) : QStyledItemDelegate(&list), FList(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        // The row is painted completely here, without the base class, so the background has to be
        // filled before the text.
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect row = option.rect;
        painter->setFont(FList.font());
        painter->drawText(QRect(row.left() + TextIndent, row.top(), FList.WidestDescription() + NameGap, row.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, descriptionOf(text));
        painter->setFont(FList.NameFont());
        // The name column is the same for each row. With a widest description of 100 pixels it
        // starts 124 pixels from the row's left edge.
        const int nameLeft = row.left() + FList.WidestDescription() + NameGap;
        // QRect::right() is the last pixel inside, hence the + 1; a row too narrow to reach the
        // name column gets width 0.
        painter->drawText(QRect(nameLeft, row.top(), std::max(0, row.right() - nameLeft + 1), row.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          text.mid(text.indexOf(u'\t') + 1));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {FList.WidestDescription() + FList.WidestName() + NameGap, FList.ItemHeight()};
    }

private:
    THotWordPickList &FList;
};

} // namespace

// ---- the editor as the lists see it ------------------------------------------------------

TEditorHotWords::TEditorHotWords(TCustomSyntaxEditor &editor) : FEditor(editor), FStream(&editor.Core()) {}

qint64 TEditorHotWords::TextSize()
{
    return FEditor.Store().CharCount();
}

qint64 TEditorHotWords::CaretOffset()
{
    return FEditor.Core().SelCaret();
}

// Moves the one stream this object owns and hands out a reference to it. A later call moves the
// same stream, so a caller cannot hold two positions at once.
TCustomEdStream &TEditorHotWords::StreamAt(qint64 offset)
{
    FStream.SetLinePos(0, 0, 0);
    FStream.SetCharPos(offset);
    return FStream;
}

bool TEditorHotWords::StartsWord(QChar c)
{
    return FEditor.CharStartsWord(c);
}

bool TEditorHotWords::IsInWord(QChar c)
{
    return FEditor.CharIsInWord(c);
}

void TEditorHotWords::OpenPickList(TMacroKeywords &list)
{
    FOpened = THotWordPickList::Open(FEditor, list) != nullptr;
}

void TEditorHotWords::CollapseSelection()
{
    // Both ends of the pair are the selection's end, which leaves an empty selection there.
    const qint64 end = FEditor.Core().SelRange().second;
    TSelectionPair pair{qint32(end), qint32(end)};
    FEditor.PerformMessage(SEM_SELECTION, semSet, qintptr(&pair));
}

// ---- placement ---------------------------------------------------------------------

QRect PickListGeometry(QPoint caret, int lineHeight, QSize list, QSize editor)
{
    const int top = caret.y() + list.height() < editor.height() ? caret.y() + lineHeight : caret.y() - list.height();
    int left = caret.x();
    // A list 200 wide at caret x 350 in an editor 500 wide would end at 550, so its left edge
    // becomes 500 - 200 - 24 = 276.
    if (left + list.width() > editor.width())
        left = editor.width() - list.width() - RightEdgeGap;
    return {QPoint(left, top), list};
}

// ---- the list ----------------------------------------------------------------------

THotWordPickList::THotWordPickList(TCustomSyntaxEditor &editor, bool autoReplace)
    : QListWidget(&editor), FEditor(&editor), FAutoReplace(autoReplace)
{
    hide();
    QFont font(orv::ResolveFontFamily(QStringLiteral("Arial")));
    font.setPointSize(8);
    setFont(font);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setItemDelegate(new TPickListDelegate(*this));
    // Measured in the bold font with a tall letter and a descender, plus 2 pixels. The delegate
    // returns this height for each row, as uniform item sizes require.
    FItemHeight = QFontMetrics(NameFont()).size(Qt::TextSingleLine, QStringLiteral("Wy")).height() + 2;
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { Choose(); });
}

// Closes a list still open, selects the typed word, fills and places the new list, and gives it
// the focus last. From then on losing the focus closes it.
THotWordPickList *THotWordPickList::Open(TCustomSyntaxEditor &editor, TMacroKeywords &list)
{
    // One pick list at a time: one still open elsewhere closes first.
    if (auto *open = qobject_cast<THotWordPickList *>(list.PopupList.data()))
        open->Close();
    const bool autoReplace = &list == &editor.Settings().AutoReplace();
    auto *pick = new THotWordPickList(editor, autoReplace);
    // Read after the earlier list has closed: Close puts back the editor's own value, so a
    // temporary false is not saved as the original.
    pick->FSavedHideSelection = editor.HideSelection;
    qint64 end = editor.Core().SelRange().second;
    if (!list.WordBeforeCaret.isEmpty()) {
        // The word ends at the caret; the rest of a selection around it stays out.
        end = editor.Core().SelCaret();
        // With the caret at 20 and "for" before it, 17 to 20 is selected. The selected word is
        // what stands in the text when an item is chosen.
        TSelectionPair pair{qint32(end - list.WordBeforeCaret.size()), qint32(end)};
        editor.PerformMessage(SEM_SELECTION, semSet, qintptr(&pair));
        // The editor is about to lose the focus, and the renderer then shows a selection only
        // while HideSelection is off.
        editor.HideSelection = false;
    }
    // Has to come before the size is worked out, since it measures the two column widths.
    pick->Fill(list);

    const QSize size(pick->FWidestDescription + pick->FWidestName + ExtraWidth, DefaultHeight);
    // The list is a child of the editor and not of its viewport, so the point is mapped into the
    // editor's coordinates.
    const QPoint caret = editor.viewport()->mapTo(&editor, editor.OffsetToPoint(end));
    pick->setGeometry(PickListGeometry(caret, editor.LineHeight(), size, editor.size()));

    const int start = list.PickListStartIndex();
    if (start >= 0)
        pick->setCurrentRow(start);
    // A search starts afresh with each opening, and PopupList lets the next Open find this list.
    list.PopupSearch.clear();
    list.PopupList = pick;
    pick->raise();
    pick->show();
    pick->setFocus(Qt::PopupFocusReason);
    return pick;
}

void THotWordPickList::Fill(const TMacroKeywords &list)
{
    const QFontMetrics plain(font());
    const QFontMetrics bold(NameFont());
    for (const std::unique_ptr<THotWord> &word : list.HotWords()) {
        // Cut before it is measured, so that the column width fits the text really shown.
        const QString description = word->Description.left(DescriptionMax);
        addItem(description + u'\t' + word->Name);
        FWidestDescription = std::max(FWidestDescription, plain.horizontalAdvance(description));
        FWidestName = std::max(FWidestName, bold.horizontalAdvance(word->Name));
    }
}

QFont THotWordPickList::NameFont() const
{
    QFont bold = font();
    bold.setBold(true);
    return bold;
}

QString THotWordPickList::ItemName(const QListWidgetItem &item)
{
    const QString text = item.text();
    return text.mid(text.indexOf(u'\t') + 1);
}

// The names are in row order, so an index found in them can be used directly as a row number.
QStringList THotWordPickList::Names() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names.append(ItemName(*item(i)));
    return names;
}

// Looked up again on each call through the flag, so no reference to a settings list is kept while
// the pick list is open.
TMacroKeywords &THotWordPickList::List() const
{
    TSM_Settings &settings = FEditor->Settings();
    return FAutoReplace ? static_cast<TMacroKeywords &>(settings.AutoReplace())
                        : static_cast<TMacroKeywords &>(settings.CodeTemplates());
}

// Return and Enter choose, Escape leaves, a printable character goes to the search, and whatever
// is left gets the list's normal handling, such as the arrow keys.
void THotWordPickList::keyPressEvent(QKeyEvent *event)
{
    if (FClosed || !FEditor) {
        QListWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Choose();
        return;
    case Qt::Key_Escape:
        GiveBackFocus();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // One UTF-16 unit from 32 up, except 127, typed without Ctrl, Alt or Meta. "f" (102) is
    // searched for, while a Tab (9) falls through to the list.
    if (!command && typed.size() == 1 && typed[0].unicode() >= 32 && typed[0].unicode() != 127) {
        const TPopupSearchStep step = PopupSearchKey(Names(), List().PopupSearch, typed[0]);
        if (step.Index >= 0) {
            setCurrentRow(step.Index);
            viewport()->update();
        }
        if (step.Consumed)
            return;
    }
    QListWidget::keyPressEvent(event);
}

void THotWordPickList::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    Close();
}

void THotWordPickList::Choose()
{
    if (FClosed || !FEditor)
        return;
    // An item must be both current and selected to go in; otherwise the list closes and inserts
    // nothing.
    if (QListWidgetItem *chosen = currentItem(); chosen && chosen->isSelected()) {
        TEditorHotWords control(*FEditor);
        List().InsertHotWord(control, ItemName(*chosen));
    }
    GiveBackFocus();
}

void THotWordPickList::GiveBackFocus()
{
    // Moving the focus can already run Close through focusOutEvent; the call below then returns at
    // once.
    if (FEditor && !FClosed)
        FEditor->setFocus(Qt::OtherFocusReason);
    // Without an active window the focus does not move: the list closes all the same.
    Close();
}

void THotWordPickList::Close()
{
    if (FClosed)
        return;
    // Set before hide(), because hiding a focused widget can send focusOutEvent, which calls Close
    // again.
    FClosed = true;
    hide();
    if (FEditor) {
        TMacroKeywords &list = List();
        // Cleared only while it still names this list, so another list registered there is kept.
        if (list.PopupList == this)
            list.PopupList = nullptr;
        FEditor->HideSelection = FSavedHideSelection;
        TEditorHotWords(*FEditor).CollapseSelection();
        FEditor->Redraw();
    }
    // Close may be running inside one of this widget's own event handlers, so deletion waits for
    // the event loop.
    deleteLater();
}
