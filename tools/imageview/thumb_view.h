// The thumbnail grid: a scroll area that lists a folder's pictures, loads each
// one's reduced copy and paints them as cells with titles; and the thumbnail
// itself, a painted cell rather than a widget, so thousands stay cheap.
#pragma once

#include "platform/win_colors.h"
#include "tools/imageview/thumb_layout.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace orv {

inline constexpr int kThumbTitleHeight = 15;
inline constexpr int kThumbBorderWidth = 0;

struct TLoadedPicture;

// Why the file's picture could not be shown, for a load that gave none: its
// size when that is too large, the file's own problem, or that it is no
// picture the program reads. Empty when the load gave a picture.
QString PictureProblem(const QString &fileName, const TLoadedPicture &loaded);

class TThumbNail {
public:
    // Loads the picture (none when the file cannot be loaded) and, with
    // MinimizeMemory, keeps only its copy reduced to fit box.
    void SetFilename(const QString &fileName, QSize box);
    // Replaces the picture by a 24-bit copy of FitPercent's size; a picture that
    // would grow stays as it is.
    void ShrinkToFit(QSize box);
    void SetTitleEx(const QString &title, const QFont &font, TColor colour);
    // Paints the cell at rect; the title is taken here the first time.
    void Paint(QPainter &painter, const QRect &rect, const QPalette &palette);

    QString Filename;
    // The picture's size in its file, before any reduction.
    int ImageWidth = 0, ImageHeight = 0;
    // Why no picture could be shown; empty when one was.
    QString Problem;
    QImage Picture;
    QString Title;
    QFont TitleFont;
    TColor TitleColor = clBtnFace, TitleTextColor = clWindowText;
    bool MinimizeMemory = true;
    std::function<void(const QString &fileName, QString &title)> OnGetTitle;

private:
    bool FTitled = false;
};

class TThumbview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TThumbview(QWidget *parent = nullptr);
    ~TThumbview() override;

    int Count() const { return int(FThumbs.size()); }
    const TThumbNail &Thumb(int index) const { return *FThumbs[size_t(index)]; }

    int MaxWidth() const { return FMaxWidth; }
    int MaxHeight() const { return FMaxHeight; }
    int Size() const { return FSize; }
    int ThumbGap() const { return FThumbGap; }
    Tscrollmode ScrollMode() const { return FScrollMode; }
    Tviewtype AlignView() const { return FAlignView; }
    // The folder shown, or the one stored until the first paint.
    QString Directory() const { return FDirectory; }
    bool Sorted() const { return FSorted; }
    int Selected() const { return FSelected; }
    bool Busy() const { return FBusy; }
    bool AutoScrolling = true;

    void SetMaxWidth(int value);
    void SetMaxHeight(int value);
    // Clamped to 0..100.
    void SetSize(int value);
    // Clamped to 0..255.
    void SetThumbGap(int value);
    void SetScrollMode(Tscrollmode value);
    void SetAlignView(Tviewtype value);
    void SetSorted(bool value) { FSorted = value; }
    // Scans the folder; ignored while a scan runs, only stored before the first paint.
    void SetDirectory(const QString &folder);
    void SetSelected(int index);

    TThumbGeometry Geometry() const;
    // Recomputes cells and scroll ranges, keeping the scroll positions.
    void Relayout();
    void AddThumb(const QString &fileName);
    void ClearThumbs();
    void ScrollIntoView(int index);
    // The thumbnail under a point of the viewport, or -1.
    int ThumbAt(QPoint viewportPos) const;

    // The pictures of the last scan, in mask order and sorted.
    QStringList MaskOrderFiles, SortedFiles;

    std::function<void(int maximum)> OnStartScanning;
    // Before each file, counting from 1; setting stop ends the scan after that file.
    std::function<void(int position, bool &stop)> OnScanProgress;
    std::function<void()> OnStopScanning;
    std::function<void(const QString &fileName, QString &title, QFont &font, TColor &colour)> OnGetTitle;
    std::function<void()> OnMouseDown;
    std::function<void()> OnDblClick;
    // After every scan has unwound, found files or not.
    std::function<void()> OnScanEnded;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void scanFolder(const QString &folder);
    void pressAt(QPoint viewportPos);
    QPoint scrollOffset() const;
    void updateCell(int index);

    std::vector<std::unique_ptr<TThumbNail>> FThumbs;
    int FMaxWidth = 200, FMaxHeight = 200, FSize = 100, FThumbGap = 4;
    Tscrollmode FScrollMode = Tscrollmode::SMHorizontal;
    Tviewtype FAlignView = Tviewtype::VTNormal;
    QString FDirectory;
    bool FSorted = true;
    int FSelected = -1;
    TThumbGeometry FGeometry;
    bool FPainted = false, FBusy = false, FFirstScanPending = false;
};

} // namespace orv
