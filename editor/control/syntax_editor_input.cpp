// The control's keyboard and mouse input: key presses through the key map, typed
// characters (auto-indent, tab fill, overwrite), input-method text, clicks and
// their series, selecting by dragging with the view following the mouse, the
// hotspot cursor and click, and the right-click spelling popup.
#include "editor/scheme/editor_commands.h"
#include "editor/control/modifier_keys.h"
#include "editor/control/syntax_editor.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace orv;

namespace {

// Interval of the view's steps while the mouse holds a selection outside it.
constexpr int EdgeScrollInterval = 50;
// How far an action's menus are followed up to the widget that shows them.
constexpr int MenuDepthLimit = 8;

// The change flags of an edit made by the user: typed text, an input-method deletion and a
// replacement from the spelling popup set all three before the text changes.
constexpr quint8 cfTyping = cfSelection | cfText | cfUserInput;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// What a key press types. Ctrl or Alt alone (or Meta) make a command key that types
// nothing; Ctrl with Alt is the AltGr of some layouts and types.
QString TypedText(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (alt)
            return {};
        // The two kinds of Enter stay apart up to KeyPress: "\r" breaks a line when WantReturns is
        // set, "\n" when it is not.
        return ctrl ? QStringLiteral("\n") : QStringLiteral("\r");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return ctrl || alt ? QString() : QStringLiteral("\t");
    default:
        break;
    }
    // The inequality holds when exactly one of Ctrl and Alt is down, so neither or both go on to
    // the event's own text.
    if ((mods & Qt::MetaModifier) || ctrl != alt)
        return {};
    return event.text();
}

// The text split into characters: a surrogate pair stays together.
QStringList Characters(const QString &text)
{
    QStringList list;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate with no partner, also one at the very end, becomes an item of its own.
        // An "a" followed by an emoji gives two items, the second two code units long.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            list.append(text.mid(i, 2));
            ++i;
        } else {
            list.append(QString(text[i]));
        }
    }
    return list;
}

// Declared ahead because the two functions call each other. The depth grows by one with each menu
// passed, which ends the walk even where menus contain one another.
bool ActionReachable(const QAction *action, const QWidget *editor, int depth);

// Whether a widget an action is added to shows it where the editor's keys reach it.
bool WidgetReaches(const QWidget *widget, const QAction *action, const QWidget *editor, int depth)
{
    if (const auto *menu = qobject_cast<const QMenu *>(widget)) {
        // A menu's items are reached through whatever shows the menu.
        return depth < MenuDepthLimit && ActionReachable(menu->menuAction(), editor, depth + 1);
    }
    // The reach follows Qt's shortcut contexts. The default branch stands for the window and
    // application contexts; an application-wide action is accepted in WindowActionCarries before
    // it gets here.
    switch (action->shortcutContext()) {
    case Qt::WidgetShortcut:
        return widget == editor;
    case Qt::WidgetWithChildrenShortcut:
        return widget == editor || widget->isAncestorOf(editor);
    default:
        return widget->window() == editor->window();
    }
}

// One reachable place is enough, and an action added to no widget is not reachable.
bool ActionReachable(const QAction *action, const QWidget *editor, int depth)
{
    for (QObject *object : action->associatedObjects()) {
        if (auto *widget = qobject_cast<QWidget *>(object); widget && WidgetReaches(widget, action, editor, depth))
            return true;
    }
    return false;
}

} // namespace

// ---- set-up and binding -------------------------------------------------------------

void TCustomSyntaxEditor::InitInput()
{
    FDoubleClickTime = QApplication::doubleClickInterval();
    FShiftKeys.reset();
    // The starting set is Backspace and the run of codes from Page Up to the Down arrow. KeyDown
    // takes Shift off these keys before the key map sees them; BuildShiftKeySet replaces the set
    // with the keys really bound.
    FShiftKeys.set(VK_BACK);
    for (int key = VK_PRIOR; key <= VK_DOWN; ++key)
        FShiftKeys.set(size_t(key));
    // Without this attribute Qt delivers no input-method events to the widget.
    setAttribute(Qt::WA_InputMethodEnabled);
    // Moves must also arrive with no button down, or the cursor would not change over hotspots and
    // over the selection.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    // Every control is a drop target; smoProcessDroppedFiles decides only about files.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    FEdgeTimer = new QTimer(this);
    FEdgeTimer->setInterval(EdgeScrollInterval);
    connect(FEdgeTimer, &QTimer::timeout, this, &TCustomSyntaxEditor::EdgeScrollTick);
}

// Points the handlers of the shared settings at this control, replacing those of the control bound
// before it. It has to run before a key reaches the key map or the hot-word lists, so
// keyPressEvent and MouseDown both call it.
void TCustomSyntaxEditor::BindSchemeCallbacks()
{
    // The settings may outlive the control: a handler left behind does nothing.
    const QPointer<TCustomSyntaxEditor> self(this);
    FSettings->KeyMap().OnKeyboardAction = [self](TKeyboardActionContoller &, int &actionCode) {
        if (self)
            self->CommandRecognised(actionCode);
    };
    const auto fire = [self](TMacroKeywords &sender, const QString &word, QString &text) {
        if (self)
            self->MacroFired(sender, word, text);
    };
    FSettings->CodeTemplates().OnFire = fire;
    FSettings->AutoReplace().OnFire = fire;
}

void TCustomSyntaxEditor::BuildShiftKeySet()
{
    static constexpr int commands[] = {caLEFT,     caRIGHT,     caUP,       caDOWN,    caLINEHOME,
                                       caLINEEND,  caPAGEUP,    caPAGEDOWN, caWORDLEFT, caWORDRIGHT,
                                       caDOCSTART, caDOCEND,    caBACKSPACE};
    FShiftKeys.reset();
    TKeyboardActionContoller &map = KeyMap();
    for (const int command : commands) {
        TShortCut first = 0, second = 0;
        // The search for a command ends when both strokes come back as 0. The low byte of the
        // first stroke is the index, so modifiers held in the higher bits do not matter, and the
        // second stroke is not recorded.
        for (map.FindKeysFirst(command, first, second); first != 0 || second != 0;
             map.FindKeysNext(command, first, second))
            FShiftKeys.set(first & 0xFF);
    }
}

// ---- keys ------------------------------------------------------------------------------

void TCustomSyntaxEditor::KeyDown(quint16 &key, TShiftState shift)
{
    // The handler comes first and may change the key or set it to 0; the steps below work on what
    // it leaves.
    if (OnKeyDown)
        OnKeyDown(*this, key, shift);
    FCore->ChangeFlags |= cfUserInput;
    bool handled = false;
    // A code template that fired ends the key here, before auto-replace and the key map. The
    // list's own answer goes into FHandled and decides whether KeyPress still types the character.
    if (HotWordKey(FSettings->CodeTemplates(), key, handled, shift)) {
        FHandled = handled;
        return;
    }
    bool replaced = false;
    HotWordKey(FSettings->AutoReplace(), key, replaced, shift);
    // Shift is remembered before it is taken off the key. Shift+Left is thus looked up as plain
    // Left, and CommandRecognised still hands the Shift state to ExecuteCommand.
    FExtend = (shift & ssShift) != 0;
    if (InShiftKeySet(key))
        shift &= TShiftState(~ssShift);
    bool mapped = false;
    // A recognised command comes back through OnKeyboardAction into CommandRecognised. What counts
    // afterwards is `mapped`, which overwrites the FHandled set there.
    KeyMap().ProcessKey(key, shift, mapped);
    // An auto-replace goes on to the key map and typing: its trigger key is typed.
    FHandled = mapped;
    // keyPressEvent tells this 0 from one set by the key-down handler by FHandled: here the key
    // still goes on to KeyPress, which types nothing but scrolls to the caret and repaints.
    if (FHandled)
        key = 0;
}

void TCustomSyntaxEditor::CommandRecognised(int &actionCode)
{
    FCore->ChangeFlags |= cfUserInput;
    if (OnCommandRecognised)
        OnCommandRecognised(*this, actionCode);
    // The handler above gets the code by reference, so the command run here may be another than
    // the one the key map found.
    ExecuteCommand(actionCode, 0, FExtend);
    FHandled = true;
}

void TCustomSyntaxEditor::KeyPress(QString &key)
{
    if (OnKeyPress)
        OnKeyPress(*this, key);
    if (!isEnabled() || !TabStop)
        return;
    // FHandled set means KeyDown has used up the key, so the typing is skipped while the scrolling
    // and repainting below still happen.
    if (!FHandled && !key.isEmpty()) {
        FCore->ChangeFlags |= cfUserInput;
        // The first code unit picks the branch; the second half of a surrogate pair travels along
        // in `key`.
        const QChar c = key[0];
        // Spelling waits while a word is being typed; anything else ends the word.
        const bool wordChar = CharStartsWord(c) || CharIsInWord(c);
        if (FCore->SelAnchor() == FCore->SelCaret() && wordChar) {
            TTextStore &store = FCore->Store();
            const TRowPos pos = LocateOffset(FCore->SelCaret());
            // Index and Row differ on the empty line after a final line end, which has no row of
            // its own. Without the test the flags would go to a row the caret is not on.
            if (pos.Row >= 0 && pos.Index == pos.Row) {
                quint16 flags = store.RowFlags(pos.Row) | rfSpellPending;
                // The word under the caret is changing, so its mark is dropped now, and the row is
                // repainted to take the mark off the screen. Marks count from the row's start, not
                // from the text's.
                if (TLineMarks *marks = store.RowMarks(pos.Row); marks && !marks->Empty()) {
                    flags |= rfRepaint;
                    marks->RemoveMarksAt(qint32(FCore->SelCaret() - pos.Start));
                }
                store.SetRowFlags(pos.Row, flags);
            }
        } else {
            SpellingRecheck();
        }
        const char16_t u = c.unicode();
        if (u == u'\r') {
            if (WantReturns) {
                TypeChar(key);
                key.clear();
            }
        } else if (u == u'\n') {
            // Ctrl+Enter is the way to break a line when WantReturns is off. It is typed as "\r",
            // the character that ends a line in the store.
            if (!WantReturns)
                TypeChar(QStringLiteral("\r"));
        } else if (u == u'\t') {
            const quint32 options = FSettings->Options;
            // A tab character goes into the text with smoUseTAB, unless smoTabToColumn is also on
            // and word wrap is off. In the other cases FillToTab works out a target column.
            if ((options & smoUseTAB) && (!(options & smoTabToColumn) || (options & smoWordWrap)))
                TypeChar(key);
            else
                FillToTab();
        } else if (u >= 32 && u != 127) {
            // Control characters below 32 and the delete character 127 never come this far; tab
            // and the line ends had their own branches.
            TypeChar(key);
        }
    }
    if (FHandled)
        key.clear();
    // The flag holds for one key press; left set, it would swallow the next character.
    FHandled = false;
    ScrollCaretIntoView(FCore->SelCaret());
    // A quiet Enter left the scroll range behind.
    UpdateScrollBars();
    Changed();
    Repaint();
}

// Puts the character in place of the selection, or at the caret, and after Enter adds the
// indentation of the line that was broken. Both belong to one undo group.
void TCustomSyntaxEditor::TypeChar(const QString &c)
{
    if (ReadOnly || c.isEmpty())
        return;
    TUndoGroupScope group(*FCore, ugTyping);
    TTextStore &store = FCore->Store();
    const auto [start, end] = FCore->SelRange();
    FCore->ChangeFlags |= cfTyping;
    const quint32 options = FSettings->Options;
    const bool cr = c == u"\r";
    const bool autoIndent = (options & smoAutoIndent) != 0;
    // -1 means no indentation, 0 means to look for it in the rows above, and a positive value is
    // the display column to fill to.
    int indent = -1;
    if (cr && autoIndent) {
        const qint64 caret = FCore->SelCaret();
        const TRowPos pos = LocateOffset(caret);
        if (pos.Row < 0 || pos.Index != pos.Row) {
            indent = 0; // the empty line after a final line end
        } else {
            const QStringView text = store.RowText(pos.Row);
            const int limit = int(caret - pos.Start);
            int n = 0;
            // The count stops at the caret, so blanks after it do not add to the indentation. With
            // four spaces before "ab" and the caret at the end n is 4; with the caret after the
            // second space it is 2.
            while (n < limit && n < text.size() && IsBlank(text[n]))
                ++n;
            const bool lineEnd = n >= text.size() || text[n] == u'\r';
            // With no blank before the caret and something after it other than a line end the
            // result is -1, and the new line starts at column 0. An empty line gives 0 and so
            // starts the search upwards.
            indent = n == 0 && !lineEnd ? -1 : CharToColumn(pos.Row, n);
        }
    }
    // Overwriting is done by selecting the character at the caret, which the insertion then
    // replaces. A line end is spared, or typing at the end of a line would join it to the next
    // one.
    if (!FInsertMode && start == end && !cr) {
        const qint64 caret = FCore->SelCaret();
        const QChar at = CharAt(caret);
        if (caret < store.CharCount() && at != u'\r') {
            // Both halves of a surrogate pair are selected, or a lone half would be left in the
            // text.
            const bool pair = at.isHighSurrogate() && CharAt(caret + 1).isLowSurrogate();
            FCore->SetSelection(caret, caret + (pair ? 2 : 1), true);
        }
    }
    // An Enter that may be followed by indentation is sent as quiet. KeyPress brings the scroll
    // bars up to date afterwards.
    const bool quiet = cr && !(options & smoWordWrap) && autoIndent && indent >= 0;
    // The message carries a pointer to the string's own characters, so the string has to live
    // until the call returns.
    PerformMessage(SEM_INSERTTEXT, quiet ? semQuiet : 0, qintptr(c.utf16()));
    if (!cr || !autoIndent || indent < 0)
        return;
    if (indent == 0) {
        // An empty row gives no indentation: the nearest row above with text does.
        const TRowPos now = LocateOffset(FCore->SelCaret());
        // The caret is on the new line by now, so the search begins at the row above it. If "
        // foo" is followed by an empty row and Enter is pressed there, the empty row is passed
        // over and "    foo" gives column 4.
        int row = (now.Row < 0 ? 0 : now.Index) - 1;
        while (row > 0) {
            const QStringView text = store.RowText(row);
            if (std::any_of(text.begin(), text.end(), [](QChar ch) { return !IsBlank(ch) && ch != u'\r'; }))
                break;
            --row;
        }
        // The row is -1 when there is none above. Row 0 ends the search whether or not it has
        // text, so it is used as it is.
        if (row >= 0 && row < store.RowCount()) {
            const QStringView text = store.RowText(row);
            int n = 0;
            while (n < text.size() && IsBlank(text[n]))
                ++n;
            indent = CharToColumn(row, n);
        }
    }
    // The indent is still 0 when the row found begins with text; nothing is filled then.
    if (indent > 0)
        SmartFill(0, indent);
}

// Fills from the caret's column to the next tab stop or, with smoTabToColumn, to where the next
// word starts in the nearest row above that reaches past the caret.
void TCustomSyntaxEditor::FillToTab()
{
    if (ReadOnly)
        return;
    TUndoGroupScope group(*FCore, ugTyping);
    TTextStore &store = FCore->Store();
    const qint64 caret = FCore->SelCaret();
    const TRowPos pos = LocateOffset(caret);
    const bool onEmptyLast = pos.Row < 0 || pos.Index != pos.Row;
    // In virtual space the caret's offset gives no more than the end of the text, so the column
    // stored in the core is used there.
    const int q = onEmptyLast ? 0 : (FCore->BeyondEnd() ? FCore->CaretColumn() : DisplayColumnAt(caret));
    int target = TDisplayMetrics::NextTabStop(q, *FSettings);
    const bool hasPrevious = onEmptyLast ? store.RowCount() > 0 : pos.Row > 0;
    if (hasPrevious && (FSettings->Options & smoTabToColumn)) {
        // Rows ending at or before the caret's column have nothing to line up with and are passed
        // over. After a final line end the search starts at the last row itself.
        for (int row = onEmptyLast ? store.RowCount() - 1 : pos.Row - 1; row >= 0; --row) {
            const QStringView text = store.RowText(row);
            const int length = int(text.size()) - (store.RowEndsInCR(row) ? 1 : 0);
            const int endColumn = CharToColumn(row, length);
            if (endColumn <= q)
                continue;
            const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, row);
            int i = std::clamp(TDisplayMetrics::ColumnToChar(q, &ref, *FSettings), 0, length);
            // The rest of the word at the column is skipped, then the blanks behind it. Under "int
            // value" with q at 1 this goes to index 3 and then 5, so the target is column 5. From
            // column 6 no word follows, and the row's end, 10, is taken.
            while (i < length && !IsBlank(text[i]))
                ++i;
            while (i < length && IsBlank(text[i]))
                ++i;
            target = i >= length ? endColumn : CharToColumn(row, i);
            break;
        }
        // The target has to lie past the caret, or Tab would fill no width.
        if (target <= q)
            target = TDisplayMetrics::NextTabStop(q, *FSettings);
    }
    SmartFill(q, target);
}

// ---- Qt's key events -------------------------------------------------------------------

bool TCustomSyntaxEditor::WindowActionCarries(const QKeyEvent &event) const
{
    // Other flags, such as the one Qt sets for keypad keys, are masked out, since they would keep
    // the combination from equalling a shortcut.
    const Qt::KeyboardModifiers mods =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QList<QKeyCombination> keys{QKeyCombination(mods, Qt::Key(event.key()))};
    // Qt reports Shift+Tab as Backtab, while a shortcut may be written with either, so both forms
    // are compared.
    if (event.key() == Qt::Key_Backtab)
        keys.append(QKeyCombination(mods | Qt::ShiftModifier, Qt::Key_Tab));
    const auto startsWithKey = [&](const QList<QKeySequence> &sequences) {
        return std::any_of(sequences.begin(), sequences.end(), [&](const QKeySequence &sequence) {
            // The first stroke alone is compared: a shortcut of two strokes claims its first one.
            return !sequence.isEmpty() && keys.contains(sequence[0]);
        });
    };
    const auto isMnemonic = [&](const QString &text) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        return !mnemonic.isEmpty() && keys.contains(mnemonic[0]);
    };
    QWidget *top = window();

    // Every key asks this: an action met twice is asked twice rather than the
    // lists being merged into a set first.
    const auto actionCarries = [&](const QList<QAction *> &list) {
        for (const QAction *action : list) {
            // A disabled or hidden action does not claim its key, which then stays with the
            // control.
            if (!action->isEnabled() || !action->isVisible() || !startsWithKey(action->shortcuts()))
                continue;
            // An application-wide shortcut works wherever its action is shown; the others must
            // have a widget that reaches this control.
            if (action->shortcutContext() == Qt::ApplicationShortcut || ActionReachable(action, this, 0))
                return true;
        }
        return false;
    };
    // The first list holds actions owned somewhere below the window. The other two add actions
    // attached to the window or to this control but owned elsewhere.
    if (actionCarries(top->findChildren<QAction *>()) || actionCarries(top->actions())
        || actionCarries(actions())) // the control's own
        return true;
    // Shortcut objects are the window's too.
    for (const QShortcut *shortcut : top->findChildren<QShortcut *>()) {
        // The context of a shortcut object is measured from its parent, so one without a parent
        // widget is passed over.
        const auto *owner = qobject_cast<const QWidget *>(shortcut->parent());
        if (!shortcut->isEnabled() || !owner || !startsWithKey(shortcut->keys()))
            continue;
        switch (shortcut->context()) {
        case Qt::WidgetShortcut:
            if (owner == this)
                return true;
            break;
        case Qt::WidgetWithChildrenShortcut:
            if (owner == this || owner->isAncestorOf(this))
                return true;
            break;
        default:
            // For the window and application contexts the owner just has to be visible; its place
            // relative to this control does not matter.
            if (owner->isVisible())
                return true;
            break;
        }
    }
    // A mnemonic is an Alt key: the menu bar's open its menus, and buttons and
    // labels with one take it.
    if (!(mods & Qt::AltModifier))
        return false;
    for (const QMenuBar *bar : top->findChildren<QMenuBar *>()) {
        if (!bar->isVisible())
            continue;
        for (const QAction *action : bar->actions())
            if (action->isVisible() && action->isEnabled() && isMnemonic(action->text()))
                return true;
    }
    for (const QAbstractButton *button : top->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->isEnabled() && isMnemonic(button->text()))
            return true;
    // A label's mnemonic acts on its buddy, so a label without one claims no key.
    for (const QLabel *label : top->findChildren<QLabel *>())
        if (label->buddy() && label->isVisible() && isMnemonic(label->text()))
            return true;
    return false;
}

bool TCustomSyntaxEditor::event(QEvent *event)
{
    // Qt sends this event before it tries the shortcuts. Accepting it makes the key arrive as an
    // ordinary key press; ignoring it lets the shortcut run.
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's shortcuts and mnemonics come first; every other key, both
        // strokes of the key map's sequences included, is the control's.
        auto *key = static_cast<QKeyEvent *>(event);
        if (WindowActionCarries(*key))
            key->ignore();
        else
            key->accept();
        // The event counts as handled in both cases; the answer is in its accepted flag.
        return true;
    }
    return QAbstractScrollArea::event(event);
}

// QWidget asks this before it passes a Tab to keyPressEvent, and false lets the key through to be
// typed.
bool TCustomSyntaxEditor::focusNextPrevChild(bool next)
{
    // With WantTab the Tab key is typed, not a focus move.
    if (WantTab)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// Takes one key through both stages: KeyDown for templates, auto-replace and commands, then
// KeyPress for each character the key types. FHandled carries the result of the first to the
// second.
void TCustomSyntaxEditor::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    // The scheme's key map is shared by every control of that scheme: the one
    // taking the key acts on it, whether or not focus reached it first.
    BindSchemeCallbacks();
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !WantTab) {
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    const TVirtualKey vk = VirtualKeyFromQt(event->key(), event->modifiers());
    quint16 key = vk.Key;
    // A modifier pressed alone is reported to the handler but kept from the hot-word lists and the
    // key map.
    if (IsModifierKey(event->key())) {
        if (OnKeyDown)
            OnKeyDown(*this, key, vk.Shift);
        return;
    }
    KeyDown(key, vk.Shift);
    // A key the key-down handler took (set to 0) types nothing either: Ctrl+Alt
    // counts as AltGr here, so its letter would otherwise follow.
    if (key == 0 && vk.Key != 0 && !FHandled)
        return;
    const QStringList typed = Characters(TypedText(*event));
    // A key without text, such as an arrow, never gets to KeyPress, which would otherwise reset
    // the flag.
    if (typed.isEmpty()) {
        FHandled = false;
        return;
    }
    // The loop variable is a copy because KeyPress changes its argument.
    for (QString character : typed)
        KeyPress(character);
}

void TCustomSyntaxEditor::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
    if (OnKeyUp) {
        const TVirtualKey vk = VirtualKeyFromQt(event->key(), event->modifiers());
        quint16 key = vk.Key;
        OnKeyUp(*this, key, vk.Shift);
    }
}

// Takes committed text and types it one character at a time through KeyPress, so overwrite mode
// and spelling work as for the keyboard. An event that brings just unfinished text changes
// nothing.
void TCustomSyntaxEditor::inputMethodEvent(QInputMethodEvent *event)
{
    event->accept();
    if (!isEnabled() || !TabStop)
        return;
    const QString commit = event->commitString();
    if (commit.isEmpty() && event->replacementLength() == 0)
        return;
    // The composed text may replace characters around the caret.
    if (event->replacementLength() > 0 && !ReadOnly && FCore->SelAnchor() == FCore->SelCaret()) {
        // The replacement start counts from the caret and may be negative. With the caret at 10,
        // start -3 and length 3, the range 7 to 10 is selected and the committed text goes over
        // it; the clamps keep the range inside the text.
        const qint64 caret = FCore->SelCaret();
        const qint64 from = std::clamp<qint64>(caret + event->replacementStart(), 0, FCore->Store().CharCount());
        const qint64 to = std::clamp<qint64>(from + event->replacementLength(), from, FCore->Store().CharCount());
        FCore->SetSelection(from, to, true);
        // With nothing to commit the event is a plain deletion, done by inserting an empty text
        // over the selection.
        if (commit.isEmpty()) {
            TUndoGroupScope group(*FCore, ugTyping);
            FCore->ChangeFlags |= cfTyping;
            PerformMessage(SEM_INSERTTEXT, 0, qintptr(u""));
            return;
        }
    }
    // A flag left from an earlier key would swallow the first character.
    FHandled = false;
    for (QString character : Characters(commit))
        KeyPress(character);
}

QVariant TCustomSyntaxEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto *self = const_cast<TCustomSyntaxEditor *>(this);
    const TTextStore &store = FCore->Store();
    const qint64 caret = FCore->SelCaret();
    const TRowPos pos = store.LocateOffset(caret);
    const bool onRow = pos.Row >= 0 && pos.Index == pos.Row;
    // The input method is shown the caret's row alone, without its line end, and the positions
    // reported count from that row's start.
    const QString rowText = onRow ? store.RowText(pos.Row).toString().remove(QChar(u'\r')) : QString();
    const auto inRow = [&](qint64 offset) {
        // An anchor in another row is reported at the nearer end of this one: for a row of 20
        // characters starting at 100, an anchor at 90 gives 0 and one at 150 gives 20.
        return int(std::clamp<qint64>(offset - (onRow ? pos.Start : caret), 0, rowText.size()));
    };
    switch (query) {
    case Qt::ImEnabled:
        // A read-only text turns the input method off rather than refusing its text later.
        return isEnabled() && !ReadOnly;
    case Qt::ImCursorRectangle: {
        QPoint point = self->OffsetToPoint(caret);
        // A caret left of or above the view is moved to its edge. The viewport's own position is
        // added afterwards because Qt expects coordinates of the widget.
        point.setX(std::max(point.x(), 0));
        point.setY(std::max(point.y(), 0));
        return QRect(point + viewport()->geometry().topLeft(), QSize(1, std::max(1, LineHeight())));
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return inRow(caret);
    case Qt::ImAnchorPosition:
        return inRow(FCore->SelAnchor());
    case Qt::ImSurroundingText:
        return rowText;
    case Qt::ImCurrentSelection:
        return FCore->GetSelText();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- mouse -----------------------------------------------------------------------------

int TCustomSyntaxEditor::RowAtY(int y) const
{
    // The result is -1 for an empty text. Otherwise a point above the view gives the top row and
    // one below the text the last row, so a caller that must know the difference tests for it.
    // With top row 10 and height 16, y 40 gives row 12.
    const int count = FCore->Store().RowCount();
    if (count == 0)
        return -1;
    const int height = std::max(1, LineHeight());
    const int down = y < 0 ? 0 : y / height;
    return int(std::clamp<qint64>(qint64(FTopRow) + down, 0, count - 1));
}

// Answers for a character really under the point, not for the nearest one. The row is set even
// when the result is false, and may be -1; the index is to be used only when it is true.
bool TCustomSyntaxEditor::CharUnderPoint(QPoint at, int &row, int &index)
{
    const TTextStore &store = FCore->Store();
    row = RowAtY(at.y());
    index = -1;
    if (row < 0 || at.x() < TextLeft() || at.y() < 0)
        return false;
    if (qint64(at.y()) / std::max(1, LineHeight()) + FTopRow >= store.RowCount())
        return false; // below the last row
    // The column found may begin to the right of the point; one step back gives the character that
    // covers it.
    int column = XToColumn(at.x(), row);
    if (column > 0 && ColumnToX(column, row) > at.x())
        --column;
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(store, row);
    index = TDisplayMetrics::ColumnToChar(column, &ref, *FSettings);
    // The line end is not a character here, so a point past the text of a row gives false.
    const int length = store.RowLength(row) - (store.RowEndsInCR(row) ? 1 : 0);
    return index >= 0 && index < length;
}

// The result is -1 for an offset outside the text and for a row without styles, which keeps "no
// style" apart from style 0.
int TCustomSyntaxEditor::StyleByteOrNone(qint64 offset)
{
    TTextStore &store = FCore->Store();
    if (offset < 0 || offset >= store.CharCount())
        return -1;
    const TRowPos pos = store.LocateOffset(offset);
    const quint8 *styles = pos.Row >= 0 ? store.RowStyles(pos.Row) : nullptr;
    if (!styles || offset - pos.Start >= store.RowLength(pos.Row))
        return -1;
    return styles[offset - pos.Start];
}

// No style reads as 0 here, the same as style 0; code that has to tell them apart uses
// StyleByteOrNone.
quint8 TCustomSyntaxEditor::GetStyleAt(qint64 offset)
{
    const int style = StyleByteOrNone(offset);
    return style < 0 ? 0 : quint8(style);
}

// Works from the position MouseMove stored last and gives 255 where there is no character or no
// style.
quint8 TCustomSyntaxEditor::GetStyleAtMouse()
{
    int row = 0, index = 0;
    if (!CharUnderPoint(FLastMousePos, row, index))
        return 255;
    const quint8 *styles = FCore->Store().RowStyles(row);
    return styles ? styles[index] : 255;
}

bool TCustomSyntaxEditor::IsHotspotStyle(int styleByte)
{
    if (styleByte < 0)
        return false;
    const TStyleRecord style = FSettings->GetStyle(FSettings->GetTokenStyle(styleByte));
    return style.Hotspot && style.Defined;
}

void TCustomSyntaxEditor::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The press of a double click comes again as the double click.
    if (event->flags() & Qt::MouseEventCreatedDoubleClick)
        return;
    MouseDown(event->button(), event->modifiers(), event->position().toPoint(), false, event->timestamp());
}

void TCustomSyntaxEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint at = event->position().toPoint();
    // MouseDown goes first, so the caret is at the click and the series is counted when the
    // double-click message is sent.
    MouseDown(event->button(), event->modifiers(), at, true, event->timestamp());
    if (event->button() == Qt::LeftButton)
        PerformMessage(WM_LBUTTONDBLCLK, 0, qintptr(MakeParam(at.x(), at.y())));
}

void TCustomSyntaxEditor::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    MouseMove(event->modifiers(), event->position().toPoint(), event->buttons());
}

void TCustomSyntaxEditor::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    MouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

// A press is sorted by where it falls: right button, gutter, the strip left of the text, then the
// text itself, where Shift and the click count decide. FSelecting is set in the branches from
// which dragging extends the selection.
void TCustomSyntaxEditor::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at,
                                    bool doubleClick, quint64 time)
{
    if (OnMouseDown)
        OnMouseDown(*this, button, shift, at.x(), at.y());
    if (!isEnabled() || !TabStop || !isVisible())
        return;
    BindSchemeCallbacks();
    setFocus(Qt::MouseFocusReason);
    if (button == Qt::RightButton) {
        SpellingPopup(at);
        return;
    }
    if (button != Qt::LeftButton || at.x() < 0 || at.x() > GetViewWidth())
        return;

    // The series of clicks: the platform's double click always counts as the second.
    const bool soon = time >= FLastClickTime && time - FLastClickTime <= quint64(FDoubleClickTime);
    // `soon` compares the times before subtracting them: they are unsigned, and a clock running
    // backwards would give a huge difference.
    switch (FClickCount) {
    case 1:
        FClickCount = soon || doubleClick ? 2 : 1;
        break;
    case 2:
        FClickCount = soon ? 3 : 1;
        break;
    case 3:
        FClickCount = 4;
        break;
    default:
        FClickCount = 1;
        break;
    }
    FLastClickTime = time;
    // MouseMove measures from here whether the mouse has gone far enough for a drag.
    FPressPos = at;

    TTextStore &store = FCore->Store();
    const quint32 options = FSettings->Options;
    const int row = RowAtY(at.y());
    const bool gutterShown = (options & smoShowGutter) != 0;
    if (gutterShown && at.x() < FSettings->GutterWidth) {
        if (row < 0)
            return;
        // Under word wrap a click on a continuation row is reported for the line's first row,
        // counted from 1. If row 1 ends a line and row 2 does not, a click on row 3 goes back to
        // row 2 and reports 3.
        int line = row;
        if ((options & smoWordWrap) && OnGutterClick)
            while (line > 0 && !store.RowEndsInCR(line - 1))
                --line;
        if (OnGutterClick)
            OnGutterClick(*this, line + 1);
        return;
    }
    if (at.x() < TextLeft()) {
        if (row >= 0) {
            const qint64 rowsDown = qint64(std::max(0, at.y())) / std::max(1, LineHeight());
            // RowAtY gives the last row for a point below it. If that row ends in a line end, the
            // click meant the empty line after it, so the caret goes to the end of the text and no
            // row is selected.
            const bool belowLast = rowsDown + FTopRow >= store.RowCount();
            const qint64 rowStart = store.RowStartOffset(row);
            if (belowLast && store.RowEndsInCR(row))
                SetSelection(store.CharCount(), store.CharCount());
            else
                SetSelection(rowStart, rowStart + store.RowLength(row));
        }
        FSelecting = true;
        return;
    }

    const qint64 g = PointToOffset(at);
    const TRowPos pos = LocateOffset(g);
    const bool onRow = pos.Row >= 0 && pos.Index == pos.Row;
    const auto placeColumn = [&] {
        if (VirtualSpaceAllowed() || FMetrics.FixedPitch) {
            const int column = (at.x() - TextLeft()) / std::max(1, CharWidth()) + FLeftColumn;
            const int text = onRow ? store.RowLength(pos.Row) - (store.RowEndsInCR(pos.Row) ? 1 : 0) : 0;
            const bool beyond = VirtualSpaceAllowed() && column > (onRow ? CharToColumn(pos.Row, text) : 0);
            FCore->SetBeyondEnd(beyond, column);
        } else {
            FCore->SetBeyondEnd(false, DisplayColumnAt(g));
        }
    };

    // A point before the selection moves its start, any other its end, so a click inside shortens
    // it. From 10 to 20, a click at 5 gives 5 to 20 and one at 15 gives 10 to 15.
    if (shift & Qt::ShiftModifier) {
        auto [start, end] = FCore->SelRange();
        if (g < start)
            start = g;
        else
            end = g;
        placeColumn();
        SetSelection(start, end);
        FSelecting = true;
        return;
    }
    switch (FClickCount) {
    // The second press just places the caret and notes the row; DoubleClickMessage selects the
    // word from there.
    case 2:
        FLastClickRow = row;
        placeColumn();
        SetSelection(g, g);
        return;
    case 3:
        // The third press takes the whole row if it fell on the row of the second one; elsewhere
        // it is an ordinary click.
        if (row >= 0 && row == FLastClickRow) {
            if (OnTripleClick) {
                OnTripleClick(*this, at, g);
            } else {
                const qint64 rowStart = store.RowStartOffset(row);
                FCore->SetBeyondEnd(false, 0);
                SetSelection(rowStart, rowStart + store.RowLength(row));
            }
        } else {
            placeColumn();
            ClickAt(at, g);
        }
        FLastClickRow = row;
        return;
    default: {
        const auto [start, end] = FCore->SelRange();
        // Pressing inside the selection may start a drag; the release places the caret.
        if (start < end && start <= g && g <= end && (options & smoOLEDragSource)) {
            // The selection is left as it is, since it is what would be dragged. MouseMove turns
            // this into a drag, or MouseUp makes the click that was put off here.
            FDragPending = true;
        } else {
            placeColumn();
            ClickAt(at, g);
        }
        FLastClickRow = row;
        return;
    }
    }
}

// Places the caret and, on a character of a hotspot style, reports the hotspot's text. Both
// MouseDown and a release that ended no drag come through here.
void TCustomSyntaxEditor::ClickAt(QPoint at, qint64 offset)
{
    int row = 0, index = 0;
    const bool onChar = CharUnderPoint(at, row, index);
    TTextStore &store = FCore->Store();
    const int style = onChar ? StyleByteOrNone(store.RowStartOffset(row) + index) : -1;
    if (onChar && FSettings->HasHotspots() && IsHotspotStyle(style)) {
        SetSelection(offset, offset);
        FSelecting = true;
        if (!OnHyperlinkClick)
            return;
        // The run of characters of the hotspot's style around the click, across rows.
        const qint64 at0 = store.RowStartOffset(row) + index;
        // The run grows both ways while the style byte stays the same. If characters 20 to 29
        // share the style, a click on 24 gives first 20 and last 30, so the text has ten
        // characters.
        qint64 first = at0;
        while (first > 0 && StyleByteOrNone(first - 1) == style)
            --first;
        qint64 last = at0;
        while (last < store.CharCount() && StyleByteOrNone(last) == style)
            ++last;
        QString text;
        text.reserve(qsizetype(last - first));
        for (qint64 p = first; p < last; ++p)
            text.append(CharAt(p));
        SetSelection(offset, offset);
        OnHyperlinkClick(*this, text, style);
        return;
    }
    FSelecting = true;
    SetSelection(offset, offset);
}

void TCustomSyntaxEditor::DoubleClickMessage(int x)
{
    if (x < TextLeft() || !(FSettings->Options & smoWordSelect))
        return;
    // The press may have landed in a selection and left a drag pending. MouseUp would then treat
    // the release as a click and undo the word selection.
    FDragPending = false;
    FDragging = false;
    FSelecting = true;
    SelectWordAtCaret();
}

void TCustomSyntaxEditor::SelectWordAtCaret()
{
    // After a third or fourth press the row selection is to stay, so no word is put in its place.
    if (!(FSettings->Options & smoWordSelect) || FClickCount == 3 || FClickCount == 4)
        return;
    TTextStore &store = FCore->Store();
    const qint64 caret = FCore->SelCaret();
    const TRowPos pos = LocateOffset(caret);
    if (pos.Row < 0 || pos.Index != pos.Row)
        return;
    const QStringView text = store.RowText(pos.Row);
    const int length = int(text.size()) - (store.RowEndsInCR(pos.Row) ? 1 : 0);
    // An index outside the row's text counts as no word character, so the loops that use this need
    // no bounds of their own.
    const auto isWord = [&](int i) {
        return i >= 0 && i < length && (CharStartsWord(text[i]) || CharIsInWord(text[i]));
    };
    const int at = int(caret - pos.Start);
    int start = 0;
    int end = 0;
    // A word starting at the caret is taken first, then the nearest one to the left, which
    // includes a word the caret stands in, and last the next one to the right. In "foo  bar" with
    // the caret at 4, that gives "foo".
    if (isWord(at) && !isWord(at - 1)) {
        start = at;
    } else {
        int i = at - 1;
        while (i >= 0 && !isWord(i))
            --i;
        if (i >= 0) {
            while (isWord(i - 1))
                --i;
        } else {
            i = at;
            while (i < length && !isWord(i))
                ++i;
        }
        // A row without a word gives 0 for both ends, which leaves an empty selection at the start
        // of the row.
        start = i < length ? i : 0;
    }
    end = start;
    while (isWord(end))
        ++end;
    // A word begins where a character may start one ("2nd" gives "nd"); a run
    // without such a character ("1999") is taken whole.
    int first = start;
    while (first < end && !CharStartsWord(text[first]))
        ++first;
    if (first < end)
        start = first;
    store.SetRowFlags(pos.Row, store.RowFlags(pos.Row) | rfRescan | rfRepaint);
    FCore->SetBeyondEnd(false, CharToColumn(pos.Row, end));
    SetSelection(pos.Start + start, pos.Start + end);
}

void TCustomSyntaxEditor::MouseMove(Qt::KeyboardModifiers shift, QPoint at, Qt::MouseButtons buttons)
{
    // Kept before the checks below because EdgeScrollTick and GetStyleAtMouse work from it between
    // moves.
    FLastMousePos = at;
    if (OnMouseMove)
        OnMouseMove(*this, shift, at.x(), at.y());
    if (!isEnabled() || !TabStop || !isVisible())
        return;
    if (FDragPending && !FDragging) {
        // A tremor of the hand is no drag yet.
        if ((at - FPressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before the drag starts, so that MouseUp does not take its end for a plain click.
        FDragPending = false;
        if (FSettings->Options & smoOLEDragSource)
            StartOLEDrag(ReadOnly);
        return;
    }
    if ((FSelecting && (buttons & Qt::LeftButton)) || FDragging) {
        FollowMouse(at);
        const bool outside = at.y() < 0 || at.y() > GetViewHeight() || at.x() < TextLeft() || at.x() > GetViewWidth();
        // A mouse held still outside the view sends no more moves; the timer keeps the selection
        // growing.
        if (FSelecting && outside && !FEdgeTimer->isActive())
            FEdgeTimer->start();
    }
    UpdateMouseCursor(at);
}

// Scrolls by one row and one column at most and tells whether a step was asked for. Selecting
// scrolls once the mouse is outside; a drag already does so in a band inside the view, two rows
// high or two characters wide. With height 400 and row height 20, a drag scrolls down from y 361.
bool TCustomSyntaxEditor::ScrollAtEdges(QPoint at)
{
    const int height = GetViewHeight();
    const int width = GetViewWidth();
    const int lineHeight = std::max(1, LineHeight());
    const int charWidth = std::max(1, CharWidth());
    int rows = 0;
    int columns = 0;
    if (at.y() < 0 || (FDragging && at.y() < 2 * lineHeight && FTopRow > 0))
        rows = -1;
    else if (at.y() > height || (FDragging && at.y() > height - 2 * lineHeight))
        rows = 1;
    // There is nothing to the left of column 0, and wrapped text does not scroll to the right.
    if ((at.x() < TextLeft() || (FDragging && at.x() < 2 * charWidth)) && FLeftColumn > 0)
        columns = -1;
    else if ((at.x() > width || (FDragging && at.x() > width - 2 * charWidth)) && !WordWrap())
        columns = 1;
    if (rows == 0 && columns == 0)
        return false;
    ScrollTo(FLeftColumn + columns, FTopRow + rows, false, true);
    return true;
}

// The view is scrolled first, because the offset under the mouse depends on the rows and columns
// shown after the step.
void TCustomSyntaxEditor::FollowMouse(QPoint at)
{
    ScrollAtEdges(at);
    const int height = GetViewHeight();
    const int lineHeight = std::max(1, LineHeight());
    const int charWidth = std::max(1, CharWidth());

    // The caret stays at the edge of the view while the mouse is beyond it: on the
    // last whole row, so that showing it scrolls no further.
    const int bottom = std::max(0, std::min(height - 1, height / lineHeight * lineHeight - 1));
    // With a view 410 high and rows of 20 the lowest y used is 399, the last pixel of the
    // twentieth row, and not 409 in the row that is cut off.
    const QPoint point(std::max(at.x(), TextLeft()), std::clamp(at.y(), 0, bottom));
    const qint64 offset = PointToOffset(point);
    if (VirtualSpaceAllowed()) {
        const TTextStore &store = FCore->Store();
        const TRowPos pos = LocateOffset(offset);
        const bool onRow = pos.Row >= 0 && pos.Index == pos.Row;
        const int column = (point.x() - TextLeft()) / charWidth + FLeftColumn;
        const int text = onRow ? store.RowLength(pos.Row) - (store.RowEndsInCR(pos.Row) ? 1 : 0) : 0;
        FCore->SetBeyondEnd(column > (onRow ? CharToColumn(pos.Row, text) : 0), column);
    }
    // During a drag the selection is the thing being moved, so it stays and just the picture is
    // renewed.
    if (FDragging) {
        Repaint();
        return;
    }
    if (!VirtualSpaceAllowed())
        FCore->SetBeyondEnd(false, DisplayColumnAt(offset));
    // The anchor stays where the press put it and the caret goes to the mouse.
    SetSelection(FCore->SelAnchor(), offset);
}

// One timer serves two cases: a drag over the control and a selection held outside the view. It
// stops itself when its case no longer applies, and MouseMove starts it again for a selection.
void TCustomSyntaxEditor::EdgeScrollTick()
{
    if (DragOverControl()) {
        if (!DragEdgeScrollTick())
            FEdgeTimer->stop();
        return;
    }
    const QPoint at = FLastMousePos;
    const bool outside = at.y() < 0 || at.y() > GetViewHeight() || at.x() < TextLeft() || at.x() > GetViewWidth();
    if (!FSelecting || !outside || !hasFocus()) {
        FEdgeTimer->stop();
        return;
    }
    FollowMouse(at);
}

void TCustomSyntaxEditor::UpdateMouseCursor(QPoint at)
{
    // A cursor the application set is left alone.
    const Qt::CursorShape current = viewport()->cursor().shape();
    const bool ours = current == Qt::ArrowCursor || current == Qt::IBeamCursor || current == Qt::SplitHCursor
                      || current == Qt::SplitVCursor || current == FHyperCursor.shape();
    FHotspotHover = false;
    Qt::CursorShape wanted = Qt::IBeamCursor;
    if (at.x() < TextLeft()) {
        wanted = Qt::ArrowCursor;
    } else {
        int row = 0, index = 0;
        const bool onChar = CharUnderPoint(at, row, index);
        const qint64 offset = onChar ? FCore->Store().RowStartOffset(row) + index : -1;
        const auto [start, end] = FCore->SelRange();
        if (onChar && FSettings->HasHotspots() && IsHotspotStyle(StyleByteOrNone(offset))) {
            FHotspotHover = true;
            if (ours)
                viewport()->setCursor(FHyperCursor);
            if (OnHyperlinkHover)
                OnHyperlinkHover(*this);
            return;
        }
        // The arrow shows that a press here could start a drag.
        if (start < end && (FSettings->Options & smoOLEDragSource) && onChar && offset >= start && offset < end)
            wanted = Qt::ArrowCursor;
    }
    if (ours && current != wanted)
        viewport()->setCursor(wanted);
}

void TCustomSyntaxEditor::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at)
{
    if (OnMouseUp)
        OnMouseUp(*this, button, shift, at.x(), at.y());
    if (button != Qt::LeftButton || !isEnabled() || !TabStop)
        return;
    if (FDragPending) {
        FDragPending = false;
        // A release left of the text is moved to its edge, so the offset comes from the row's
        // first visible character.
        const qint64 offset = PointToOffset(QPoint(std::max(at.x(), TextLeft()), at.y()));
        FCore->SetBeyondEnd(false, DisplayColumnAt(offset));
        ClickAt(at, offset);
    }
    // These come after ClickAt, which sets FSelecting; the other way round, the selection would
    // still count as being made after the button is up.
    FSelecting = false;
    FDragging = false;
    FEdgeTimer->stop();
}

void TCustomSyntaxEditor::InputFocusLost()
{
    FSelecting = false;
    FDragPending = false;
    // The timer is made in InitInput, and the focus may be lost without it.
    if (FEdgeTimer)
        FEdgeTimer->stop();
}

void TCustomSyntaxEditor::SpellingPopup(QPoint at)
{
    if (at.x() < TextLeft() || !SpellCheckerActive() || !FLiveSpelling)
        return;
    int row = 0, index = 0;
    if (!CharUnderPoint(at, row, index))
        return;
    TTextStore &store = FCore->Store();
    const TLineMarks *marks = store.RowMarks(row);
    qint32 start = 0, length = 0;
    // The popup is for marked words alone; the mark also gives the word's start and length within
    // the row.
    if (!marks || !marks->FindMark(index, 0, start, length))
        return;
    // The selection is noted because the word is selected for the popup, which lets a replacement
    // go in as ordinary typed text.
    const qint64 anchor = FCore->SelAnchor();
    const qint64 caret = FCore->SelCaret();
    const qint64 rowStart = store.RowStartOffset(row);
    SetSelection(rowStart + start, rowStart + start + length);
    const QString word = GetSelText();
    QString replacement;
    const int code = SpellPopup(word, at, replacement);
    const auto recheck = [&] { store.SetRowFlags(row, store.RowFlags(row) | rfSpellPending); };
    switch (code) {
    case 1:
        SpellDialogFromSelection();
        recheck();
        break;
    // Both codes put the replacement over the selected word; after 2 the row is also queued for
    // another spelling check, after 7 it is not.
    case 2:
    case 7:
        if (!ReadOnly) {
            FCore->ChangeFlags |= cfTyping;
            PerformMessage(SEM_INSERTTEXT, 0, qintptr(replacement.utf16()));
        }
        if (code == 2)
            recheck();
        break;
    case 3:
        if (!ReadOnly)
            ReplaceWordEverywhere(word, replacement);
        break;
    // These three leave the text alone: the row is checked again, marks are removed and the view
    // is redrawn.
    case 4:
    case 5:
    case 6:
        recheck();
        RemoveWordMarks(replacement);
        Redraw();
        break;
    default:
        break;
    }
    // With code 0 the word stays selected; otherwise the selection from before the popup is put
    // back.
    if (code != 0)
        SetSelection(anchor, caret);
}
