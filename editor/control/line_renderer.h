// The line renderer: draws an editor control's rows from their stored style
// bytes onto a canvas, for the screen or for a print run, with the selection,
// gutter, margins, marks and the optional glyphs of blanks, TABs and line ends.
#pragma once

#include "platform/win_colors.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QtGlobal>

class QPainter;
class QPaintDevice;
class TCustomSyntaxEditor;

// Where and how RenderLines draws: the screen fills it with zeros and the view,
// a print run with the page and the rows to print.
struct TRenderTarget {
    QRect Area;
    QPainter *Canvas = nullptr;
    QPaintDevice *DC = nullptr;
    quint8 PageFilter = 0;
    quint8 Printing = 0;
    quint8 Reserved = 0;
    quint8 SelectionOnly = 0;
    qint32 PageCounter = 0;
    // While printing: the y to start at; on return the y below the last printed row.
    qint32 Top = 0;
    // 1-based lines of a selection print.
    qint32 FirstLine = 0;
    qint32 LastLine = 0;
};

// What OnDrawLine is offered for each row before it is drawn.
struct TLineDrawData {
    qint32 Kind = 1;
    const char16_t *Text = nullptr;
    quint8 Screen = 1;
    QPainter *DC = nullptr;
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    qint32 RowOffset = 0;
    qint32 LeftColumn = 0;
    // Display columns of the row, its end character included.
    qint32 Columns = 0;
    // Set by the handler: the renderer draws nothing of the row's text.
    quint8 Handled = 0;
};
using pLineDrawData = TLineDrawData *;

// Draws rows from the target's start until its area is full; on the screen only
// the rows marked for repainting (all of them when a full repaint is pending).
void RenderLines(TCustomSyntaxEditor &editor, TRenderTarget &target);

// The focus-line frame around the caret's row.
void DrawFocusLines(TCustomSyntaxEditor &editor, QPainter &dc);

// The default mark underline: a red zigzag along the bottom of r, cut at viewWidth.
void DrawWavyLine(QPainter &dc, QRect r, int viewWidth);

// Copies the image so that its pixels of the transparent colour leave the
// destination unchanged.
void DrawGlyphTransparent(QPainter &dc, int x, int y, const QImage &bitmap, QColor transparent);

// The gutter glyph strip: image n of 15 x 16 pixels; an index past the strip (or
// below it) gives a null image, which draws nothing.
constexpr int GutterGlyphWidth = 15;
constexpr int GutterGlyphHeight = 16;
int GutterGlyphCount();
QImage GutterGlyph(int index);
// The wrapped-row glyph of the gutter.
QImage WrappedRowGlyph();

// Silver: the right-margin and wrap-column lines, a disabled control's background.
constexpr orv::TColor SilverColor = orv::RGBColor(192, 192, 192);
