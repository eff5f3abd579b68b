/*
 * Turns a largest thumbnail size, a percentage, a gap and a count into pixel positions, finds the
 * index under a point, and lists a folder's picture files. MakeThumbGeometry fixes the cell, the
 * cells per line and the room; placing, hit testing and the painting range then read that one
 * struct, so they agree with each other. "Across" runs along a line of cells and "along" from line
 * to line; linesAreRows maps the two to x and y, so one set of formulas serves rows and columns.
 */
#include "tools/imageview/thumb_layout.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace orv {

int RoundAway(double x)
{
    return int(x < 0 ? std::floor(x) : std::ceil(x));
}

// The percentage is cut to a whole number, so the result can fall short of the box: 300 x 300 into
// 200 x 200 gives 66 percent and 198 x 198.
QSize FitPercent(QSize picture, QSize box)
{
    const double across = picture.width() > 0 ? double(box.width()) / picture.width() : 0;
    const double down = picture.height() > 0 ? double(box.height()) / picture.height() : 0;
    const int percentage = int(std::min(across, down) * 100);
    return {int(picture.width() / 100.0 * percentage), int(picture.height() / 100.0 * percentage)};
}

QSize ComputeCellSize(int maxWidth, int maxHeight, int size)
{
    return {std::max(0, int(maxWidth / 100.0 * size)), std::max(0, int(maxHeight / 100.0 * size))};
}

// Counts the steps of gap plus cell that fit the control's size less 20: a width of 600, gap 4 and
// cells of 200 give 580 / 204 = 2. SMboth makes a near square from the count instead: 10
// thumbnails give 4 per line.
int ComputePerLine(Tscrollmode mode, QSize control, int gap, QSize cell, int count)
{
    int perLine = 1;
    switch (mode) {
    case Tscrollmode::SMVertical:
        if (gap + cell.width() > 0)
            perLine = (control.width() - 20) / (gap + cell.width());
        break;
    case Tscrollmode::SMHorizontal:
        if (gap + cell.height() > 0)
            perLine = (control.height() - 20) / (gap + cell.height());
        break;
    case Tscrollmode::SMboth:
        perLine = RoundAway(std::sqrt(double(count)));
        break;
    }
    // lineAndPlace and ContentSize divide by this, so a narrow control or a count of 0 must not
    // bring it to 0.
    return std::max(1, perLine);
}

namespace {

bool linesAreRows(const TThumbGeometry &g)
{
    return g.Mode != Tscrollmode::SMHorizontal;
}

int cellAcross(const TThumbGeometry &g)
{
    return linesAreRows(g) ? g.Cell.width() : g.Cell.height();
}

int cellAlong(const TThumbGeometry &g)
{
    return linesAreRows(g) ? g.Cell.height() : g.Cell.width();
}

// The room the cells of one line and their gaps leave over.
int freeRoom(const TThumbGeometry &g)
{
    return g.Room - (g.PerLine * cellAcross(g) + g.Gap * (g.PerLine + 1));
}

// 1-based line and place on that line.
std::pair<int, int> lineAndPlace(const TThumbGeometry &g, int n)
{
    const int line = RoundAway(double(n) / g.PerLine);
    return {line, n - (line - 1) * g.PerLine};
}

int acrossStart(const TThumbGeometry &g, int place)
{
    return g.AcrossOffset() + (place - 1) * cellAcross(g) + g.AcrossGap() * place;
}

int alongStart(const TThumbGeometry &g, int line)
{
    return (line - 1) * cellAlong(g) + g.Gap * line;
}

} // namespace

int TThumbGeometry::AcrossOffset() const
{
    const int free = freeRoom(*this);
    return Align == Tviewtype::VTCenter && free > 0 ? free / 2 : 0;
}

// Shares the free room among the PerLine + 1 gaps: room 620 with two cells of 200 and gap 4 leaves
// 208, so the gap grows to 4 + 69 = 73. VTCenter would instead start the grid at 104.
int TThumbGeometry::AcrossGap() const
{
    const int free = freeRoom(*this);
    return Align == Tviewtype::VTFitToScreen && free > 0 ? Gap + free / (PerLine + 1) : Gap;
}

TThumbGeometry MakeThumbGeometry(Tscrollmode mode, Tviewtype align, QSize control, QSize viewport, int maxWidth,
                                 int maxHeight, int size, int gap, int count)
{
    TThumbGeometry g;
    g.Mode = mode;
    g.Align = align;
    g.Cell = ComputeCellSize(maxWidth, maxHeight, size);
    g.Gap = std::max(0, gap);
    g.PerLine = ComputePerLine(mode, control, g.Gap, g.Cell, count);
    g.Room = mode == Tscrollmode::SMHorizontal ? viewport.height() : viewport.width();
    return g;
}

int CellLeft(const TThumbGeometry &g, int n)
{
    const auto [line, place] = lineAndPlace(g, n);
    return linesAreRows(g) ? acrossStart(g, place) : alongStart(g, line);
}

int CellTop(const TThumbGeometry &g, int n)
{
    const auto [line, place] = lineAndPlace(g, n);
    return linesAreRows(g) ? alongStart(g, line) : acrossStart(g, place);
}

QRect CellRect(const TThumbGeometry &g, int index)
{
    return {CellLeft(g, index + 1), CellTop(g, index + 1), g.Cell.width(), g.Cell.height()};
}

QSize ContentSize(const TThumbGeometry &g, int count)
{
    if (count <= 0)
        return {0, 0};
    const int lines = (count + g.PerLine - 1) / g.PerLine;
    // Takes a full line even when fewer cells exist, matching the positions CellRect gives.
    const int across = g.AcrossOffset() + g.PerLine * (cellAcross(g) + g.AcrossGap()) + g.AcrossGap();
    const int along = lines * (cellAlong(g) + g.Gap) + g.Gap;
    return linesAreRows(g) ? QSize(across, along) : QSize(along, across);
}

int HitTest(const TThumbGeometry &g, QPoint pos, int count)
{
    const int acrossStep = g.AcrossGap() + cellAcross(g);
    const int alongStep = g.Gap + cellAlong(g);
    if (acrossStep <= 0 || alongStep <= 0)
        return -1;
    const int acrossPos = linesAreRows(g) ? pos.x() : pos.y();
    const int alongPos = linesAreRows(g) ? pos.y() : pos.x();
    // Rounding up assigns a gap to the cell after it: with step 204 and gap 4, x = 206 gives place
    // 2, whose cell starts at 208. The comparison with CellRect below then rejects the point, as
    // it does one right of the last column, which the clamp to PerLine moves onto the last cell.
    const int place = RoundAway(double(acrossPos - g.AcrossOffset()) / acrossStep);
    const int line = RoundAway(double(alongPos) / alongStep);
    const int index = std::min(g.PerLine, place) + g.PerLine * std::max(line - 1, 0) - 1;
    if (index < 0 || index >= count)
        return -1;
    const QRect cell = CellRect(g, index);
    const bool inside = pos.x() > cell.left() && pos.x() < cell.left() + cell.width() && pos.y() > cell.top()
                        && pos.y() < cell.top() + cell.height();
    return inside ? index : -1;
}

std::pair<int, int> CellsMeeting(const TThumbGeometry &g, const QRect &area, int count)
{
    const int step = g.Gap + cellAlong(g);
    if (step <= 0 || count <= 0)
        return {0, std::max(count, 0)};
    const int from = linesAreRows(g) ? area.top() : area.left();
    const int to = linesAreRows(g) ? area.bottom() : area.right();
    // Widens the range by one line on both sides, so the caller still has to test each cell. The
    // 64-bit type keeps line times PerLine from overflowing before the clamp to count.
    const qint64 firstLine = std::max(0, from / step - 1);
    const qint64 lastLine = std::max(0, to / step + 1);
    const qint64 first = std::min<qint64>(count, firstLine * g.PerLine);
    const qint64 last = std::min<qint64>(count, (lastLine + 1) * g.PerLine);
    return {int(first), int(last)};
}

// Shrinks but never enlarges. A 200 x 200 cell with title 15 and border 0 leaves 192 x 177, so a
// 384 x 200 picture is shown at 50 percent, 192 x 100, at left 4 and top 7 + 100 - 50 = 57.
QRect ArrangeImage(QSize thumb, QSize picture, int titleHeight, int borderWidth)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    const int innerWidth = std::max(0, thumb.width() - 2 * borderWidth - 8);
    const int innerHeight = std::max(0, thumb.height() - titleHeight - 8);
    int percentage = 100;
    if (picture.width() > innerWidth || picture.height() > innerHeight)
        percentage = int(std::min(double(innerHeight) / picture.height(), double(innerWidth) / picture.width()) * 100);
    const int width = int(picture.width() / 100.0 * percentage);
    const int height = int(percentage * double(picture.height()) / 100);
    const int left = int(thumb.width() / 2.0 - width / 2.0);
    const int top = titleHeight / 2 + thumb.height() / 2 - height / 2;
    return {left, top, width, height};
}

TThumbScan ScanFolder(const QString &folder)
{
    TThumbScan scan;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return scan;
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const char *mask : {"*.jpg", "*.jpeg", "*.gif", "*.png"}) {
        QDirIterator names(folder, {QString::fromLatin1(mask)}, QDir::Files);
        while (names.hasNext()) {
            names.next();
            scan.MaskOrder << base + names.fileName();
        }
    }
    scan.Sorted = scan.MaskOrder;
    // Stable, so names that differ only in case keep their mask order.
    std::stable_sort(scan.Sorted.begin(), scan.Sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return scan;
}

bool SameFolder(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty();
    // Compares text: symbolic links are not resolved, and letter case counts.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace orv
