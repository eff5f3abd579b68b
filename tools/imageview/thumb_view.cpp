/*
 * Loads a folder's pictures into reduced copies and paints them as a scrolling grid of titled
 * cells. SetDirectory leads to scanFolder, which adds files one by one through AddThumb while its
 * handlers let the window report progress or stop; a folder set before the first paint waits until
 * paintEvent has run. Painting, hit testing and scrolling all read FGeometry, so a change to
 * sizes, gap, mode or count has to refresh it through Relayout or AddThumb. FBusy keeps a second
 * scan from starting inside a running one.
 */
#include "tools/imageview/thumb_view.h"

#include "platform/picture_loader.h"
#include "platform/translation.h"
#include "platform/whole_file.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>
#include <limits>

namespace orv {

// Goes from the most specific reason to the least: a known size means the header could be read, so
// the pixel count or the decoding is to blame; without one the file itself is examined, and last
// its format.
QString PictureProblem(const QString &fileName, const TLoadedPicture &loaded)
{
    if (!loaded.Picture.isNull())
        return QString();
    const QSize size = loaded.OriginalSize;
    if (size.isValid() && !size.isEmpty()) {
        const QString dimensions = QString::number(size.width()) + QStringLiteral(" x ") + QString::number(size.height());
        // Multiplied in 64 bits, since two large sides can overflow an int.
        if (qint64(size.width()) * size.height() > kPictureMaxPixels)
            return TranslateFormat(QStringLiteral("%s pixels, too many to show"), {dimensions});
        return TranslateFormat(QStringLiteral("%s pixels, but the picture is damaged or too large to decode"),
                               {dimensions});
    }
    if (const QString problem = WholeFileProblem(fileName, std::numeric_limits<qint64>::max()); !problem.isEmpty())
        return problem;
    return Translate(QStringLiteral("not a JPEG, PNG or GIF picture that can be read"));
}

void TThumbNail::SetFilename(const QString &fileName, QSize box)
{
    Filename = fileName;
    const TLoadedPicture loaded = LoadPicture(fileName, MinimizeMemory ? box : QSize());
    Problem = PictureProblem(fileName, loaded);
    Picture = loaded.Picture;
    // Falls back to the decoded size when the loader reports no original one. ShrinkToFit reads
    // ImageWidth and ImageHeight, so they must be set before it is called.
    const QSize original = loaded.OriginalSize.isValid() ? loaded.OriginalSize : Picture.size();
    ImageWidth = Picture.isNull() ? 0 : original.width();
    ImageHeight = Picture.isNull() ? 0 : original.height();
    if (MinimizeMemory)
        ShrinkToFit(box);
}

void TThumbNail::ShrinkToFit(QSize box)
{
    if (Picture.isNull())
        return;
    // The fit is reckoned on the file's size: the decoder may have reduced it already.
    const QSize source = ImageWidth > 0 && ImageHeight > 0 ? QSize(ImageWidth, ImageHeight) : Picture.size();
    // An 800 x 600 file in a 200 x 200 box gives 25 percent and 200 x 150, even if the decoder
    // already delivered 400 x 300.
    const QSize fit = FitPercent(source, box);
    if (fit.width() > source.width() && fit.height() > source.height())
        return;
    // An extreme shape can fit at less than 1 percent, which is cut to 0: 30000 x 10 in a 200 x
    // 200 box. No picture is kept then, but ImageWidth and ImageHeight stay.
    if (fit.isEmpty()) {
        Picture = QImage();
        return;
    }
    QImage scaled = Picture.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The final RGB888 format has no alpha channel, so transparent parts are first laid over
    // white.
    if (scaled.hasAlphaChannel()) {
        QImage flat(fit, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, scaled);
        painter.end();
        scaled = flat;
    }
    Picture = scaled.convertToFormat(QImage::Format_RGB888);
}

void TThumbNail::SetTitleEx(const QString &title, const QFont &font, TColor colour)
{
    Title = title;
    TitleFont = font;
    TitleColor = colour;
    // An empty title leaves the cell untitled, so Paint asks its own OnGetTitle and then falls
    // back to the file name.
    FTitled = !title.isEmpty();
}

void TThumbNail::Paint(QPainter &painter, const QRect &rect, const QPalette &palette)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    if (!FTitled) {
        FTitled = true;
        if (OnGetTitle)
            OnGetTitle(Filename, Title);
        if (Title.isEmpty())
            Title = QFileInfo(Filename).fileName();
    }
    const QBrush face(ColorToQColor(clBtnFace, palette));
    qDrawShadePanel(&painter, rect, palette, false, 1, &face);
    const QRect inner = rect.adjusted(1 + kThumbBorderWidth, 1 + kThumbBorderWidth, -1 - kThumbBorderWidth,
                                      -1 - kThumbBorderWidth);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;

    const QRect title(inner.left(), inner.top(), inner.width(), std::min(kThumbTitleHeight, inner.height()));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to start just below the
    // title.
    const QRect frame(inner.left(), title.bottom() + 1, inner.width(), inner.height() - title.height());
    if (frame.height() > 0) {
        const QColor hatch = ColorToQColor(clInactiveCaptionText, palette);
        painter.save();
        painter.setPen(hatch);
        painter.setBrush(QBrush(hatch, Qt::BDiagPattern));
        // The pen draws the right and bottom edges one pixel beyond the rectangle's size, so it is
        // made one smaller to stay inside the frame.
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
        painter.restore();
    }

    const QBrush titleFace(ColorToQColor(TitleColor, palette));
    qDrawShadePanel(&painter, title, palette, true, 1, &titleFace);
    painter.save();
    painter.setFont(TitleFont);
    painter.setPen(ColorToQColor(TitleTextColor, palette));
    const QRect text = title.adjusted(2, 0, -2, 0);
    painter.setClipRect(title);
    painter.drawText(text, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(Title, Qt::ElideRight, std::max(0, text.width())));
    painter.restore();

    // Reckoned on the whole cell from its own corner, so the result is moved to rect's position
    // when drawn; clipping to inner keeps it off the panel's edge.
    const QRect image = ArrangeImage(rect.size(), Picture.size(), kThumbTitleHeight, kThumbBorderWidth);
    if (!Picture.isNull() && !image.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(inner);
        painter.drawImage(image.translated(rect.topLeft()), Picture);
        painter.restore();
    }
}

TThumbview::TThumbview(QWidget *parent) : QAbstractScrollArea(parent)
{
    resize(600, 480);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    // AddThumb compares against this, so it has to describe the empty grid from the start.
    FGeometry = Geometry();
}

TThumbview::~TThumbview() = default;

// Changes the cells only. Pictures already loaded keep the reduced copy made for the earlier
// limits until a scan loads them again.
void TThumbview::SetMaxWidth(int value)
{
    FMaxWidth = std::max(0, value);
    Relayout();
}

void TThumbview::SetMaxHeight(int value)
{
    FMaxHeight = std::max(0, value);
    Relayout();
}

void TThumbview::SetSize(int value)
{
    FSize = std::clamp(value, 0, 100);
    Relayout();
}

void TThumbview::SetThumbGap(int value)
{
    FThumbGap = std::clamp(value, 0, 255);
    Relayout();
}

void TThumbview::SetScrollMode(Tscrollmode value)
{
    FScrollMode = value;
    Relayout();
}

void TThumbview::SetAlignView(Tviewtype value)
{
    FAlignView = value;
    Relayout();
}

TThumbGeometry TThumbview::Geometry() const
{
    // The cells per line come from the control's own size, which a scroll bar appearing does not
    // change; the viewport's size serves for sharing out free room.
    return MakeThumbGeometry(FScrollMode, FAlignView, size(), viewport()->size(), FMaxWidth, FMaxHeight, FSize,
                             FThumbGap, Count());
}

void TThumbview::Relayout()
{
    FGeometry = Geometry();
    const QSize content = ContentSize(FGeometry, Count());
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
    horizontalScrollBar()->setPageStep(std::max(1, room.width()));
    verticalScrollBar()->setPageStep(std::max(1, room.height()));
    viewport()->update();
}

// During a scan this runs once per file, so it avoids a full repaint when the existing cells stay
// where they are.
void TThumbview::AddThumb(const QString &fileName)
{
    auto thumb = std::make_unique<TThumbNail>();
    thumb->SetFilename(fileName, {FMaxWidth, FMaxHeight});
    if (OnGetTitle) {
        QString title;
        QFont font;
        TColor colour = clBtnFace;
        OnGetTitle(fileName, title, font, colour);
        thumb->SetTitleEx(title, font, colour);
    }
    FThumbs.push_back(std::move(thumb));
    const TThumbGeometry before = FGeometry;
    // Must follow the push_back, because Geometry() reads Count().
    const TThumbGeometry after = Geometry();
    // In SMboth the count alone can move cells: going from 4 to 5 thumbnails raises the line from
    // 2 to 3.
    const bool moved = after.Cell != before.Cell || after.PerLine != before.PerLine
                       || after.AcrossOffset() != before.AcrossOffset() || after.AcrossGap() != before.AcrossGap();
    if (moved) {
        Relayout();
        return;
    }
    // Only the new cell and the scroll range change.
    FGeometry = after;
    const QSize content = ContentSize(FGeometry, Count());
    horizontalScrollBar()->setMaximum(std::max(0, content.width() - viewport()->width()));
    verticalScrollBar()->setMaximum(std::max(0, content.height() - viewport()->height()));
    updateCell(Count() - 1);
}

void TThumbview::ClearThumbs()
{
    FThumbs.clear();
    // Set directly, since the cells whose title colours SetSelected would change are gone.
    FSelected = -1;
    Relayout();
}

// The selection shows in the title colours. The old cell is reset before the new one is
// highlighted, so choosing the same index again leaves it highlighted. An index out of range means
// no selection.
void TThumbview::SetSelected(int index)
{
    if (Count() == 0)
        return;
    if (index < 0 || index >= Count())
        index = -1;
    if (FSelected >= 0 && FSelected < Count()) {
        FThumbs[size_t(FSelected)]->TitleColor = clBtnFace;
        FThumbs[size_t(FSelected)]->TitleTextColor = clWindowText;
        updateCell(FSelected);
    }
    FSelected = index;
    if (index < 0)
        return;
    FThumbs[size_t(index)]->TitleColor = clHighlight;
    FThumbs[size_t(index)]->TitleTextColor = clHighlightText;
    updateCell(index);
    if (AutoScrolling)
        ScrollIntoView(index);
}

void TThumbview::ScrollIntoView(int index)
{
    if (index < 0 || index >= Count())
        return;
    const QRect cell = CellRect(FGeometry, index);
    const QRect shown(scrollOffset(), viewport()->size());
    if (shown.contains(cell))
        return;
    // Scrolls half a cell further than needed, so part of the neighbour shows: a cell with bottom
    // 1019 and height 200 in a 480 high viewport gives 1019 + 100 - 480 = 639. The scroll bar
    // limits the value to its range.
    const int spareX = cell.width() / 2, spareY = cell.height() / 2;
    if (cell.left() < shown.left())
        horizontalScrollBar()->setValue(cell.left() - spareX);
    else if (cell.right() > shown.right())
        horizontalScrollBar()->setValue(cell.right() + spareX - shown.width());
    if (cell.top() < shown.top())
        verticalScrollBar()->setValue(cell.top() - spareY);
    else if (cell.bottom() > shown.bottom())
        verticalScrollBar()->setValue(cell.bottom() + spareY - shown.height());
}

int TThumbview::ThumbAt(QPoint viewportPos) const
{
    return HitTest(FGeometry, viewportPos + scrollOffset(), Count());
}

void TThumbview::SetDirectory(const QString &folder)
{
    // Comes before the checks below, so the selection is cleared even when the folder is then
    // ignored or only stored.
    SetSelected(-1);
    if (FBusy)
        return;
    if (!FPainted) {
        FDirectory = folder;
        FFirstScanPending = true;
        return;
    }
    scanFolder(folder);
}

void TThumbview::scanFolder(const QString &folder)
{
    FFirstScanPending = false;
    if (folder.isEmpty()) {
        ClearThumbs();
        FDirectory = folder;
        // Calls a copy of the handler, which stays valid if the call replaces OnScanEnded or
        // destroys this view. The other handlers are called the same way.
        if (auto ended = OnScanEnded)
            ended();
        return;
    }
    // The handlers pump events: this view may be gone after any of them.
    QPointer<TThumbview> alive(this);
    FBusy = true;
    const TThumbScan scan = ScanFolder(folder);
    MaskOrderFiles = scan.MaskOrder;
    SortedFiles = scan.Sorted;
    const QStringList files = FSorted ? scan.Sorted : scan.MaskOrder;
    ClearThumbs();
    if (!files.isEmpty()) {
        if (auto start = OnStartScanning) {
            start(int(files.size()) - 1);
            // Once the view is gone no member may be touched, FBusy included, so the function just
            // leaves.
            if (!alive)
                return;
        }
        for (qsizetype i = 0; i < files.size(); ++i) {
            bool stop = false;
            if (auto progress = OnScanProgress) {
                progress(int(i) + 1, stop);
                if (!alive)
                    return;
            }
            AddThumb(files[i]);
            if (stop)
                break;
        }
        // AddThumb's short path adjusts only the scroll maximums and one cell; this brings the
        // whole layout up to date.
        Relayout();
        if (auto stopped = OnStopScanning) {
            stopped();
            if (!alive)
                return;
        }
    }
    // Cleared before OnScanEnded, so that handler can start the next scan; a SetDirectory from the
    // earlier handlers is ignored. Directory() names the previous folder until the following line.
    FBusy = false;
    FDirectory = folder;
    if (auto ended = OnScanEnded)
        ended();
}

QPoint TThumbview::scrollOffset() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TThumbview::updateCell(int index)
{
    viewport()->update(CellRect(FGeometry, index).translated(-scrollOffset()));
}

void TThumbview::paintEvent(QPaintEvent *event)
{
    // The timer is bound to this view, so it does not fire after the view is destroyed.
    if (!FPainted && FFirstScanPending) {
        // The first scan runs after this paint, never inside it.
        QTimer::singleShot(0, this, [this] {
            // Checked again because a SetDirectory between the paint and the timer scans at once
            // and clears the pending flag.
            if (FFirstScanPending && !FBusy)
                scanFolder(FDirectory);
        });
    }
    FPainted = true;
    QPainter painter(viewport());
    const QPoint offset = scrollOffset();
    const QRect area = event->rect().translated(offset);
    const auto [first, last] = CellsMeeting(FGeometry, area, Count());
    for (int i = first; i < last; ++i) {
        const QRect cell = CellRect(FGeometry, i);
        // CellsMeeting returns extra lines around the area, which are skipped here.
        if (cell.intersects(area))
            FThumbs[size_t(i)]->Paint(painter, cell.translated(-offset), palette());
    }
}

void TThumbview::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void TThumbview::scrollContentsBy(int, int)
{
    // Cells are painted at an offset rather than being child widgets, so scrolling means painting
    // the viewport anew.
    viewport()->update();
}

void TThumbview::pressAt(QPoint viewportPos)
{
    // Selects before calling the handler, so OnMouseDown already sees the new Selected(); a press
    // between cells gives -1 and clears it.
    SetSelected(ThumbAt(viewportPos));
    if (auto down = OnMouseDown)
        down();
}

void TThumbview::mousePressEvent(QMouseEvent *event)
{
    pressAt(event->position().toPoint());
}

void TThumbview::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt delivers the second press as a double click instead of a press, so it runs pressAt too,
    // and OnMouseDown may destroy the view before OnDblClick is reached.
    QPointer<TThumbview> alive(this);
    pressAt(event->position().toPoint());
    if (!alive)
        return;
    if (auto twice = OnDblClick)
        twice();
}

} // namespace orv
