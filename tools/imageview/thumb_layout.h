// The thumbnail grid's arithmetic and its folder scan, without a window: cell
// sizes, cells per line, each cell's place, the hit test, the fit of a picture in
// a box, and the list of pictures a folder holds.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

namespace orv {

enum class Tscrollmode { SMHorizontal, SMVertical, SMboth };
enum class Tviewtype { VTNormal, VTCenter, VTFitToScreen };

// x when whole, else the next integer away from zero.
int RoundAway(double x);

// The picture's size shrunk or grown by one whole percentage to fit the box; a
// picture side of 0 gives 0.
QSize FitPercent(QSize picture, QSize box);

// The cell of a thumbnail at `size` percent of the largest one.
QSize ComputeCellSize(int maxWidth, int maxHeight, int size);

// Thumbnails on one line; at least 1, and 1 when gap and cell leave no step.
int ComputePerLine(Tscrollmode mode, QSize control, int gap, QSize cell, int count);

// Where the cells of a grid lie, in content coordinates. Positions depend on the
// index alone, so adding a thumbnail moves no other.
struct TThumbGeometry {
    Tscrollmode Mode = Tscrollmode::SMVertical;
    Tviewtype Align = Tviewtype::VTNormal;
    QSize Cell;
    int Gap = 0;
    int PerLine = 1;
    // The room across the lines (the viewport's width for vertical grids), which
    // centring and fitting share out.
    int Room = 0;

    // The start of the grid and the step between cells across the lines.
    int AcrossOffset() const;
    int AcrossGap() const;
};

TThumbGeometry MakeThumbGeometry(Tscrollmode mode, Tviewtype align, QSize control, QSize viewport, int maxWidth,
                                 int maxHeight, int size, int gap, int count);

// n counts from 1.
int CellLeft(const TThumbGeometry &geometry, int n);
int CellTop(const TThumbGeometry &geometry, int n);
// index counts from 0.
QRect CellRect(const TThumbGeometry &geometry, int index);
// The whole grid of count cells, gaps included.
QSize ContentSize(const TThumbGeometry &geometry, int count);
// The thumbnail a press at pos (content coordinates) hits: -1 between cells,
// right of the last column and below the last one.
int HitTest(const TThumbGeometry &geometry, QPoint pos, int count);
// The indexes of the cells that may meet the rectangle, as [first, last).
std::pair<int, int> CellsMeeting(const TThumbGeometry &geometry, const QRect &area, int count);

// Where a thumbnail of the given size shows its picture, below its title.
QRect ArrangeImage(QSize thumb, QSize picture, int titleHeight, int borderWidth);

// The pictures of a folder: "*.jpg", "*.jpeg", "*.gif", "*.png" in that order,
// each in the order the file system lists them, letter case ignored; and the
// same names sorted without regard to case. Names are folder + "/" + name.
struct TThumbScan {
    QStringList MaskOrder, Sorted;
};
TThumbScan ScanFolder(const QString &folder);

// Two folder names for the same folder, once absolute and clean.
bool SameFolder(const QString &a, const QString &b);

} // namespace orv
