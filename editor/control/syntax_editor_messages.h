// The typed form of every message an editor control answers: one small function
// per message, each sending it through PerformMessage, so that callers need
// neither the numbers nor the casts.
#pragma once

#include "editor/control/syntax_editor.h"

#include <QString>
#include <QStringView>

// Turns ordinary calls into a message number and two integer parameters, and turns the integer
// result back into a typed value. Numbers, switches and addresses all travel in wParam and lParam,
// and larger answers come back through a struct or buffer whose address was sent. Where one SEM_
// message both reads and writes a value, semSet in wParam selects the write. Many of the addresses
// belong to locals or temporaries, so a handler must be done with them when PerformMessage
// returns.
class QIODevice;
class TUndoStack;

namespace EditorMsg {

// The integer carries neither type, constness nor ownership, so the handler must cast back to
// exactly the type that was sent.
template <class T> qintptr Ptr(T *pointer) { return reinterpret_cast<qintptr>(pointer); }
// The two bits are independent: InsertText and LoadStream pass set as false because they have no
// read form, and may still send semQuiet alone.
inline quintptr Flags(bool set, bool quiet) { return (set ? semSet : 0) | (quiet ? semQuiet : 0); }
inline qintptr Send(TCustomSyntaxEditor &e, quint32 msg, quintptr wParam = 0, qintptr lParam = 0)
{
    return e.PerformMessage(msg, wParam, lParam);
}

// ---- private messages
inline TSelectionPair GetSelection(TCustomSyntaxEditor &e)
{
    TSelectionPair pair;
    // The answer arrives through the pointer; the message's own result is dropped.
    Send(e, SEM_SELECTION, 0, Ptr(&pair));
    return pair;
}
inline void SetSelection(TCustomSyntaxEditor &e, qint32 anchor, qint32 caret, bool quiet = false)
{
    TSelectionPair pair{anchor, caret};
    Send(e, SEM_SELECTION, Flags(true, quiet), Ptr(&pair));
}
inline quint32 GetOptions(TCustomSyntaxEditor &e) { return quint32(Send(e, SEM_OPTIONS)); }
inline void SetOptions(TCustomSyntaxEditor &e, quint32 options, bool quiet = false)
{
    // A value with bit 31 set, such as 0x80000000, survives the round trip: where qintptr has 32
    // bits it turns negative, and the quint32 cast in GetOptions restores it.
    Send(e, SEM_OPTIONS, Flags(true, quiet), qintptr(options));
}
// The text ends at its first NUL, as the message reads it.
inline void InsertText(TCustomSyntaxEditor &e, const QString &text, bool quiet = false)
{
    // The pointer refers to the string's own storage, so it holds only while text lives unchanged,
    // which covers this call.
    Send(e, SEM_INSERTTEXT, Flags(false, quiet), Ptr(text.utf16()));
}
inline bool GetUpdateLock(TCustomSyntaxEditor &e) { return Send(e, SEM_UPDATELOCK) != 0; }
inline void SetUpdateLock(TCustomSyntaxEditor &e, bool lock, bool quiet = false)
{
    Send(e, SEM_UPDATELOCK, Flags(true, quiet), lock ? 1 : 0);
}
inline void LoadStream(TCustomSyntaxEditor &e, TCustomEdStream &stream, bool quiet = false)
{
    Send(e, SEM_LOADSTREAM, Flags(false, quiet), Ptr(&stream));
}
// Writes the selection in a writer format (UTF-8 for the text forms); the bytes written.
inline qint64 SaveStream(TCustomSyntaxEditor &e, int format, QIODevice &device)
{
    // The format fills wParam, which leaves no place for semSet or semQuiet.
    return Send(e, SEM_SAVESTREAM, quintptr(format), Ptr(&device));
}
inline bool GetModified(TCustomSyntaxEditor &e) { return Send(e, SEM_MODIFIED) != 0; }
inline void SetModified(TCustomSyntaxEditor &e, bool modified) { Send(e, SEM_MODIFIED, semSet, modified ? 1 : 0); }
inline int GetTopLine(TCustomSyntaxEditor &e) { return int(Send(e, SEM_TOPLINE)); }
inline void SetTopLine(TCustomSyntaxEditor &e, int row, bool quiet = false)
{
    Send(e, SEM_TOPLINE, Flags(true, quiet), row);
}
inline int GetLeftColumn(TCustomSyntaxEditor &e) { return int(Send(e, SEM_LEFTCOLUMN)); }
inline void SetLeftColumn(TCustomSyntaxEditor &e, int column, bool quiet = false)
{
    Send(e, SEM_LEFTCOLUMN, Flags(true, quiet), column);
}
inline int Search(TCustomSyntaxEditor &e, int searchFlags, const QString &text)
{
    return int(Send(e, SEM_SEARCH, quintptr(searchFlags), Ptr(text.utf16())));
}
inline void ReplaceDialog(TCustomSyntaxEditor &e, quint8 flags) { Send(e, SEM_REPLACEDIALOG, flags); }
// The length of the selection in a writer format.
inline qint64 GetSelTextLength(TCustomSyntaxEditor &e, int format)
{
    // With lParam left at 0 there is no buffer to fill, and the same message that copies the text
    // reports its length instead.
    return Send(e, SEM_GETSELTEXT, quintptr(format));
}
// Copies at most size - 1 characters and a NUL; the characters copied.
inline qint64 GetSelText(TCustomSyntaxEditor &e, int format, char16_t *buffer, qint64 size)
{
    // The size counts UTF-16 units, not bytes, and includes the place for the NUL.
    TTextBuffer target{buffer, size};
    return Send(e, SEM_GETSELTEXT, quintptr(format), Ptr(&target));
}
inline QString GetSelText(TCustomSyntaxEditor &e, int format)
{
    // One place more than the length, for the NUL. A selection of 5 characters gives a buffer of
    // 6, of which at most 5 are filled; an empty one still gets a buffer of 1.
    QString text(qsizetype(GetSelTextLength(e, format)) + 1, Qt::Uninitialized);
    // Cutting to the count copied drops the NUL and any places never written, which matters
    // because the buffer starts uninitialized. The format must match the one measured above, or
    // the size may not fit.
    text.resize(qsizetype(GetSelText(e, format, reinterpret_cast<char16_t *>(text.data()), text.size())));
    return text;
}
inline bool CanRedo(TCustomSyntaxEditor &e) { return Send(e, SEM_CANREDO) != 0; }
inline void Redo(TCustomSyntaxEditor &e) { Send(e, SEM_REDO); }
// Width 0: the indent step.
inline void IndentBlock(TCustomSyntaxEditor &e, int width = 0, bool tabs = false)
{
    // A negative width becomes 0 and so means the indent step; unclamped, -3 would reach the
    // handler as a huge unsigned number.
    Send(e, SEM_INDENTBLOCK, quintptr(qMax(0, width)), tabs ? 1 : 0);
}
inline void UnindentBlock(TCustomSyntaxEditor &e, int width = 0)
{
    Send(e, SEM_UNINDENTBLOCK, quintptr(qMax(0, width)));
}
inline void SettingsChanged(TCustomSyntaxEditor &e) { Send(e, SEM_SETTINGSCHANGED); }
// Style bytes of the rows (all rows without a range), at most size of them; the bytes moved.
inline qint64 SetStyleBytes(TCustomSyntaxEditor &e, const quint8 *bytes, qint64 size,
                            const TRowRange *range = nullptr)
{
    // The struct is shared with GetStyleBytes and holds a writable pointer, hence the cast; a
    // handler of this message must only read through it.
    TStyleByteBuffer buffer{const_cast<quint8 *>(bytes), size};
    return Send(e, SEM_SETSTYLEBYTES, reinterpret_cast<quintptr>(range), Ptr(&buffer));
}
inline qint64 GetStyleBytes(TCustomSyntaxEditor &e, quint8 *bytes, qint64 size, const TRowRange *range = nullptr)
{
    TStyleByteBuffer buffer{bytes, size};
    return Send(e, SEM_GETSTYLEBYTES, reinterpret_cast<quintptr>(range), Ptr(&buffer));
}
inline TUndoStack *GetUndoStack(TCustomSyntaxEditor &e)
{
    // Without semSet nothing changes hands: the log still belongs to the control, and the caller
    // must not delete it.
    return reinterpret_cast<TUndoStack *>(Send(e, SEM_UNDOSTACK));
}
// The control takes log; the log it held comes back to the caller, who owns it.
inline TUndoStack *SetUndoStack(TCustomSyntaxEditor &e, TUndoStack *log)
{
    // Ignoring the result would leave the former log without an owner.
    return reinterpret_cast<TUndoStack *>(Send(e, SEM_UNDOSTACK, semSet, Ptr(log)));
}
inline void SpellCheckAll(TCustomSyntaxEditor &e) { Send(e, SEM_SPELLCHECKALL); }
inline TTextStore *GetTextStore(TCustomSyntaxEditor &e)
{
    // Starts as null, so a message that stores nothing yields null rather than a stray pointer.
    TTextStore *store = nullptr;
    Send(e, SEM_TEXTSTORE, 0, Ptr(&store));
    return store;
}
inline int GetLastScannedRow(TCustomSyntaxEditor &e) { return int(Send(e, SEM_SCANSTART)); }
inline void SetScanStart(TCustomSyntaxEditor &e, int row) { Send(e, SEM_SCANSTART, semSet, row); }
inline QString Version(TCustomSyntaxEditor &e)
{
    // The characters are copied up to their NUL, so the string returned does not depend on the
    // control's memory.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(Send(e, SEM_VERSION)));
}
inline void SpellWordAt(TCustomSyntaxEditor &e, int position1)
{
    Send(e, SEM_SPELLWORDAT, quintptr(qMax(0, position1)));
}
inline void SpellNextRow(TCustomSyntaxEditor &e) { Send(e, SEM_SPELLNEXTROW); }

// ---- standard messages
inline void Size(TCustomSyntaxEditor &e, int width, int height)
{
    Send(e, WM_SIZE, 0, qintptr(MakeParam(width, height)));
}
inline void SetFocus(TCustomSyntaxEditor &e) { Send(e, WM_SETFOCUS); }
inline void KillFocus(TCustomSyntaxEditor &e) { Send(e, WM_KILLFOCUS); }
// The standard messages keep their own layout: the switch itself sits in wParam, with no semSet
// beside it.
inline void SetRedraw(TCustomSyntaxEditor &e, bool on) { Send(e, WM_SETREDRAW, on ? 1 : 0); }
// No text empties the control.
inline void SetText(TCustomSyntaxEditor &e, const QString *text)
{
    // An empty string still sends a pointer, to a lone NUL; only a null text sends 0.
    Send(e, WM_SETTEXT, 0, text ? Ptr(text->utf16()) : 0);
}
inline qint64 GetText(TCustomSyntaxEditor &e, char16_t *buffer, qint64 size)
{
    // The size includes the closing NUL, so a whole text needs GetTextLength plus 1. A negative
    // size must become 0, since as an unsigned number it would promise an enormous buffer.
    return Send(e, WM_GETTEXT, quintptr(qMax<qint64>(0, size)), Ptr(buffer));
}
inline qint64 GetTextLength(TCustomSyntaxEditor &e) { return Send(e, WM_GETTEXTLENGTH); }
inline void Paint(TCustomSyntaxEditor &e) { Send(e, WM_PAINT); }
inline bool EraseBackground(TCustomSyntaxEditor &e) { return Send(e, WM_ERASEBKGND) != 0; }
inline int GetDlgCode(TCustomSyntaxEditor &e) { return int(Send(e, WM_GETDLGCODE)); }
inline void GetSel(TCustomSyntaxEditor &e, qint32 *anchor, qint32 *caret)
{
    Send(e, EM_GETSEL, reinterpret_cast<quintptr>(anchor), Ptr(caret));
}
inline void SetSel(TCustomSyntaxEditor &e, qint64 anchor, qint64 caret)
{
    // Going through qintptr keeps the sign: -1 sets every bit of wParam, and a handler that casts
    // back to qintptr reads -1 again.
    Send(e, EM_SETSEL, quintptr(qintptr(anchor)), qintptr(caret));
}
inline void LineScroll(TCustomSyntaxEditor &e, int columns, int rows)
{
    Send(e, EM_LINESCROLL, quintptr(qintptr(columns)), rows);
}
inline void ScrollCaret(TCustomSyntaxEditor &e) { Send(e, EM_SCROLLCARET); }
inline bool GetModify(TCustomSyntaxEditor &e) { return Send(e, EM_GETMODIFY) != 0; }
inline int GetLineCount(TCustomSyntaxEditor &e) { return int(Send(e, EM_GETLINECOUNT)); }
// Row -1: the caret's row.
inline qint64 LineIndex(TCustomSyntaxEditor &e, int row) { return Send(e, EM_LINEINDEX, quintptr(qintptr(row))); }
inline int LineLength(TCustomSyntaxEditor &e, qint64 offset)
{
    // Takes a character offset, not a row number; to ask about a row, pass its LineIndex.
    return int(Send(e, EM_LINELENGTH, quintptr(qintptr(offset))));
}
inline void ReplaceSel(TCustomSyntaxEditor &e, const QString &text) { Send(e, EM_REPLACESEL, 0, Ptr(text.utf16())); }
// At most maxChars characters of the row, without its CR.
inline QString GetLine(TCustomSyntaxEditor &e, int row, int maxChars)
{
    // The capacity has to fit in one 16-bit unit, so 70000 is cut to 65535 and a negative limit
    // becomes 0.
    const int size = qBound(0, maxChars, 0xFFFF);
    // At least one place even for a limit of 0, because the capacity is written into the first
    // one.
    QString buffer(qMax(1, size), QChar(0));
    // EM_GETLINE has no parameter for the size: it reads it from the first word of the buffer,
    // which the row's text then overwrites. It must therefore be set before the message goes out.
    buffer[0] = QChar(char16_t(size));
    // With a limit of 80 and a row of 12 characters, the 80 places shrink to 12. For an empty row
    // the result 0 also removes the capacity word, which would otherwise show as a character.
    buffer.truncate(qsizetype(Send(e, EM_GETLINE, quintptr(qintptr(row)), Ptr(buffer.data()))));
    return buffer;
}
inline bool CanUndo(TCustomSyntaxEditor &e) { return Send(e, EM_CANUNDO) != 0; }
inline void Undo(TCustomSyntaxEditor &e) { Send(e, EM_UNDO); }
// Offset -1: the caret.
inline int LineFromChar(TCustomSyntaxEditor &e, qint64 offset)
{
    return int(Send(e, EM_LINEFROMCHAR, quintptr(qintptr(offset))));
}
inline void EmptyUndoBuffer(TCustomSyntaxEditor &e) { Send(e, EM_EMPTYUNDOBUFFER); }
inline int GetFirstVisibleLine(TCustomSyntaxEditor &e) { return int(Send(e, EM_GETFIRSTVISIBLELINE)); }
inline QPoint PosFromChar(TCustomSyntaxEditor &e, qint64 offset)
{
    QPoint point;
    // The point goes in wParam and the offset in lParam; CharFromPos sends its point in lParam
    // instead.
    Send(e, EM_POSFROMCHAR, reinterpret_cast<quintptr>(&point), qintptr(offset));
    return point;
}
// -1 outside the text area.
inline qint64 CharFromPos(TCustomSyntaxEditor &e, QPoint point) { return Send(e, EM_CHARFROMPOS, 0, Ptr(&point)); }
inline bool CanPaste(TCustomSyntaxEditor &e, quintptr format = 0) { return Send(e, EM_CANPASTE, format) != 0; }
inline void HScroll(TCustomSyntaxEditor &e, int code, int position = 0)
{
    Send(e, WM_HSCROLL, MakeParam(code, position));
}
inline void VScroll(TCustomSyntaxEditor &e, int code, int position = 0)
{
    Send(e, WM_VSCROLL, MakeParam(code, position));
}
inline void LButtonDblClk(TCustomSyntaxEditor &e, QPoint point)
{
    Send(e, WM_LBUTTONDBLCLK, 0, qintptr(MakeParam(point.x(), point.y())));
}
inline void DropFiles(TCustomSyntaxEditor &e, const TDroppedFiles &files)
{
    // Only the address is sent; the list stays the caller's.
    Send(e, WM_DROPFILES, reinterpret_cast<quintptr>(&files));
}
inline void Cut(TCustomSyntaxEditor &e) { Send(e, WM_CUT); }
inline void Copy(TCustomSyntaxEditor &e) { Send(e, WM_COPY); }
inline void Paste(TCustomSyntaxEditor &e) { Send(e, WM_PASTE); }
// Both parameters are 0, so the new state must already be in place when this is sent.
inline void EnabledChanged(TCustomSyntaxEditor &e) { Send(e, CM_ENABLEDCHANGED); }
inline void FontChanged(TCustomSyntaxEditor &e) { Send(e, CM_FONTCHANGED); }

} // namespace EditorMsg
