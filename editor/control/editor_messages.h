// The window messages an editor control answers, with their numbers, and the
// small records some of them point to. Pointers travel in lParam (and wParam)
// as pointer-sized integers; texts are NUL-terminated UTF-16.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QtGlobal>

// ---- standard window messages
constexpr quint32 WM_SIZE = 0x0005;
constexpr quint32 WM_SETFOCUS = 0x0007;
constexpr quint32 WM_KILLFOCUS = 0x0008;
constexpr quint32 WM_SETREDRAW = 0x000B;
constexpr quint32 WM_SETTEXT = 0x000C;
constexpr quint32 WM_GETTEXT = 0x000D;
constexpr quint32 WM_GETTEXTLENGTH = 0x000E;
constexpr quint32 WM_PAINT = 0x000F;
constexpr quint32 WM_ERASEBKGND = 0x0014;
constexpr quint32 WM_GETDLGCODE = 0x0087;
constexpr quint32 WM_HSCROLL = 0x0114;
constexpr quint32 WM_VSCROLL = 0x0115;
constexpr quint32 WM_LBUTTONDBLCLK = 0x0203;
constexpr quint32 WM_DROPFILES = 0x0233;
constexpr quint32 WM_CUT = 0x0300;
constexpr quint32 WM_COPY = 0x0301;
constexpr quint32 WM_PASTE = 0x0302;
constexpr quint32 WM_UNDO = 0x0304;
constexpr quint32 WM_USER = 0x0400;

// ---- edit-control messages
constexpr quint32 EM_GETSEL = 0x00B0;
constexpr quint32 EM_SETSEL = 0x00B1;
constexpr quint32 EM_LINESCROLL = 0x00B6;
constexpr quint32 EM_SCROLLCARET = 0x00B7;
constexpr quint32 EM_GETMODIFY = 0x00B8;
constexpr quint32 EM_GETLINECOUNT = 0x00BA;
constexpr quint32 EM_LINEINDEX = 0x00BB;
constexpr quint32 EM_LINELENGTH = 0x00C1;
constexpr quint32 EM_REPLACESEL = 0x00C2;
constexpr quint32 EM_GETLINE = 0x00C4;
constexpr quint32 EM_CANUNDO = 0x00C6;
constexpr quint32 EM_UNDO = 0x00C7;
constexpr quint32 EM_LINEFROMCHAR = 0x00C9;
constexpr quint32 EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr quint32 EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr quint32 EM_POSFROMCHAR = 0x00D6;
constexpr quint32 EM_CHARFROMPOS = 0x00D7;
constexpr quint32 EM_CANPASTE = WM_USER + 50;

// ---- control notices of the component framework
constexpr quint32 CM_BASE = 0xB000;
constexpr quint32 CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr quint32 CM_FONTCHANGED = CM_BASE + 14;

// ---- the editor's private messages
constexpr quint32 SEM_BASE = WM_USER + 0x800;
constexpr quint32 SEM_SELECTION = SEM_BASE + 0x00;
constexpr quint32 SEM_OPTIONS = SEM_BASE + 0x01;
constexpr quint32 SEM_INSERTTEXT = SEM_BASE + 0x02;
constexpr quint32 SEM_UPDATELOCK = SEM_BASE + 0x05;
constexpr quint32 SEM_LOADSTREAM = SEM_BASE + 0x06;
constexpr quint32 SEM_SAVESTREAM = SEM_BASE + 0x07;
constexpr quint32 SEM_MODIFIED = SEM_BASE + 0x08;
constexpr quint32 SEM_TOPLINE = SEM_BASE + 0x09;
constexpr quint32 SEM_LEFTCOLUMN = SEM_BASE + 0x0A;
constexpr quint32 SEM_SEARCH = SEM_BASE + 0x0B;
constexpr quint32 SEM_REPLACEDIALOG = SEM_BASE + 0x0C;
constexpr quint32 SEM_GETSELTEXT = SEM_BASE + 0x0D;
constexpr quint32 SEM_CANREDO = SEM_BASE + 0x0E;
constexpr quint32 SEM_REDO = SEM_BASE + 0x0F;
constexpr quint32 SEM_INDENTBLOCK = SEM_BASE + 0x10;
constexpr quint32 SEM_UNINDENTBLOCK = SEM_BASE + 0x11;
constexpr quint32 SEM_SETTINGSCHANGED = SEM_BASE + 0x12;
constexpr quint32 SEM_SETSTYLEBYTES = SEM_BASE + 0x13;
constexpr quint32 SEM_GETSTYLEBYTES = SEM_BASE + 0x14;
constexpr quint32 SEM_UNDOSTACK = SEM_BASE + 0x15;
constexpr quint32 SEM_SPELLCHECKALL = SEM_BASE + 0x16;
constexpr quint32 SEM_TEXTSTORE = SEM_BASE + 0x18;
constexpr quint32 SEM_SCANSTART = SEM_BASE + 0x21;
constexpr quint32 SEM_VERSION = SEM_BASE + 0x40;
constexpr quint32 SEM_LAST = SEM_VERSION;
// The spelling checker's word parser reports to the control with these two.
constexpr quint32 SEM_SPELLWORDAT = 0x1634;
constexpr quint32 SEM_SPELLNEXTROW = 0x1635;

// wParam bits of the private messages.
constexpr quintptr semSet = 0x1;   // set; clear: get
constexpr quintptr semQuiet = 0x2; // no repaint, no scrolling, no change notification

// The pair SEM_SELECTION reads and writes, and the row range of the style-byte
// messages.
struct TSelectionPair {
    qint32 Anchor = 0;
    qint32 Caret = 0;
};
struct TRowRange {
    qint32 FirstRow = 0;
    qint32 LastRow = 0;
};

// A caller's buffer and its size (style bytes: bytes; texts: UTF-16 units,
// the closing NUL included). Nothing is read or written past Size.
struct TStyleByteBuffer {
    quint8 *Bytes = nullptr;
    qint64 Size = 0;
};
struct TTextBuffer {
    char16_t *Text = nullptr;
    qint64 Size = 0;
};

// What WM_DROPFILES carries in wParam: the dropped names and the drop point,
// Inside false when the point lies outside the client area.
struct TDroppedFiles {
    QStringList Files;
    QPoint Point;
    bool Inside = true;
};

// WM_GETDLGCODE results.
constexpr qintptr DLGC_WANTARROWS = 0x01;
constexpr qintptr DLGC_WANTTAB = 0x02;
constexpr qintptr DLGC_WANTCHARS = 0x80;

// Scroll codes in the low word of WM_HSCROLL and WM_VSCROLL; the thumb position
// is the high word.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;

// The clipboard's plain-text format.
constexpr quintptr CF_TEXT = 1;

// Packs and reads the two 16-bit halves of a message parameter.
constexpr quintptr MakeParam(int low, int high)
{
    return (quintptr(quint16(low))) | (quintptr(quint16(high)) << 16);
}
constexpr int LowWord(quintptr value) { return int(quint16(value & 0xFFFF)); }
constexpr int HighWord(quintptr value) { return int(quint16((value >> 16) & 0xFFFF)); }
