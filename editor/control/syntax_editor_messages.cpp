// The control's message handler: where the standard edit-control messages and
// the private ones turn into calls of the edit core and the view, and where the
// repaint and the change notification are triggered.
#include "editor/control/syntax_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QIODevice>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Text parameters are NUL-terminated UTF-16 that stays the sender's. Nothing here carries a
// length, so each use reads up to the terminator, and each tests for null before calling this.
const char16_t *TextParam(qintptr value)
{
    return reinterpret_cast<const char16_t *>(value);
}

template <class T> T *PointerParam(quintptr value)
{
    return reinterpret_cast<T *>(value);
}

// Message parameters carry counts and offsets as pointer-sized integers.
int ToInt(qint64 value)
{
    // Saturates instead of cutting off the high bits: 5000000000 becomes 2147483647, where a plain
    // cast would give 705032704, a valid-looking but unrelated offset.
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

} // namespace

// Runs the handler directly and returns its answer, with no queue between. A sender may therefore
// pass pointers to its own locals, since they outlive the call.
qintptr TCustomSyntaxEditor::PerformMessage(quint32 msg, quintptr wParam, qintptr lParam)
{
    return WndProc(msg, wParam, lParam);
}

qintptr TCustomSyntaxEditor::WndProc(quint32 msg, quintptr wParam, qintptr lParam)
{
    // Both flags are worked out for every message but hold only where wParam is a flag word. Other
    // cases use wParam as a number, a format or a pointer, and there these bits mean nothing.
    const bool set = (wParam & semSet) != 0;
    const bool quiet = (wParam & semQuiet) != 0;
    switch (msg) {
    // ---- private messages
    case SEM_SELECTION: {
        auto *pair = PointerParam<TSelectionPair>(quintptr(lParam));
        if (!pair)
            return 0;
        if (set) {
            SelectionMessage(pair->Anchor, pair->Caret, quiet);
        } else {
            pair->Anchor = ToInt(FCore->SelAnchor());
            pair->Caret = ToInt(FCore->SelCaret());
        }
        return 0;
    }
    case SEM_OPTIONS:
        if (!set)
            return qintptr(FSettings->Options);
        // Only the low 32 bits of lParam count as options. The quiet flag picks between the full
        // SetOptions path and the short one in OptionsMessage.
        OptionsMessage(quint32(lParam), quiet);
        return 0;
    case SEM_INSERTTEXT:
        // The view points straight into the sender's memory, without a copy. A null lParam becomes
        // a null view, so the core is called in both cases.
        FCore->InsertTextMessage(lParam ? QStringView(TextParam(lParam)) : QStringView(), quiet);
        return 0;
    case SEM_UPDATELOCK:
        if (!set)
            return FCore->UpdateLock() ? 1 : 0;
        UpdateLockMessage(lParam != 0, quiet);
        return 0;
    case SEM_LOADSTREAM:
        if (auto *stream = PointerParam<TCustomEdStream>(quintptr(lParam)))
            LoadStream(*stream, quiet);
        return 0;
    case SEM_SAVESTREAM: {
        auto *device = PointerParam<QIODevice>(quintptr(lParam));
        if (!device)
            return 0;
        // Here wParam is the format itself, not the set and quiet flags.
        const int format = int(wParam);
        // Bit 2 wins over bit 4, so format 6 gives RichText(2). With neither bit set, the text
        // comes from SaveStream and is written as UTF-8.
        const QByteArray bytes = format & (2 | 4) ? RichText(format & 2 ? 2 : 4) : SaveStream(format).toUtf8();
        // The sender gets the device's own result: the number of bytes taken, or -1 when the write
        // fails.
        return qintptr(device->write(bytes));
    }
    case SEM_MODIFIED:
        if (!set)
            return FCore->Modified() ? 1 : 0;
        FCore->SetModified(lParam != 0);
        return 0;
    case SEM_TOPLINE:
        if (!set)
            return FTopRow;
        // Only the row changes, as the current left column is passed back in. The last argument is
        // the quiet flag turned round.
        ScrollTo(FLeftColumn, ToInt(lParam), false, !quiet);
        return 0;
    case SEM_LEFTCOLUMN:
        if (!set)
            return FLeftColumn;
        ScrollTo(ToInt(lParam), FTopRow, false, !quiet);
        return 0;
    case SEM_SEARCH:
        return DoSearch(int(wParam), lParam ? QString::fromUtf16(TextParam(lParam)) : QString());
    case SEM_REPLACEDIALOG:
        ReplaceDialog(quint8(wParam));
        return 0;
    case SEM_GETSELTEXT:
        return GetSelTextMessage(int(wParam), PointerParam<TTextBuffer>(quintptr(lParam)));
    case SEM_CANREDO:
        return FCore->CanRedo() ? 1 : 0;
    case SEM_REDO:
        FCore->Redo();
        Repaint();
        return 0;
    case SEM_INDENTBLOCK:
        IndentBlock(ToInt(qint64(wParam)), (lParam & 1) != 0);
        return 0;
    case SEM_UNINDENTBLOCK:
        UnindentBlock(ToInt(qint64(wParam)));
        return 0;
    case SEM_SETTINGSCHANGED:
        // The shift key set is rebuilt before SettingsChanged runs, so nothing called from there
        // meets the set of the old settings.
        BuildShiftKeySet();
        SettingsChanged();
        return 0;
    case SEM_SETSTYLEBYTES:
    case SEM_GETSTYLEBYTES:
        // The message number, not a flag bit, tells set from get, because wParam is a pointer here
        // and its bits say nothing. A null range means all rows.
        return StyleBytesMessage(msg == SEM_SETSTYLEBYTES, PointerParam<const TRowRange>(wParam),
                                 PointerParam<TStyleByteBuffer>(quintptr(lParam)));
    case SEM_UNDOSTACK: {
        TUndoStack *held = FCore->GetUndoStack();
        // A query only lends the pointer: the core goes on owning the log, so the sender must not
        // delete it.
        if (!set)
            return reinterpret_cast<qintptr>(held);
        auto *log = PointerParam<TUndoStack>(quintptr(lParam));
        // Offering the log already in use must stop here. Wrapping it in a second unique_ptr would
        // give it two owners and delete it twice. The 0 tells the sender that nothing was handed
        // back.
        if (log == held)
            return 0;
        // The log that was in goes back to the sender, who owns it from now on.
        std::unique_ptr<TUndoStack> previous = FCore->SetUndoStack(std::unique_ptr<TUndoStack>(log));
        Changed();
        return reinterpret_cast<qintptr>(previous.release());
    }
    case SEM_SPELLCHECKALL:
        CheckSpelling();
        Repaint();
        return 0;
    case SEM_TEXTSTORE:
        // No part of the program shares a store between controls: a store offered
        // to share is left alone.
        if (wParam == 0) {
            // The store is lent by address and still belongs to the core, so the pointer is good
            // only as long as the core keeps that store.
            if (auto *reference = PointerParam<TTextStore *>(quintptr(lParam)))
                *reference = &FCore->Store();
        }
        return 0;
    case SEM_SCANSTART:
        if (!set)
            return LastScannedRow();
        FCore->RescanStart.Row = ToInt(lParam);
        return 0;
    case SEM_VERSION: {
        // The string is static because the sender receives a bare pointer into it, which must stay
        // valid after the handler returns.
        static const QString text = QStringLiteral("<TSyntaxEditor>:") + QString::fromLatin1(SEditorVersion);
        return reinterpret_cast<qintptr>(text.utf16());
    }
    case SEM_SPELLWORDAT:
        // The number in the message counts from one and SpellWordAt gets it less one, so 1 arrives
        // as 0.
        SpellWordAt(ToInt(qint64(wParam)) - 1);
        return 0;
    case SEM_SPELLNEXTROW:
        SpellNextRow();
        return 0;

    // ---- standard messages
    case WM_SIZE:
        return SizeMessage(LowWord(quintptr(lParam)), HighWord(quintptr(lParam)));
    case WM_SETFOCUS:
        FCaretHidden = false;
        if (isVisible()) {
            BindSchemeCallbacks();
            Redraw();
        }
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        Redraw();
        return 0;
    case WM_SETREDRAW:
        SetRedraw(wParam != 0);
        return 0;
    case WM_SETTEXT: {
        // A null pointer is passed on as null and not turned into an empty string, so
        // SetTextMessage can tell the two apart. Both answer 1.
        if (!lParam) {
            SetTextMessage(nullptr);
            return 1;
        }
        const QString text = QString::fromUtf16(TextParam(lParam));
        SetTextMessage(&text);
        return 1;
    }
    case WM_GETTEXT:
        // wParam is unsigned, so a huge size is capped first; converted as it stands, it could
        // turn into a negative count.
        return GetTextBuffer(qsizetype(std::min<quintptr>(wParam, quintptr(PTRDIFF_MAX))),
                             PointerParam<char16_t>(quintptr(lParam)));
    case WM_GETTEXTLENGTH:
        return qintptr(GetTextLengthMessage());
    case WM_PAINT:
        FCore->FullRepaint = true;
        FCore->ChangeFlags |= cfDisplay;
        Invalidate();
        return 0;
    case WM_ERASEBKGND:
        if (!isVisible())
            return 0;
        // Nothing is erased here. The rows are marked for a new scan and 1 reports the background
        // as dealt with; an invisible control answers 0 and marks nothing.
        MarkAllRows(rfRescan);
        return 1;
    case WM_GETDLGCODE:
        // Arrows and characters are claimed in any case, Tab only with WantTab, so that otherwise
        // a dialog can use Tab to move the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (WantTab ? DLGC_WANTTAB : 0);
    case EM_GETSEL:
        // Either pointer may be null when the sender wants just one end of the selection. Offsets
        // too large for 32 bits are capped by ToInt.
        if (auto *anchor = PointerParam<qint32>(wParam))
            *anchor = ToInt(FCore->SelAnchor());
        if (auto *caret = PointerParam<qint32>(quintptr(lParam)))
            *caret = ToInt(FCore->SelCaret());
        return 0;
    case EM_SETSEL: {
        const qint64 anchor = qintptr(wParam);
        const qint64 caret = lParam;
        if ((anchor == 0 && caret == -1) || anchor == -1)
            SelectionMessage(-1, 0, false);
        else
            SelectionMessage(anchor, caret, false);
        return 0;
    }
    case EM_LINESCROLL:
        // Both parameters are signed distances from the current position: top row 10 with lParam
        // -3 asks for row 7. The sums are made in 64 bits and then capped, so a large distance
        // can't overflow an int.
        ScrollTo(ToInt(qint64(FLeftColumn) + qintptr(wParam)), ToInt(qint64(FTopRow) + lParam), false, true);
        return 0;
    case EM_SCROLLCARET:
        // The selection is set again to the offsets it already has, with quiet off. No offset
        // changes, and this case makes no scroll call of its own.
        SelectionMessage(FCore->SelAnchor(), FCore->SelCaret(), false);
        return 0;
    case EM_GETMODIFY:
        return FCore->Modified() ? 1 : 0;
    case EM_GETLINECOUNT:
        return FCore->LineCount();
    case EM_LINEINDEX:
        return qintptr(FCore->LineIndex(ToInt(qintptr(wParam))));
    case EM_LINELENGTH:
        // A negative offset is raised to 0 here, whereas EM_LINEFROMCHAR lets -1 through to the
        // core and raises only lower values, to -1.
        return FCore->LineLength(std::max<qint64>(0, qintptr(wParam)));
    case EM_REPLACESEL:
        FCore->ReplaceSelection(lParam ? QStringView(TextParam(lParam)) : QStringView());
        return 0;
    case EM_GETLINE: {
        auto *buffer = PointerParam<char16_t>(quintptr(lParam));
        if (!buffer)
            return 0;
        // The first unit of the buffer comes in as a number, the limit given to GetLine. It has to
        // be read before the copy below, which writes over it.
        const QString line = FCore->GetLine(ToInt(qintptr(wParam)), int(buffer[0]));
        // Just the characters are copied, with no NUL after them; the sender must go by the
        // returned length.
        std::copy_n(reinterpret_cast<const char16_t *>(line.utf16()), line.size(), buffer);
        return line.size();
    }
    case EM_CANUNDO:
        return FCore->CanUndo() ? 1 : 0;
    case EM_UNDO:
    case WM_UNDO:
        FCore->Undo();
        Repaint();
        return 0;
    case EM_LINEFROMCHAR:
        return FCore->LineFromChar(std::max<qint64>(-1, qintptr(wParam)));
    case EM_EMPTYUNDOBUFFER:
        FCore->UndoBracket(ubEmptyLog);
        return 0;
    case EM_GETFIRSTVISIBLELINE:
        return FTopRow;
    case EM_POSFROMCHAR: {
        // The offset comes in lParam and the point goes out through wParam. The return value is 0
        // whatever the position.
        const QPoint point = OffsetToPoint(lParam);
        if (auto *target = PointerParam<QPoint>(wParam))
            *target = point;
        return 0;
    }
    case EM_CHARFROMPOS: {
        const auto *point = PointerParam<const QPoint>(quintptr(lParam));
        return point ? CharFromPosMessage(*point) : -1;
    }
    case EM_CANPASTE: {
        // Format 0 asks about whatever can be pasted, and CF_TEXT asks for text. Both come down to
        // whether the clipboard has text; other formats are refused.
        if (wParam != 0 && wParam != CF_TEXT)
            return 0;
        const QMimeData *data = QApplication::clipboard()->mimeData();
        return data && data->hasText() ? 1 : 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        ScrollMessage(msg == WM_VSCROLL, wParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        // The low word is cast to a signed 16-bit value so that a position left of the control
        // stays negative: 0xFFFB is -5, not 65531.
        DoubleClickMessage(qint16(LowWord(quintptr(lParam))));
        return 0;
    case WM_DROPFILES: {
        const auto *dropped = PointerParam<const TDroppedFiles>(wParam);
        // Files are reported only if the option is on and a handler is set. A drop outside is
        // given the point (-1, -1) in place of a real position.
        if (dropped && (FSettings->Options & smoProcessDroppedFiles) && OnFilesDropped)
            OnFilesDropped(*this, dropped->Files, dropped->Inside ? dropped->Point : QPoint(-1, -1));
        return 0;
    }
    case WM_CUT:
        ClipboardCut();
        // The caret offset is read after the cut, since removing text can move it. The flags are
        // then set before Changed() so that they are in place when it runs.
        ScrollCaretIntoView(FCore->SelCaret());
        FCore->ChangeFlags |= cfText | cfUserInput;
        Changed();
        UpdateScrollBars();
        Repaint();
        return 0;
    case WM_COPY:
        ClipboardCopy();
        Changed();
        return 0;
    case WM_PASTE:
        ClipboardPaste();
        ScrollCaretIntoView(FCore->SelCaret());
        FCore->ChangeFlags |= cfText | cfUserInput;
        Changed();
        Repaint();
        return 0;
    case CM_ENABLEDCHANGED:
        FCore->ChangeFlags |= cfDisplay;
        Redraw();
        return 0;
    case CM_FONTCHANGED:
        FontChangedMessage();
        return 0;
    default:
        // Every other number, the private ones without a handler included.
        return 0;
    }
}

// The three clipboard methods go through the messages, so a call from code gets the same
// scrolling, flags and notification as a message from outside.
void TCustomSyntaxEditor::CutToClipboard() { PerformMessage(WM_CUT, 0, 0); }
void TCustomSyntaxEditor::CopyToClipboard() { PerformMessage(WM_COPY, 0, 0); }
void TCustomSyntaxEditor::PasteFromClipboard() { PerformMessage(WM_PASTE, 0, 0); }

// ---- handlers ------------------------------------------------------------------

void TCustomSyntaxEditor::MarkAllRows(quint16 flag)
{
    TTextStore &store = FCore->Store();
    for (int row = 0; row < store.RowCount(); ++row)
        store.SetRowFlags(row, store.RowFlags(row) | flag);
}

void TCustomSyntaxEditor::SelectionMessage(qint64 anchor, qint64 caret, bool quiet)
{
    // The rows entering or leaving the selection are marked by the repaint.
    FCore->SetSelection(anchor, caret, quiet);
}

void TCustomSyntaxEditor::OptionsMessage(quint32 options, bool quiet)
{
    // The normal path leaves everything to SetOptions. The quiet path stores the value itself and
    // does only the work a changed word wrap can't do without.
    if (!quiet) {
        SetOptions(options);
        return;
    }
    const quint32 old = FSettings->Options;
    FSettings->Options = options;
    // The exclusive or leaves just the bits that differ, so the block runs when word wrap is
    // switched on or off, not when it keeps its state.
    if ((old ^ options) & smoWordWrap) {
        FLeftColumn = 0;
        FCore->Store().SetLongestRow(0);
        Rewrap(0, FCore->Store().RowCount() - 1);
    }
    // The remembered options and wrap column are brought level with the settings, so a later
    // comparison with them doesn't find this quiet change.
    FLastOptions = options;
    FLastWrapColumn = FSettings->WrapColumn;
}

void TCustomSyntaxEditor::UpdateLockMessage(bool lock, bool quiet)
{
    // Releasing the lock marks all rows before the core is told, so the marks are there once
    // updates are allowed again. Taking the lock, a quiet release and destruction skip this.
    if (!lock && !quiet && !FDestroying)
        MarkAllRows(rfRescan);
    FCore->SetUpdateLock(lock, quiet);
}

qintptr TCustomSyntaxEditor::GetSelTextMessage(int format, TTextBuffer *buffer)
{
    const QString text = SaveStream(format);
    // Without a buffer the answer is the full length, not counting the NUL, so the sender must
    // allocate one unit more.
    if (!buffer || !buffer->Text)
        return text.size();
    // A short buffer takes what fits, and its NUL.
    if (buffer->Size <= 0)
        return 0;
    // One unit is kept for the NUL. Ten characters into a buffer of Size 4 copy min(10, 3) = 3,
    // put the NUL at index 3 and return 3.
    const qint64 count = std::min<qint64>(text.size(), buffer->Size - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), count, buffer->Text);
    buffer->Text[count] = 0;
    return qintptr(count);
}

// Copies style bytes, one per character, between the rows and one continuous buffer with nothing
// between rows. With rows of 5 and 4 and a Size of 7, the first moves 5 bytes, the second 2, and
// the result is 7.
qintptr TCustomSyntaxEditor::StyleBytesMessage(bool set, const TRowRange *range, TStyleByteBuffer *buffer)
{
    if (!buffer || !buffer->Bytes || buffer->Size <= 0)
        return 0;
    TTextStore &store = FCore->Store();
    const int rows = store.RowCount();
    // A negative first row starts at 0. The last row needs no cap, because the loop also stops at
    // the row count.
    const int first = range ? std::max(0, range->FirstRow) : 0;
    const int last = range ? range->LastRow : INT_MAX;
    qint64 moved = 0;
    int row = first;
    std::vector<quint8> partial;
    for (; row < rows && row <= last; ++row) {
        const qint64 room = buffer->Size - moved;
        if (room <= 0)
            break;
        const int length = store.RowLength(row);
        const int count = int(std::min<qint64>(length, room));
        quint8 *bytes = buffer->Bytes + moved;
        const quint8 *held = store.RowStyles(row);
        if (set) {
            if (count == length) {
                // SetRowStyles takes no length, so the pointer must have a full row of bytes
                // behind it. That is why a row cut short goes through a copy below.
                store.SetRowStyles(row, bytes);
            } else {
                // The buffer ends inside this row: the rest of the row keeps its bytes.
                partial.assign(size_t(length), 0);
                if (held)
                    std::copy_n(held, length, partial.begin());
                std::copy_n(bytes, count, partial.begin());
                store.SetRowStyles(row, partial.data());
            }
            store.SetRowFlags(row, store.RowFlags(row) | rfRescan);
        } else if (held) {
            std::copy_n(held, count, bytes);
        } else {
            // A row without style bytes reads as zeros, so the buffer positions of the rows after
            // it still match.
            std::memset(bytes, 0, size_t(count));
        }
        moved += count;
        if (count < length)
            break;
    }
    // True only if the loop passed the last row. A buffer that ends inside a row breaks out before
    // row is advanced, so a half-filled last row doesn't count.
    if (set && row >= rows && last >= rows - 1 && first < rows) {
        FCore->RescanStart.Row = -1;
        Invalidate();
    }
    return qintptr(moved);
}

qintptr TCustomSyntaxEditor::SizeMessage(int width, int height)
{
    // While loading or being destroyed, the control only notes the new size; no row is touched.
    if (FLoading || FDestroying) {
        FMetrics.ViewWidth = width;
        FMetrics.ViewHeight = height;
        return 0;
    }
    if (FMeasured) {
        // Whole columns only: with a width of 857, text starting at 50 and characters 8 wide, 807
        // / 8 gives 100. The result is stored before the rewrap below.
        FMetrics.VisibleColumns = std::max(0, (width - TextLeft()) / CharWidth());
        FMetrics.VisibleRows = std::max(0, height / LineHeight());
        // Rewrapping is needed only when the wrap follows the window, with no fixed column, and
        // the width really changed. ViewWidth must therefore keep the old width until after this
        // test.
        if (WordWrap() && FSettings->WrapColumn == 0 && width != FMetrics.ViewWidth)
            Rewrap(0, FCore->Store().RowCount() - 1);
    } else {
        // Without measured characters there is nothing to divide by, so fixed numbers stand in.
        FMetrics.VisibleColumns = 80;
        FMetrics.VisibleRows = 40;
    }
    MarkAllRows(rfRescan);
    FCore->ChangeFlags |= cfDisplay;
    FMetricsStale = true;
    FMetrics.ViewWidth = width;
    FMetrics.ViewHeight = height;
    return 0;
}

void TCustomSyntaxEditor::ScrollMessage(bool vertical, quintptr wParam)
{
    const int code = LowWord(wParam);
    const int position = HighWord(wParam);
    // The visibility of both bars is noted before scrolling, for the comparison at the end.
    const bool horizontalShown = horizontalScrollBar()->isVisible();
    const bool verticalShown = verticalScrollBar()->isVisible();
    if (!vertical) {
        // A page is the number of whole characters across the viewport; max keeps a character
        // width of 0 from dividing by zero.
        const int page = viewport()->width() / std::max(1, CharWidth());
        int column = FLeftColumn;
        switch (code) {
        case SB_LINEUP: column -= 1; break;
        case SB_LINEDOWN: column += 1; break;
        case SB_PAGEUP: column -= page; break;
        case SB_PAGEDOWN: column += page; break;
        case SB_THUMBTRACK: column = position; break;
        default: return;
        }
        // The column isn't limited here: a step left from column 0 passes -1 on to ScrollTo.
        ScrollTo(column, FTopRow, false, true);
    } else {
        const int page = viewport()->height() / std::max(1, LineHeight());
        int row = FTopRow;
        switch (code) {
        case SB_LINEUP: row -= 1; break;
        case SB_LINEDOWN: row += 1; break;
        case SB_PAGEUP: row -= page; break;
        case SB_PAGEDOWN: row += page; break;
        case SB_THUMBTRACK:
        // The position has only 16 bits in the message, so it is multiplied back up to a row: 1000
        // at a scale of 3 is row 3000. The product is made in 64 bits and capped.
        case SB_BOTTOM: row = ToInt(qint64(position) * VerticalScrollScale()); break;
        default: return;
        }
        ScrollTo(FLeftColumn, row, false, true);
    }
    // If a bar has appeared or gone, the viewport changes size and Qt repaints it for that, so the
    // explicit repaint is only for unchanged bars.
    if (horizontalScrollBar()->isVisible() == horizontalShown && verticalScrollBar()->isVisible() == verticalShown)
        Invalidate();
}

qintptr TCustomSyntaxEditor::CharFromPosMessage(QPoint point)
{
    if (point.x() >= viewport()->width() || point.x() < TextLeft() || point.y() >= viewport()->height())
        return -1;
    return qintptr(PointToOffset(point));
}

void TCustomSyntaxEditor::FontChangedMessage()
{
    // The steps below change the font settings and could bring this message round again; the flag
    // ends such a nested call at once.
    if (FInFontChange)
        return;
    FInFontChange = true;
    // The destructor clears the flag on every way out, an exception included. Otherwise later font
    // changes would be ignored for good.
    struct TUnderWay {
        bool &Flag;
        ~TUnderWay() { Flag = false; }
    } underWay{FInFontChange};
    const QFont current = font();
    // A control with its own font keeps the change to itself and drops the style fonts derived
    // from the old one. Otherwise the change goes into the settings.
    if (FOwnFont) {
        FOwnFont = current;
        FOwnStyleFonts.clear();
    } else {
        FSettings->FontName = current.family();
        // Qt reports -1 as the point size of a font set in pixels, and the stored size is then
        // left as it is.
        if (current.pointSize() > 0)
            FSettings->FontSize = current.pointSize();
    }
    // The new character size has to be known before the rows are wrapped again, and the wrapping
    // done before the caret is scrolled into view, as it can move the caret to another row.
    RecalcMetrics();
    MarkAllRows(rfRescan);
    FSettings->RefreshFonts();
    ApplySettingsChange(true);
    if (WordWrap())
        Rewrap(0, FCore->Store().RowCount() - 1);
    ScrollCaretIntoView(FCore->SelCaret());
    FCore->ChangeFlags |= cfDisplay;
    Changed();
}
