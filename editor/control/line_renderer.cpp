// The line renderer: rows drawn in style runs from their stored style bytes.
#include "editor/control/line_renderer.h"

#include "editor/control/print_rows.h"
#include "editor/control/syntax_editor.h"
#include "editor/text/char_width.h"
#include "editor/text/syntax_editor_error.h"

#include <QFontMetrics>
#include <QDateTime>
#include <QGlyphRun>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QPalette>
#include <QPen>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

// Resources of a static library are registered by hand, outside any namespace.
static void registerEditorGlyphs()
{
    Q_INIT_RESOURCE(editor_glyphs);
}

namespace {

// Either bit makes Run draw a row's text. Run then clears these and rfScanPending, which does not
// cause drawing by itself.
constexpr quint16 RowDrawFlags = rfRepaint | rfRescan;
constexpr quint16 RowClearedFlags = rfRepaint | rfRescan | rfScanPending;
// Row numbers in the gutter keep at most this many digits.
constexpr int MaxLineNumberDigits = 7;
// Glyph placements asked of one run, as the device would give them.
constexpr int MaxRunGlyphs = 2048;

struct TGlyphImages {
    std::vector<QImage> Strip;
    QImage Wrapped;
};

// Loads the images once, on first use, and keeps them for the program's life. The resources have
// to be registered before the first image path is opened.
const TGlyphImages &glyphImages()
{
    static const TGlyphImages images = [] {
        registerEditorGlyphs();
        TGlyphImages loaded;
        const QImage strip(QStringLiteral(":/editor/SEM_GUTTER.png"));
        // Steps in whole glyph widths, so a narrower piece at the strip's end is left out. An
        // image that fails to load has width 0 and gives an empty strip.
        for (int x = 0; x + GutterGlyphWidth <= strip.width(); x += GutterGlyphWidth)
            loaded.Strip.push_back(strip.copy(x, 0, GutterGlyphWidth, GutterGlyphHeight)
                                       .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        loaded.Wrapped = QImage(QStringLiteral(":/editor/SEM_WRAPPED.png"))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return loaded;
    }();
    return images;
}

// Turns each channel round, so white gives black and (200, 0, 50) gives (55, 255, 205).
QColor inverted(const QColor &c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue());
}

// A run's font with what drawing it needs; fixed-pitch fonts are spaced so
// that every character advances exactly one character width.
struct TRunFont {
    QFont Font;
    int Ascent = 0;
    QFontMetrics Metrics{QFont()};
    // For a fixed-pitch font: glyphs placed one character width apart, unshaped.
    QRawFont Raw;
};

// One drawing pass, made for a single RenderLines call. setup takes a snapshot of the options,
// colours and selection; Run then draws the screen rows, or RunPrint the pages. Each row goes
// through drawRowText, which expands it into FMetrics and splits it by selection in drawSegment,
// by style in drawRun and by glyph method in drawChars. FX moves right along the row as each piece
// is drawn.
class TRenderPass {
public:
    TRenderPass(TCustomSyntaxEditor &editor, TRenderTarget &target)
        : FEditor(editor), FTarget(target), FPainter(*target.Canvas), FStore(editor.Store()),
          FSettings(editor.Settings()), FMetrics(editor.Metrics()), FPalette(editor.palette())
    {
    }

    void Run();
    // A print run: the rows of the text or the selection, page by page.
    void RunPrint();

private:
    void setup();
    void startPage();
    void drawHeaderFooter();
    void drawLineNumber(int y, int lineNo);
    void drawGutter(int y, bool hasRow, quint16 bits, int breakGlyph, bool startsLine, int lineNo);
    void drawRowText(const TDisplayRowRef &ref, int row, int y, qint64 rowStart);
    void drawSegment(int from, int to, bool selected, int y, int row);
    void drawRun(int from, int to, quint8 styleByte, bool selected, int y, int row);
    void drawAllCharGlyphs(int from, int to, int x, int y, const TRunFont &font, const QColor &back, int row);
    void drawMarks(int row, int y, qint64 rowStart, int columns);
    void drawLines(int y);
    void fillToRightEdge(int y, const QColor &color);
    void drawChars(const TRunFont &font, const QChar *text, int count, QPoint baseline, const QRect &rect);
    void drawGlyphRun(const TRunFont &font, const QList<quint32> &glyphs, QPoint baseline);
    void drawCells(const TRunFont &font, const QChar *text, int count, QPoint baseline, const QRect &rect);

    const TRunFont &runFont(int style);
    TStyleRecord style(int index) const { return FSettings.GetStyle(index); }
    QColor color(orv::TColor c) const { return orv::ColorToQColor(c, FPalette); }
    void runColors(int styleIndex, bool selected, QColor &fore, QColor &back) const;
    QColor style0Background() const;
    void setFont(const TRunFont &font);
    void setPen(const QColor &c);

    TCustomSyntaxEditor &FEditor;
    TRenderTarget &FTarget;
    QPainter &FPainter;
    TTextStore &FStore;
    TSM_Settings &FSettings;
    TDisplayMetrics &FMetrics;
    const QPalette FPalette;

    bool FPrinting = false;
    // Print runs: the page's text box, the pages begun and the background mode.
    bool FTransparent = false;
    int FTextTop = 0;
    int FTextBottom = 0;
    // The left edge of the printed line numbers; the text starts at FTextOrigin, to the right of
    // them when they are on.
    int FNumberLeft = 0;
    int FPages = 0;
    quint32 FOptions = 0;
    // The first column drawn. It lies at x FTextOrigin, so a column c of a fixed-pitch row is at
    // FTextOrigin + (c - FLeftColumn) * CharWidth.
    int FLeftColumn = 0;
    int FTextOrigin = 0;
    // One past the last pixel that may be drawn, so FRight - FX is the width still free in the
    // row.
    int FRight = 0;
    int FLineHeight = 1;
    int FGutterWidth = 0;
    // Where the next run of the current row starts. It is reset for each row and moved on by
    // drawRun and fillToRightEdge.
    int FX = 0;
    bool FSelVisible = false;
    qint64 FSelStart = 0;
    qint64 FSelEnd = 0;
    bool FDisabled = false;
    QColor FHighlight;
    QColor FHighlightText;
    QColor FGutterBrush;
    QColor FMarginBrush;
    QPen FRightMarginPen;
    QPen FWrapPen;
    bool FWrapLine = false;
    QFont FGutterFont;
    QColor FGutterFontColor;

    // The row's breakpoint colours while one applies.
    bool FBreakStyle = false;
    QColor FBreakText;
    QColor FBreakBack;

    // Filled on first use by runFont. A filled slot is not replaced during the pass, so pointers
    // and references to it stay valid.
    std::array<std::optional<TRunFont>, TSM_Settings::StyleCount> FFonts;
    // The font the painter is known to hold, letting setFont skip repeated changes. Code that
    // changes the painter's font by another way must set this to null.
    const TRunFont *FCurrentFont = nullptr;
    QColor FCurrentPen;
    // Whether FCurrentPen is really the painter's pen. It must be cleared after the pen has been
    // set directly or by a handler.
    bool FPenSet = false;

    // Cell positions reused by glyph runs: entry i is i * CharWidth. The list only grows, which
    // relies on the character width staying the same for the whole pass.
    QList<QPointF> FPositions;
    // The characters of the current expansion, with the control characters shown as ".".
    QString FRunText;
};

void TRenderPass::setup()
{
    // Set first, because runFont and the selection test below depend on it.
    FPrinting = FTarget.Printing != 0;
    FOptions = FSettings.Options;
    // At least 1, since the row loops advance by this height and would not end with 0.
    FLineHeight = std::max(1, FMetrics.LineHeight);
    FRight = FTarget.Area.x() + FTarget.Area.width();
    if (FPrinting) {
        FLeftColumn = 0;
        FTextOrigin = FTarget.Area.x();
    } else {
        FLeftColumn = FEditor.LeftColumn();
        FTextOrigin = FEditor.TextLeft();
    }
    FGutterWidth = (FOptions & smoShowGutter) ? std::max(0, int(FSettings.GutterWidth)) : 0;

    FRightMarginPen = QPen(color(SilverColor), 1, Qt::SolidLine);
    // The wrap line needs word wrap on, its own option and a wrap column of at least 1.
    FWrapLine = (FOptions & smoWordWrap) && (FOptions & smoShowWrapColumn) && FSettings.WrapColumn >= 1;
    if (FWrapLine)
        FWrapPen = QPen(color(SilverColor), 1, Qt::DotLine);

    // Taken from the active group whatever the window's state, so the selection keeps its colours
    // in an inactive window.
    FHighlight = FPalette.color(QPalette::Active, QPalette::Highlight);
    FHighlightText = FPalette.color(QPalette::Active, QPalette::HighlightedText);

    FGutterBrush = color(FSettings.GutterDefault ? orv::clScrollBar : FSettings.GutterColor);
    if (FSettings.MarginDefault) {
        const TStyleRecord s0 = style(0);
        FMarginBrush = color(s0.DefaultBackground ? orv::clWindow : s0.Background);
    } else {
        FMarginBrush = color(FSettings.MarginColor);
    }

    const TSchemeFont &gutterFont = FSettings.GutterFont();
    // A gutter font without a name or a positive size falls back to the font of style 0.
    if (!gutterFont.Name().isEmpty() && gutterFont.Size() > 0)
        FGutterFont = CreateStyleFont(gutterFont.Name(), gutterFont.Size(), gutterFont.Style(), false,
                                      gutterFont.CharSet());
    else
        FGutterFont = runFont(0).Font;
    FGutterFontColor = color(gutterFont.Color());

    const TSyntaxEditorCore &core = FEditor.Core();
    // The caret may stand before the anchor, so the two are put in order here.
    FSelStart = std::min(core.SelAnchor(), core.SelCaret());
    FSelEnd = std::max(core.SelAnchor(), core.SelCaret());
    // An empty selection and a print run show none. Without the focus it shows only while
    // HideSelection is off, which the pick list uses.
    FSelVisible = !FPrinting && FSelStart != FSelEnd && (FEditor.hasFocus() || !FEditor.HideSelection);
    FDisabled = !FEditor.isEnabled();
}

// Walks the rows from the top one until the area is full, drawing text just for rows that are
// marked dirty. The offset and line number advance over undrawn rows as well, since later rows
// depend on them.
void TRenderPass::Run()
{
    setup();
    TSyntaxEditorCore &core = FEditor.Core();
    const int rowCount = FStore.RowCount();
    // Clamped because the top row may lie beyond the end of a text that has become shorter.
    const int topRow = rowCount > 0 ? std::clamp(FEditor.TopRow(), 0, rowCount - 1) : 0;

    // Turns the request for a full repaint into row flags, three rows past the visible ones, so
    // the loop below has just one test for dirty rows.
    if (core.FullRepaint && !FPrinting) {
        core.FullRepaint = false;
        const int last = std::min(rowCount, topRow + FMetrics.VisibleRows + 3);
        for (int r = topRow; r < last; ++r)
            FStore.SetRowFlags(r, FStore.RowFlags(r) | rfRepaint);
    }

    // The first row's line: one more than the line ends before it.
    int lineNo = topRow + 1;
    // With word wrap a row is not a line, so the carriage returns before the top row are counted.
    // With top row 5 and three of the rows before it ending in one, the first line number is 4.
    if (FOptions & smoWordWrap) {
        int ends = 0;
        FStore.Rows().ForEachRow(0, topRow, [&](int, const TRowRecord &, QStringView text) {
            if (!text.isEmpty() && text.back() == u'\r')
                ++ends;
        });
        lineNo = ends + 1;
    }

    qint64 offset = rowCount > 0 ? FStore.RowStartOffset(topRow) : 0;
    const QFont previousFont = FPainter.font();
    const int bottom = FTarget.Area.y() + FTarget.Area.height();
    int y = FPrinting ? FTarget.Top : FTarget.Area.y();
    // The row of a one-row text is drawn on each pass, dirty or not.
    const bool singleRow = rowCount == 1;

    for (int row = topRow; y < bottom; ++row) {
        FX = FTextOrigin;
        const bool hasRow = row < rowCount;
        const quint16 flags = hasRow ? FStore.RowFlags(row) : 0;
        const quint16 bits = hasRow ? FStore.RowBookmarkBits(row) : 0;

        int breakGlyph = 0;
        FBreakStyle = false;
        if (hasRow) {
            orv::TColor text = 0;
            orv::TColor back = 0;
            // Asked for each row by its start offset. When no line style applies, the glyph number
            // is reset too, so nothing the call left there is drawn.
            FBreakStyle = FEditor.GetLineStyle(offset, breakGlyph, text, back);
            if (FBreakStyle) {
                FBreakText = color(text);
                FBreakBack = color(back);
            } else {
                breakGlyph = 0;
            }
        }

        const bool dirty = (flags & RowDrawFlags) != 0;
        // The gutter is drawn for dirty rows and for the empty space below the text; a clean row
        // keeps what is there.
        if (!FPrinting && FGutterWidth > 0 && (dirty || !hasRow))
            drawGutter(y, hasRow, bits, breakGlyph, !(bits & bbContinuation), lineNo);

        if (!FPrinting && FSettings.MarginWidth > 0 && FTextOrigin > FGutterWidth)
            FPainter.fillRect(QRect(FGutterWidth, y, FTextOrigin - FGutterWidth, FLineHeight), FMarginBrush);

        if (!hasRow) {
            if (FPrinting) {
                FTarget.Top = y;
                break;
            }
            // Below the last row the text background is filled and the column lines continue, down
            // to the area's bottom.
            fillToRightEdge(y, style0Background());
            drawLines(y);
            y += FLineHeight;
            continue;
        }

        if (dirty || singleRow || FPrinting) {
            drawRowText(TDisplayRowRef::FromStore(FStore, row), row, y, offset);
            drawLines(y);
        }

        // Written back only when one of the bits was set, after the drawing. Other flag bits of
        // the row are kept.
        if (flags & RowClearedFlags)
            FStore.SetRowFlags(row, flags & ~RowClearedFlags);
        offset += FStore.RowLength(row);
        // A wrapped row without a carriage return continues the same line, so the number stays.
        if (FStore.RowEndsInCR(row))
            ++lineNo;
        y += FLineHeight;
        if (FPrinting)
            FTarget.Top = y;
    }
    FPainter.setFont(previousFont);
}

// Prints the chosen rows, splitting each into pieces when print wrap is on and starting a page
// whenever the next piece would not fit. Offsets count stored characters, so pieces do not affect
// them.
void TRenderPass::RunPrint()
{
    setup();
    const int rowCount = FStore.RowCount();
    int first = 0;
    int last = rowCount;
    if (FTarget.SelectionOnly && rowCount > 0) {
        const int firstLine = std::max(1, int(FTarget.FirstLine));
        first = std::min(firstLine - 1, rowCount - 1);
        // The selection's end counts stored rows: wrapped print rows cannot push
        // its last rows out.
        const qint64 rows = qint64(std::abs(qint64(FTarget.LastLine) - firstLine)) + 1;
        last = int(std::min<qint64>(rowCount, first + rows));
    }
    int lineNo = 1;
    FStore.Rows().ForEachRow(0, first, [&](int, const TRowRecord &, QStringView text) {
        if (!text.isEmpty() && text.back() == u'\r')
            ++lineNo;
    });
    qint64 offset = rowCount > 0 ? FStore.RowStartOffset(first) : 0;

    const bool wrap = (FOptions & smoPrintWrap) != 0;
    const bool numbers = (FOptions & smoPrintLineNos) != 0;
    const QFont previousFont = FPainter.font();
    int y = 0;
    FPages = 0;
    for (int row = first; row < last; ++row) {
        const TDisplayRowRef stored = TDisplayRowRef::FromStore(FStore, row);
        const bool startsLine = row == 0 || FStore.RowEndsInCR(row - 1);
        // The first page has to begin before the row is split: its header step sets FTextOrigin
        // and FRight, which decide how many columns fit.
        if (FPages == 0) {
            startPage();
            y = FTextTop;
        }
        std::vector<TPrintPiece> pieces;
        if (wrap)
            pieces = SplitPrintRow(stored.Text, stored.Expands(), PrintColumns(FTextOrigin, FRight, FMetrics.CharWidth),
                                   FSettings);
        else
            pieces.push_back({0, int(stored.Text.size())});
        for (size_t i = 0; i < pieces.size(); ++i) {
            // A page takes at least one row, however tall, so the run always ends.
            if (y > FTextTop && y + FLineHeight > FTextBottom) {
                startPage();
                y = FTextTop;
            }
            TDisplayRowRef piece = stored;
            piece.Text = stored.Text.mid(pieces[i].Start, pieces[i].Length);
            // Styles run parallel to the stored text, one byte a character, so they are shifted by
            // the same amount as the piece.
            if (stored.Styles)
                piece.Styles = stored.Styles + pieces[i].Start;
            // A piece with another after it counts as followed, just like a wrapped row in the
            // store.
            piece.RowFollows = stored.RowFollows || i + 1 < pieces.size();
            // Only the first piece of a line carries its number; continuation rows and later
            // pieces leave the column blank.
            if (numbers && startsLine && i == 0)
                drawLineNumber(y, lineNo);
            FX = FTextOrigin;
            drawRowText(piece, row, y, offset + pieces[i].Start);
            y += FLineHeight;
        }
        if (numbers && startsLine)
            ++lineNo;
        offset += FStore.RowLength(row);
    }
    // With no rows to print, one page with its header and footer still comes out.
    if (FPages == 0)
        startPage();
    // Tells the caller where the output ended on the last page.
    FTarget.Top = y;
    FPainter.setFont(previousFont);
}

void TRenderPass::startPage()
{
    // The first page needs no break, as the device is already on it. Later ones ask a paged device
    // for a new page, while any other device has its area erased and is drawn over.
    if (FPages > 0) {
        auto *paged = dynamic_cast<QPagedPaintDevice *>(FTarget.DC);
        if (paged && !paged->newPage())
            throw ESyntaxEditor(QStringLiteral("The printer could not start a new page."));
        if (!paged)
            FPainter.eraseRect(FTarget.Area);
    }
    ++FPages;
    drawHeaderFooter();
}

// Sets the text box for the page and draws what surrounds it. A handler, when set, replaces the
// built-in header and footer and may shrink the rectangle; the text then keeps to what it leaves.
void TRenderPass::drawHeaderFooter()
{
    const QRect area = FTarget.Area;
    const int lineHeight = FLineHeight;
    FTransparent = false;
    FNumberLeft = area.left();
    FTextTop = area.top();
    FTextBottom = area.top() + area.height();
    FRight = area.left() + area.width();
    if (FEditor.OnPrintHeaderFooter) {
        QRect rect = area;
        bool transparent = false;
        FEditor.OnPrintHeaderFooter(FEditor, &FPainter, rect, transparent);
        // The handler had the painter, so neither the remembered font nor the pen can be relied
        // on.
        FCurrentFont = nullptr;
        FPenSet = false;
        FTransparent = transparent;
        FNumberLeft = rect.left();
        FTextTop = rect.top();
        FTextBottom = rect.top() + rect.height();
        FRight = rect.left() + rect.width();
    } else if (FOptions & (smoPrintFilename | smoPrintDate | smoPrintPageNos)) {
        FPainter.save();
        FPainter.setFont(runFont(0).Font);
        // One screen pixel wide, so that the rules show at any resolution.
        const int dpi = FTarget.DC ? FTarget.DC->logicalDpiY() : 96;
        FPainter.setPen(QPen(Qt::black, std::max(1, dpi / 96)));
        const QRect box(area.left(), area.top(), area.width(), lineHeight);
        if (FOptions & smoPrintFilename)
            FPainter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, FEditor.TitleFileName());
        if (FOptions & smoPrintDate) {
            const QLocale locale;
            const QDateTime now = QDateTime::currentDateTime();
            FPainter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                              locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" - ")
                                  + locale.toString(now.time(), QLocale::ShortFormat));
        }
        if (FOptions & (smoPrintFilename | smoPrintDate)) {
            const int ruleY = area.top() + 2 * lineHeight;
            FPainter.drawLine(area.left(), ruleY, area.left() + area.width() - 1, ruleY);
            FTextTop = area.top() + 3 * lineHeight;
        }
        if (FOptions & smoPrintPageNos) {
            const int bottom = area.top() + area.height();
            const QRect numberBox(area.left(), bottom - lineHeight * 5 / 2, area.width(), lineHeight);
            FPainter.drawText(numberBox, Qt::AlignHCenter | Qt::AlignVCenter,
                              QString::asprintf("- %d -", FPages));
            const int ruleY = bottom - 3 * lineHeight;
            FPainter.drawLine(area.left(), ruleY, area.left() + area.width() - 1, ruleY);
            FTextBottom = bottom - 4 * lineHeight;
        }
        FPainter.restore();
        // restore() brought back the earlier font and pen, so the cached state no longer matches
        // the painter.
        FCurrentFont = nullptr;
        FPenSet = false;
    }
    // Ten character widths for the numbers: six digits and a colon, with the remaining three as a
    // gap before the text.
    FTextOrigin = FNumberLeft + ((FOptions & smoPrintLineNos) ? 10 * FMetrics.CharWidth : 0);
}

void TRenderPass::drawLineNumber(int y, int lineNo)
{
    const QRect cell(FNumberLeft, y, std::max(0, FTextOrigin - FNumberLeft), FLineHeight);
    if (cell.isEmpty())
        return;
    const TRunFont &font = runFont(0);
    FPainter.save();
    // Keeps a number wider than its column from running into the text.
    FPainter.setClipRect(cell);
    if (!FTransparent)
        FPainter.fillRect(cell, Qt::white);
    FPainter.setFont(font.Font);
    FPainter.setPen(Qt::black);
    FPainter.drawText(QPoint(cell.left(), y + font.Ascent), QString::asprintf("%6d:", lineNo));
    FPainter.restore();
    FCurrentFont = nullptr;
    FPenSet = false;
}

void TRenderPass::drawGutter(int y, bool hasRow, quint16 bits, int breakGlyph, bool startsLine, int lineNo)
{
    const QRect gutter(0, y, FGutterWidth, FLineHeight);
    FPainter.fillRect(gutter, FGutterBrush);
    // The white dividing line is drawn only in a gutter at least 10 pixels wide.
    if (FGutterWidth > 9) {
        FPainter.setPen(QPen(Qt::white, 1));
        FPainter.drawLine(FGutterWidth - 2, y, FGutterWidth - 2, y + FLineHeight - 1);
        FPenSet = false;
    }
    if (!hasRow)
        return;

    quint16 markBits = bits;
    // With the wrap glyph turned off, a continuation row counts as unmarked.
    if (!(FOptions & smoShowWrapGlyph))
        markBits &= quint16(~bbContinuation);
    bool markDrawn = false;
    if (markBits) {
        int bit = 15;
        // The highest set bit wins: with bits 0 and 3 set, glyph 3 is drawn. The bit number is
        // also the index into the strip, except for bit 12, which has its own image.
        while (bit > 0 && !(markBits & (1u << bit)))
            --bit;
        const QImage glyph = bit == 12 ? WrappedRowGlyph() : GutterGlyph(bit);
        if (!glyph.isNull()) {
            const int gy = FLineHeight > glyph.height() ? (FLineHeight - glyph.height()) / 2 : 0;
            // The colour of the glyph's bottom left pixel is taken as its background and left out.
            DrawGlyphTransparent(FPainter, 1, y + gy, glyph, glyph.pixelColor(0, glyph.height() - 1));
            markDrawn = true;
        }
    }
    if (breakGlyph > 0) {
        // Glyph numbers from the line style count from 1, since 0 means none. After a bookmark the
        // glyph moves from x 1 to 5, so that part of both can be seen.
        const QImage glyph = GutterGlyph(breakGlyph - 1);
        if (!glyph.isNull()) {
            const int gy = FLineHeight > glyph.height() ? (FLineHeight - glyph.height()) / 2 : 0;
            DrawGlyphTransparent(FPainter, markDrawn ? 5 : 1, y + gy, glyph,
                                 glyph.pixelColor(0, glyph.height() - 1));
        }
    }

    // A number gives way to a bookmark and appears only on the row where its line starts.
    if ((FOptions & smoLineNumbers) && markBits == 0 && startsLine) {
        const QString number = QString::number(lineNo).left(MaxLineNumberDigits);
        FPainter.setFont(FGutterFont);
        FCurrentFont = nullptr;
        FPainter.setPen(FGutterFontColor);
        FPenSet = false;
        const int top = FLineHeight > 8 ? (FLineHeight - 8) / 2 : 0;
        const QFontMetrics metrics(FGutterFont);
        // The number's cell is 8 pixels high at most; its text is centred in the row.
        const int baseline = y + top + 4 + (metrics.ascent() - metrics.descent()) / 2;
        FPainter.drawText(QPoint(2, baseline), number);
    }
}

// Draws one display row: its text in up to three segments around the selection, the rest of the
// row's background, the end glyph and the marks. For a printed piece, rowStart is the offset of
// the piece and not of the stored row.
void TRenderPass::drawRowText(const TDisplayRowRef &ref, int row, int y, qint64 rowStart)
{
    // Fills the buffers in FMetrics with this row's text, styles, column map and selection
    // columns. The drawing methods below read them, so they are valid only until the next row is
    // expanded.
    FMetrics.ExpandDisplayRow(&ref, FSelStart, FSelEnd, rowStart, FSettings);
    const int length = FMetrics.DisplayLength;
    // The longest row is found as rows get drawn, and printing must not affect it.
    if (!FPrinting && length > FStore.LongestRow())
        FStore.SetLongestRow(length);

    const char16_t last = length > 0 ? FMetrics.DisplayText[length - 1] : u'\0';
    // n counts one column for the row's end. "ab" followed by a carriage return has length 3 and n
    // 3, plain "ab" has length 2 and also n 3; both draw columns 0 and 1. A final space is
    // likewise left to the background fill.
    const int n = length + ((length > 0 && (last == u'\r' || last == u' ')) ? 0 : 1);
    const int drawEnd = n - 1; // columns LeftColumn .. n - 2 are drawn

    // The run text: control characters other than TAB and the row's end show as ".".
    FRunText.resize(length);
    char16_t *out = reinterpret_cast<char16_t *>(FRunText.data());
    for (int i = 0; i < length; ++i) {
        const char16_t c = FMetrics.DisplayText[i];
        // A character with code 1 is drawn as a dot, for example. Lengths do not change, so
        // columns still match the expanded text.
        out[i] = (c < 32 && c != u'\t' && c != u'\r') ? u'.' : c;
    }

    if (FEditor.OnDrawLine) {
        TLineDrawData data;
        data.Text = FMetrics.DisplayText;
        data.Screen = FPrinting ? 0 : 1;
        data.DC = &FPainter;
        data.Left = FTextOrigin;
        data.Top = y;
        data.Right = FRight;
        data.Bottom = y + FLineHeight;
        data.RowOffset = qint32(rowStart);
        data.LeftColumn = FLeftColumn;
        data.Columns = n;
        FEditor.OnDrawLine(FEditor, &data);
        // A handler that reports the row as handled replaces everything below, including the
        // background, the end glyph and the marks.
        if (data.Handled)
            return;
    }

    bool endSelected = false;
    int selFrom = 0;
    int selTo = 0;
    if (FSelVisible) {
        const int s = FMetrics.SelStartColumn;
        const int e = FMetrics.SelEndColumn;
        // The selection touches the row when it starts before column 1 and ends after 0, or starts
        // inside the row. For "ab" with n 3 and selection columns 1 to 3, "b" is drawn selected
        // and the space after it takes the selection colour as well.
        if ((s < 1 && e > 0) || (s >= 0 && s < n)) {
            selFrom = std::max(s, 0);
            selTo = std::min(e, n);
            endSelected = selTo >= n;
        } else {
            selFrom = selTo = 0;
        }
    }

    if (selFrom < selTo) {
        // Before, inside and after the selection. The limits may cross when the view is scrolled;
        // drawSegment skips such empty ranges.
        drawSegment(FLeftColumn, std::min(selFrom, drawEnd), false, y, row);
        drawSegment(std::max(FLeftColumn, selFrom), std::min(selTo, drawEnd), true, y, row);
        drawSegment(std::max(FLeftColumn, selTo), drawEnd, false, y, row);
    } else {
        drawSegment(FLeftColumn, drawEnd, false, y, row);
    }
    // Kept before the fill below moves FX to the right edge, because the end glyph belongs right
    // after the text.
    const int textEnd = FX;

    QColor fore;
    QColor back;
    runColors(0, endSelected, fore, back);
    fillToRightEdge(y, back);

    // The row's end glyph.
    if ((FOptions & smoShowAllChars) && ((!FPrinting && textEnd < FRight) || FLeftColumn == 0)) {
        const QImage *glyph = nullptr;
        // Glyph 0 marks a real line end, glyph 1 a row broken by word wrap.
        if (last == u'\r')
            glyph = FSettings.Glyph(0);
        else if (FOptions & smoWordWrap)
            glyph = FSettings.Glyph(1);
        if (glyph) {
            // Combined by XOR with what is already there, so the background must have been filled
            // first. The normal mode has to come back afterwards, or later drawing would be XORed
            // too.
            FPainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            FPainter.drawImage(textEnd, y, *glyph);
            FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }

    if (!FPrinting)
        drawMarks(row, y, rowStart, drawEnd);
}

// Splits a range of columns into runs with equal style bytes and stops once the right edge is
// reached. A row without styles is drawn as a single run of style 0.
void TRenderPass::drawSegment(int from, int to, bool selected, int y, int row)
{
    if (from >= to)
        return;
    const quint8 *styles = FMetrics.DisplayStyles;
    if (!styles) {
        drawRun(from, to, 0, selected, y, row);
        return;
    }
    int start = from;
    while (start < to && FX < FRight) {
        int end = start + 1;
        while (end < to && styles[end] == styles[start])
            ++end;
        drawRun(start, end, styles[start], selected, y, row);
        start = end;
    }
}

// Draws one run of a single style: background first, then the characters, then the marks for
// spaces and tabs, and moves FX past it.
void TRenderPass::drawRun(int from, int to, quint8 styleByte, bool selected, int y, int row)
{
    if (FX >= FRight)
        return;
    const bool highlight = (FOptions & smoSyntaxHighlight) != 0;
    // With highlighting off, style 0 is used whatever the stored byte says.
    const int styleIndex = highlight ? FSettings.GetTokenStyle(styleByte) : 0;
    QColor fore;
    QColor back;
    runColors(styleIndex, selected, fore, back);
    const TRunFont &font = runFont(styleIndex);

    int count = to - from;
    if (count <= 0) {
        fillToRightEdge(y, back);
        FX = FRight;
        return;
    }
    const QStringView text(FRunText.constData() + from, count);
    // A fixed-pitch run is measured by its column count and a proportional one by its font, in
    // line with how drawChars places the characters.
    int width = FMetrics.FixedPitch ? FMetrics.MeasureFixedRun(count) : font.Metrics.horizontalAdvance(text.toString());
    if (qint64(FX) + width > FRight) {
        // Only about one and a half times what fits goes to the device.
        const int fits = std::max(1, (FRight - FX) / std::max(1, FMetrics.CharWidth) + 1);
        count = std::min(count, std::max(1, fits * 3 / 2));
        width = FRight - FX;
    }
    const QRect rect(FX, y, width, FLineHeight);
    if (!FTransparent)
        FPainter.fillRect(rect, back);
    setFont(font);
    setPen(fore);
    // On paper each run is clipped to its own rectangle, which keeps overhanging glyphs out of the
    // neighbouring runs.
    if (FPrinting)
        FPainter.setClipRect(rect);
    drawChars(font, FRunText.constData() + from, count, QPoint(FX, y + font.Ascent), rect);
    if (FPrinting)
        FPainter.setClipping(false);
    if ((FOptions & smoShowAllChars) && !FPrinting)
        drawAllCharGlyphs(from, from + std::min(count, MaxRunGlyphs), FX, y, font, back, row);
    FX = rect.x() + rect.width();
}

// Adds the visible signs for spaces and tabs over a run already drawn. It looks at the stored
// characters through the column map, because in the expanded text a tab can no longer be told from
// spaces.
void TRenderPass::drawAllCharGlyphs(int from, int to, int x, int y, const TRunFont &font, const QColor &back,
                                    int row)
{
    const QStringView source = FStore.RowText(row);
    const qint32 *columnToChar = FMetrics.ColumnToCharMap;
    const QImage *tabGlyph = FSettings.Glyph(2);
    const QColor dotColor = inverted(back);
    int at = x;
    int col = from;
    while (col < to) {
        const int index = columnToChar[col];
        const char16_t c = index < source.size() ? source[index].unicode() : u'\0';
        if (c == u'\t') {
            // A tab covers several columns that all map to one character. Five columns of 8 pixels
            // give a width of 40, and a glyph 16 wide is centred 12 pixels in.
            int end = col + 1;
            while (end < to && columnToChar[end] == index)
                ++end;
            int width = 0;
            for (int k = col; k < end; ++k)
                width += FMetrics.FixedPitch ? FMetrics.CharWidth : font.Metrics.horizontalAdvance(u' ');
            if (tabGlyph) {
                FPainter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                FPainter.drawImage(at + (width - tabGlyph->width()) / 2, y, *tabGlyph);
                FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            at += width;
            col = end;
            continue;
        }
        // Has to match the advance used for the text itself, or the signs would drift away from
        // their characters.
        const int advance = FMetrics.FixedPitch ? FMetrics.CharWidth
                                                : font.Metrics.horizontalAdvance(FRunText.at(col));
        if (c == u' ') {
            setPen(dotColor);
            // Raised by a quarter of the line height, so the dot is not taken for a full stop on
            // the baseline.
            FPainter.drawText(QPoint(at, y + font.Ascent - FLineHeight / 4), QStringLiteral("."));
        }
        at += advance;
        ++col;
    }
}

// Underlines the row's stored line marks, then the editor's tracks that overlap it. Both are given
// in characters and converted to columns, then to x positions.
void TRenderPass::drawMarks(int row, int y, qint64 rowStart, int columns)
{
    const TDisplayRowRef ref = TDisplayRowRef::FromStore(FStore, row);
    const int viewWidth = FRight;
    auto underline = [&](int startColumn, int endColumn) -> std::optional<QRect> {
        // A mark scrolled off to the left gives no rectangle; one that is cut by the left edge
        // starts at the text origin, and the right end stops at the view's edge.
        if (endColumn <= FLeftColumn)
            return std::nullopt;
        const int left = startColumn >= FLeftColumn ? FEditor.ColumnToX(startColumn, row) : FTextOrigin;
        const int right = std::min(FEditor.ColumnToX(endColumn, row), viewWidth);
        return QRect(QPoint(left, y), QPoint(right, y + FLineHeight - 1));
    };

    if (const TLineMarks *marks = FStore.RowMarks(row)) {
        const std::vector<TLineMark> list = marks->Marks();
        for (const TLineMark &mark : list) {
            const int endColumn = TDisplayMetrics::CharToColumn(mark.End(), &ref, FSettings);
            const int startColumn = TDisplayMetrics::CharToColumn(mark.Start, &ref, FSettings);
            if (const auto r = underline(startColumn, endColumn))
                DrawWavyLine(FPainter, *r, viewWidth);
        }
    }

    const qint64 rowEnd = rowStart + FStore.RowLength(row);
    for (const TTrackSpan &track : FEditor.TracksInRange(rowStart, rowEnd)) {
        // Ranges that merely touch the row's start or end do not overlap it.
        if (track.End <= rowStart || track.Start >= rowEnd)
            continue;
        const int startColumn =
            TDisplayMetrics::CharToColumn(int(std::max(track.Start, rowStart) - rowStart), &ref, FSettings);
        // For a row from 100 to 120, a track from 110 to 130 starts at the column of character 10
        // and, as it goes on into the next row, runs to the last drawn column.
        const int endColumn = track.End > rowEnd
                                  ? columns
                                  : TDisplayMetrics::CharToColumn(int(track.End - rowStart), &ref, FSettings);
        auto r = underline(startColumn, endColumn);
        if (!r)
            continue;
        if (FEditor.OnDrawMark) {
            QRect rect = *r;
            FEditor.OnDrawMark(FEditor, &FPainter, &rect, track.Handle);
            FCurrentFont = nullptr;
            FPenSet = false;
        } else {
            DrawWavyLine(FPainter, *r, viewWidth);
        }
    }
    // The wavy line sets the painter's pen directly, so the next setPen must not be skipped.
    FPenSet = false;
}

void TRenderPass::drawLines(int y)
{
    if (FPrinting)
        return;
    const int visible = FMetrics.VisibleColumns;
    const int charWidth = FMetrics.CharWidth;
    auto line = [&](int column, const QPen &pen) {
        // For column 80, left column 10 and characters 8 wide, the line is 560 pixels right of the
        // text origin. A line at or left of the first column, or beyond the visible ones, is not
        // drawn.
        const int distance = column - FLeftColumn;
        if (distance <= 0 || distance >= visible)
            return;
        const int x = FTextOrigin + distance * charWidth;
        FPainter.setPen(pen);
        FPainter.drawLine(x, y, x, y + FLineHeight - 1);
    };
    if (FOptions & smoShowRMargin)
        line(FSettings.RightMargin, FRightMarginPen);
    if (FWrapLine)
        line(FSettings.WrapColumn, FWrapPen);
    FPenSet = false;
}

void TRenderPass::drawChars(const TRunFont &font, const QChar *text, int count, QPoint baseline, const QRect &rect)
{
    // Wraps the characters without copying them, so the text must outlive this string; it points
    // into FRunText, which stays unchanged while the row is drawn.
    const QString chars = QString::fromRawData(text, count);
    if (!FMetrics.FixedPitch) {
        FPainter.drawText(baseline, chars);
        return;
    }
    // Every character one width on: no shaping, and the advances the caret measures.
    char16_t high = 0;
    for (int i = 0; i < count; ++i)
        high = std::max(high, text[i].unicode());
    // The quick way: when no character reaches the wide range and the font has a glyph for each,
    // the run goes out as one glyph run.
    if (high < FirstWideCodePoint && font.Raw.isValid()) {
        const QList<quint32> glyphs = font.Raw.glyphIndexesForString(chars);
        // Glyph index 0 stands for a character the font lacks. One of them sends the whole run to
        // drawCells, which can use a fallback font.
        if (!glyphs.contains(0u)) {
            drawGlyphRun(font, glyphs, baseline);
            return;
        }
    }
    drawCells(font, text, count, baseline, rect);
}

void TRenderPass::drawGlyphRun(const TRunFont &font, const QList<quint32> &glyphs, QPoint baseline)
{
    const int count = int(glyphs.size());
    if (FPositions.size() < count) {
        const int had = int(FPositions.size());
        FPositions.resize(count);
        for (int i = had; i < count; ++i)
            FPositions[i] = QPointF(qreal(i) * FMetrics.CharWidth, 0);
    }
    QGlyphRun run;
    run.setRawFont(font.Raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(FPositions.mid(0, count));
    // A glyph run does not take these from the font by itself, so they are passed on here.
    run.setUnderline(font.Font.underline());
    run.setStrikeOut(font.Font.strikeOut());
    FPainter.drawGlyphRun(baseline, run);
}

void TRenderPass::drawCells(const TRunFont &font, const QChar *text, int count, QPoint baseline, const QRect &rect)
{
    // Column by column: what the font has goes out in glyph runs one cell a
    // character; a wide character, a surrogate pair or a character the font lacks
    // (drawn from a fallback font at its own advance) is centred in its cells and
    // clipped to them, so that it never reaches over its neighbours.
    const int cell = FMetrics.CharWidth;
    // A plain character takes one cell and is in the font. Without a valid raw font, support
    // cannot be checked and the character counts as plain.
    const auto isPlain = [&](int i) {
        const char16_t c = text[i].unicode();
        return !QChar::isSurrogate(c) && c != TDisplayMetrics::WideFiller && CharColumns(c) == 1
               && (!font.Raw.isValid() || font.Raw.supportsCharacter(QChar(c)));
    };
    int i = 0;
    while (i < count) {
        if (isPlain(i)) {
            int end = i + 1;
            while (end < count && isPlain(end))
                ++end;
            const QString piece = QString::fromRawData(text + i, end - i);
            const QPoint at(baseline.x() + i * cell, baseline.y());
            if (font.Raw.isValid())
                drawGlyphRun(font, font.Raw.glyphIndexesForString(piece), at);
            else
                FPainter.drawText(at, piece);
            i = end;
            continue;
        }
        const char16_t c = text[i].unicode();
        int units = 1;
        int cells = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < count && text[i + 1].isLowSurrogate()) {
            // A surrogate pair is two UTF-16 units and takes two cells, so units and cells stay in
            // step with i.
            units = cells = 2;
        } else if (CharColumns(c) == 2) {
            // Its second column follows, unless the run was cut between them.
            cells = 2;
            // Normally the wide character and its filler are consumed together. At the run's end,
            // without the filler, one unit is consumed but the box still spans two cells, clipped
            // to the run below.
            units = i + 1 < count && text[i + 1].unicode() == TDisplayMetrics::WideFiller ? 2 : 1;
        } else if (c == TDisplayMetrics::WideFiller || QChar::isSurrogate(c)) {
            // The second half of something whose first half lies left of the run.
            ++i;
            continue;
        }
        const QString glyph = QString::fromRawData(text + i, QChar::isHighSurrogate(c) && units == 2 ? 2 : 1);
        const QRect box(rect.x() + i * cell, rect.y(), cells * cell, rect.height());
        // Letter spacing is part of the measured advance but not of the visible glyph, so it is
        // taken off before centring. A glyph 14 wide in two cells of 8 starts 1 pixel in.
        const int advance = font.Metrics.horizontalAdvance(glyph) - int(font.Font.letterSpacing());
        FPainter.save();
        FPainter.setClipRect(box.intersected(rect), Qt::IntersectClip);
        FPainter.drawText(QPoint(box.x() + (box.width() - advance) / 2, baseline.y()), glyph);
        FPainter.restore();
        i += units;
    }
}

void TRenderPass::fillToRightEdge(int y, const QColor &color)
{
    if (FX < FRight && !FTransparent)
        FPainter.fillRect(QRect(FX, y, FRight - FX, FLineHeight), color);
    // The row counts as full even when nothing was painted, as with a transparent background.
    FX = std::max(FX, FRight);
}

QColor TRenderPass::style0Background() const
{
    const TStyleRecord s0 = style(0);
    return color(s0.DefaultBackground ? orv::clWindow : s0.Background);
}

// Picks the colours by rank: monochrome print, then the line's own style, then the selection, then
// the token style. A style's default colours fall back to those of style 0.
void TRenderPass::runColors(int styleIndex, bool selected, QColor &fore, QColor &back) const
{
    const TStyleRecord s0 = style(0);
    const QColor fore0 = color(s0.DefaultForeground ? orv::clWindowText : s0.Foreground);
    const QColor back0 = color(s0.DefaultBackground ? orv::clWindow : s0.Background);
    if (FPrinting && FEditor.MonoPrint) {
        fore = Qt::black;
        back = Qt::white;
        return;
    }
    if (!FPrinting && FBreakStyle) {
        // On a line with its own style, a selection is shown by swapping the two colours.
        fore = selected ? FBreakBack : FBreakText;
        back = selected ? FBreakText : FBreakBack;
    } else if (selected) {
        fore = FSettings.SelTextDefault ? FHighlightText : color(FSettings.SelTextColor);
        back = FSettings.SelBackDefault ? FHighlight : color(FSettings.SelTextBack);
    } else if (!(FOptions & smoSyntaxHighlight) || styleIndex == 0) {
        fore = fore0;
        back = back0;
    } else {
        const TStyleRecord s = style(styleIndex);
        fore = s.DefaultForeground ? fore0 : color(s.Foreground);
        back = s.DefaultBackground ? back0 : color(s.Background);
    }
    // A disabled editor changes just the background, over whatever was chosen above.
    if (FDisabled)
        back = color(SilverColor);
}

const TRunFont &TRenderPass::runFont(int index)
{
    std::optional<TRunFont> &slot = FFonts[size_t(index)];
    if (slot)
        return *slot;
    // A printer's fonts are the scheme's, made for the printer.
    const QFont *styleFont = FPrinting ? FSettings.StyleFont(index) : FEditor.StyleFont(index);
    // A style without a font of its own shares the entry of style 0. Index 0 falls back to the
    // editor's font instead, so this does not recurse further.
    if (!styleFont && index != 0)
        return runFont(0);
    QFont font = styleFont ? *styleFont : FEditor.font();
    if (FMetrics.FixedPitch) {
        const int advance = QFontMetrics(font, FPrinting ? FTarget.DC : nullptr).horizontalAdvance(u'W');
        // A font whose "W" is 7 wide in cells of 8 gets 1 pixel of extra spacing, and a wider one
        // gets negative spacing, so drawn text keeps to the columns.
        if (advance != FMetrics.CharWidth)
            font.setLetterSpacing(QFont::AbsoluteSpacing, FMetrics.CharWidth - advance);
    }
    slot.emplace();
    slot->Font = font;
    slot->Metrics = QFontMetrics(font, FPrinting ? FTarget.DC : nullptr);
    slot->Ascent = slot->Metrics.ascent();
    // Made only for fixed pitch, where drawChars and drawCells place the glyphs themselves; for
    // proportional text it stays invalid and unused.
    if (FMetrics.FixedPitch)
        slot->Raw = QRawFont::fromFont(font);
    return *slot;
}

void TRenderPass::setFont(const TRunFont &font)
{
    if (FCurrentFont == &font)
        return;
    FPainter.setFont(font.Font);
    FCurrentFont = &font;
}

void TRenderPass::setPen(const QColor &c)
{
    if (FPenSet && c == FCurrentPen)
        return;
    FPainter.setPen(c);
    FCurrentPen = c;
    FPenSet = true;
}

} // namespace

// Runs one pass over the target, on the screen or in print. Without a painter nothing is drawn and
// the rows stay dirty.
void RenderLines(TCustomSyntaxEditor &editor, TRenderTarget &target)
{
    if (!target.Canvas)
        return;
    if (target.Printing)
        TRenderPass(editor, target).RunPrint();
    else
        TRenderPass(editor, target).Run();
}

// Draws a line along the top and the bottom of the caret's row, in the inverse of the text
// background so that they stand out. Nothing is drawn when the row's top lies outside the view.
void DrawFocusLines(TCustomSyntaxEditor &editor, QPainter &dc)
{
    const int y = editor.OffsetToPoint(editor.Core().SelCaret()).y();
    const int viewHeight = editor.Metrics().ViewHeight;
    if (y < 0 || y > viewHeight)
        return;
    const TStyleRecord s0 = editor.Settings().GetStyle(0);
    const QColor back = orv::ColorToQColor(s0.DefaultBackground ? orv::clWindow : s0.Background, editor.palette());
    dc.setPen(QPen(inverted(back), 1, Qt::SolidLine));
    const int left = editor.TextLeft();
    const int right = editor.Metrics().ViewWidth;
    const int lineHeight = editor.LineHeight();
    dc.drawLine(left, y, right, y);
    dc.drawLine(left, y + lineHeight - 1, right, y + lineHeight - 1);
}

void DrawWavyLine(QPainter &dc, QRect r, int viewWidth)
{
    if (r.left() < 0 || r.left() > viewWidth)
        return;
    const int right = std::min(r.right(), viewWidth);
    const int bottom = r.bottom();
    dc.setPen(QPen(QColor(255, 0, 0), 1, Qt::SolidLine));
    QPoint from(r.left(), bottom);
    bool up = true;
    // From left 10, bottom 20 and right 20 the points are (10, 20), (13, 18), (16, 20) and (19,
    // 18). A rectangle whose right is no more than 3 pixels from its left gets no line.
    for (int x = r.left() + 3; x < right; x += 3) {
        const QPoint to(x, up ? bottom - 2 : bottom);
        dc.drawLine(from, to);
        from = to;
        up = !up;
    }
}

void DrawGlyphTransparent(QPainter &dc, int x, int y, const QImage &bitmap, QColor transparent)
{
    if (bitmap.isNull())
        return;
    // Works on a copy, so the caller's image is unchanged. The format without premultiplied alpha
    // keeps the colour bits comparable with the key.
    QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32);
    // A fully transparent key means that the image has its own transparency, so no colour is
    // removed.
    if (transparent.alpha() != 0) {
        const QRgb key = transparent.rgb() & 0xFFFFFF;
        for (int row = 0; row < masked.height(); ++row) {
            auto *line = reinterpret_cast<QRgb *>(masked.scanLine(row));
            for (int col = 0; col < masked.width(); ++col) {
                // Alpha is ignored in the comparison; a matching pixel becomes fully transparent.
                if ((line[col] & 0xFFFFFF) == key)
                    line[col] = 0;
            }
        }
    }
    dc.drawImage(x, y, masked);
}

int GutterGlyphCount()
{
    return int(glyphImages().Strip.size());
}

QImage GutterGlyph(int index)
{
    const std::vector<QImage> &strip = glyphImages().Strip;
    // An index outside the strip gives a null image, which drawGutter checks for, so an unknown
    // mark is simply not drawn.
    if (index < 0 || index >= int(strip.size()))
        return {};
    return strip[size_t(index)];
}

QImage WrappedRowGlyph()
{
    return glyphImages().Wrapped;
}
