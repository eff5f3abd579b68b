/*
 * Checks the picture preview: a grid of thumbnails for a folder, a single-picture view, and their
 * link with the main window's file list. The window tests run on a fake shell context whose list
 * model must be refilled before the grid opens, while the grid widget is also tested alone. Scans
 * run from the event loop and report before adding each file, so tests wait for both the expected
 * count and an idle view. The interruption tests hook into that report to stop, close, delete or
 * hide in the middle of a scan.
 */
#include "../../shell/fake_shell_context.h"
#include "tools/imageview/thumb_form.h"
#include "tools/imageview/thumb_view.h"

#include "platform/ini_file.h"
#include "tests/picture_files.h"
#include "tests/test_files.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;
using namespace orv::test_pictures;

namespace {

// Compares the three colour channels separately and ignores alpha, which leaves room for JPEG loss
// and scaling. With the default tolerance a red of 220 matches 196 but not 195.
bool near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// For a width of 64, columns 0 to 31 get the left colour and 32 to 63 the right one.
QRgb halves(int x, int width, QRgb left, QRgb right)
{
    return x < width / 2 ? left : right;
}

// Fixture that joins a fake shell, its file list and the preview tools. The model is built on the
// context's listing, so it must stay declared after the context, to be constructed later and
// destroyed earlier.
class ImagePreview : public ::testing::Test {
protected:
    TFakeShellContext context;
    QTemporaryDir pictures;
    TFileListModel model{context.Listing()};
    std::unique_ptr<TImageViewTools> tools;

    void SetUp() override
    {
        ASSERT_TRUE(pictures.isValid());
        context.FileList().setModel(&model);
        tools = std::make_unique<TImageViewTools>(context);
    }
    void TearDown() override
    {
        // The tools go first, while the list they work with still has its model. The model is then
        // detached because it is destroyed before the context that holds the list.
        tools.reset();
        context.FileList().setModel(nullptr);
    }

    QString path(const QString &name) const { return pictures.filePath(name); }
    QString png(const QString &name, int width, int height, QRgb colour = qRgb(40, 160, 40))
    {
        // EXPECT is used because ASSERT cannot be used in a function that returns a value; a
        // failed write is reported and the test goes on.
        EXPECT_TRUE(WritePng(path(name), width, height, TPngLayout::Rgba8, [&](int, int) { return colour; }));
        return path(name);
    }
    QString jpeg(const QString &name, int width, int height)
    {
        // Red and green repeat every 256 pixels, so the picture has detail at whatever size is
        // asked for.
        EXPECT_TRUE(WriteJpeg(path(name), width, height, TJpegInk::Rgb,
                              [](int x, int y) { return qRgb(x & 255, y & 255, 128); }));
        return path(name);
    }
    // The main window's file list shows the folder.
    void listFolder(const QString &folder)
    {
        // Fill changes the listing underneath the model, so Reset must follow before rows are
        // looked up or selected.
        context.Listing().Fill(folder, QStringLiteral("*.*"));
        model.Reset();
    }
    // Fills the file list before opening the window, so that a later press on a thumbnail can find
    // its row. The scan may still be running on return; callers wait with scanned().
    TThumbForm *openThumbnails(const QString &folder)
    {
        listFolder(folder);
        EXPECT_TRUE(tools->ShowThumbnailWindow(folder));
        EXPECT_TRUE(context.ThumbFormOpen());
        return tools->Window();
    }
    // Pumps events until the scan is done, for at most 20 seconds. The count alone is not enough,
    // since it can reach the expected number while the view is still busy.
    static bool scanned(TThumbForm *window, int count)
    {
        return QTest::qWaitFor(
            [&] { return window->Thumbview1->Count() == count && !window->Thumbview1->Busy(); }, 20000);
    }
    // CellRect gives positions in the whole grid, while mouse events need viewport positions, so
    // the scroll offset is taken off. A centre at y 166 with the bar at 111 is pressed at y 55.
    static QPoint cellCentre(TThumbview &view, int index)
    {
        return CellRect(view.Geometry(), index).center()
               - QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    }
    int listSelection()
    {
        const QModelIndexList rows = context.FileList().selectionModel()->selectedRows();
        // One selected row gives its index, none gives -1 and several give -2, so a multiple
        // selection cannot pass for an empty one.
        return rows.size() == 1 ? rows.first().row() : rows.isEmpty() ? -1 : -2;
    }
    int listRow(const QString &name)
    {
        for (int row = 0; row < context.Listing().Count(); ++row)
            if (context.Listing().GetName(row) == name)
                return row;
        return -1;
    }
};

// The grid holds every picture of the folder in name order, each kept as a copy
// no larger than 200 x 200 while its dimensions stay the file's; a picture that
// cannot be read gets its cell and title all the same.
TEST_F(ImagePreview, TheGridShowsTheFoldersPicturesReducedInNameOrder)
{
    // The longer side sets the scale: 4000 x 3000 is divided by 20 to give 200 x 150, and c.png at
    // 400 x 100 is halved to 200 x 50. Smaller pictures are not enlarged.
    jpeg(QStringLiteral("a.jpg"), 4000, 3000);
    WriteFile(path(QStringLiteral("b.GIF")), MinimalGif(1, 1, qRgb(0, 0, 255)));
    png(QStringLiteral("c.png"), 400, 100);
    // These bytes are no JPEG despite the extension. The file still counts among the five, with a
    // null picture and dimensions of 0 x 0, whereas notes.txt is left out altogether.
    WriteFile(path(QStringLiteral("d.jpg")), QByteArray(3000, '\x5a'));
    png(QStringLiteral("e.png"), 50, 50);
    WriteFile(path(QStringLiteral("notes.txt")), "not a picture");

    TThumbForm *window = openThumbnails(pictures.path());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &context.MainWindow());
    ASSERT_TRUE(scanned(window, 5));
    TThumbview &view = *window->Thumbview1;
    EXPECT_EQ(view.Size(), 55);
    // A cell is twice the slider size each way: 55 gives 110.
    EXPECT_EQ(view.Geometry().Cell, QSize(110, 110));
    EXPECT_TRUE(window->Button1->isVisible());
    EXPECT_TRUE(window->Button2->isHidden());

    const struct {
        const char *Name;
        QSize Copy, Dimensions;
    } thumbs[] = {
        {"a.jpg", {200, 150}, {4000, 3000}}, {"b.GIF", {1, 1}, {1, 1}}, {"c.png", {200, 50}, {400, 100}},
        {"d.jpg", {0, 0}, {0, 0}},               {"e.png", {50, 50}, {50, 50}},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(thumbs[i].Name);
        const TThumbNail &thumb = view.Thumb(i);
        EXPECT_EQ(thumb.Filename, path(QString::fromLatin1(thumbs[i].Name)));
        EXPECT_EQ(thumb.Picture.size(), thumbs[i].Copy);
        EXPECT_EQ(QSize(thumb.ImageWidth, thumb.ImageHeight), thumbs[i].Dimensions);
    }
    EXPECT_EQ(view.Thumb(0).Picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(view.SortedFiles.size(), 5);
    // By name b.GIF is second, at index 1 in the grid. This list has it at index 2, so the two
    // orders must not be used interchangeably.
    EXPECT_EQ(QFileInfo(view.MaskOrderFiles.at(2)).fileName(), QStringLiteral("b.GIF"));

    // Titles come with the first paint; the selected one shows in the highlight colours.
    view.SetSelected(0);
    // Grabbing paints the viewport on the spot, which is what fills in the titles checked next.
    const QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(view.Thumb(0).Title, QStringLiteral("a.jpg"));
    EXPECT_EQ(view.Thumb(3).Title, QStringLiteral("d.jpg"));
    const QRect first = CellRect(view.Geometry(), 0);
    // The sampled point lies just inside the cell's corner, where the background shows.
    EXPECT_EQ(QColor(shot.pixel(first.left() + 4, first.top() + 3)), ColorToQColor(clHighlight, view.palette()));
    const QRect second = CellRect(view.Geometry(), 1);
    EXPECT_EQ(QColor(shot.pixel(second.left() + 4, second.top() + 3)), ColorToQColor(clBtnFace, view.palette()));
}

TEST_F(ImagePreview, PressesSelectTheFileListsEntryAndADoubleClickShowsThePicture)
{
    const QString photo = jpeg(QStringLiteral("a.jpg"), 4000, 3000);
    png(QStringLiteral("b.png"), 30, 20);
    WriteFile(path(QStringLiteral("c.txt")), "x");
    TThumbForm *window = openThumbnails(pictures.path());
    // The null check must come first, since scanned() dereferences the window. Two are expected
    // because c.txt is no picture.
    ASSERT_TRUE(window && scanned(window, 2));
    TThumbview &view = *window->Thumbview1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 0));
    EXPECT_EQ(view.Selected(), 0);
    EXPECT_EQ(listSelection(), listRow(QStringLiteral("a.jpg")));
    EXPECT_EQ(window->Fname->text(), QStringLiteral("Filename: ") + photo);
    EXPECT_EQ(window->FWidth->text(), QStringLiteral("Dimensions: 4000 x 3000 pixels"));

    // Between two cells: nothing selected, and the list keeps no selection or focus.
    const QRect cell = CellRect(view.Geometry(), 0);
    // QRect::right() is the last column inside the cell, so one more is the first pixel of the
    // gap.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(cell.right() + 1, cell.center().y()));
    EXPECT_EQ(view.Selected(), -1);
    EXPECT_EQ(listSelection(), -1);
    EXPECT_FALSE(context.FileList().currentIndex().isValid());
    EXPECT_EQ(window->Fname->text(), QStringLiteral("Filename: "));
    EXPECT_EQ(window->FWidth->text(), QStringLiteral("Dimensions: "));

    // A thumbnail whose file the list does not show clears the list.
    listFolder(pictures.path());
    // Empties the list while the grid keeps its thumbnails, so the press selects a cell for which
    // no row exists.
    context.Listing().ClearItems();
    model.Reset();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 1));
    EXPECT_EQ(view.Selected(), 1);
    EXPECT_EQ(listSelection(), -1);
    // The rows are needed again further down, where listRow looks up a.jpg and c.txt.
    listFolder(pictures.path());

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 1));
    EXPECT_FALSE(window->ThumbsRB->isChecked());
    EXPECT_TRUE(window->IMageBox->isVisible());
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(window->TrackBar1->isVisible());
    EXPECT_EQ(window->SingleImagePath, path(QStringLiteral("b.png")));
    EXPECT_EQ(window->Image1->size(), QSize(30, 20));
    EXPECT_EQ(window->FWidth->text(), QStringLiteral("Dimensions: 30 x 20 pixels"));

    // The picture follows the list while it selects pictures.
    context.FileList().selectionModel()->setCurrentIndex(model.index(listRow(QStringLiteral("a.jpg")), 0),
                                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Dirchange makes the window look at the list's current entry again. It moves to a.jpg here,
    // but a text file below leaves the last picture in place.
    window->Dirchange();
    EXPECT_EQ(window->SingleImagePath, photo);
    context.FileList().selectionModel()->setCurrentIndex(model.index(listRow(QStringLiteral("c.txt")), 0),
                                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window->Dirchange();
    EXPECT_EQ(window->SingleImagePath, photo);

    // A double click on the single picture leads back to the grid, the reverse of the double click
    // on a cell.
    QTest::mouseDClick(window->Image1, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(window->ThumbsRB->isChecked());
    EXPECT_TRUE(view.isVisible());
    EXPECT_FALSE(window->IMageBox->isVisible());
}

// The window's view as the slider sets it: presses hit a cell only inside it,
// wherever the grid is scrolled to.
TEST(ThumbView, PressesFindTheirCellInAScrolledGrid)
{
    TThumbview view;
    view.SetScrollMode(Tscrollmode::SMVertical);
    view.SetThumbGap(1);
    view.SetSize(55);
    // Four cells with a pitch of 111 fit across, so twelve make three rows about 334 pixels high.
    // In a height of 200 that leaves a scroll range of about 134, enough for the offset of 111
    // used below.
    view.resize(514, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Files that cannot be opened still take up a cell, so the layout can be tested without
    // pictures.
    for (int i = 0; i < 12; ++i)
        view.AddThumb(QStringLiteral("/nonexistent/%1.png").arg(i));
    ASSERT_EQ(view.Count(), 12);
    ASSERT_EQ(view.Geometry().Cell, QSize(110, 110));
    ASSERT_EQ(view.Geometry().PerLine, 4);
    int presses = 0;
    view.OnMouseDown = [&] { ++presses; };

    // Cells repeat every 111 pixels, 110 plus the gap, and x or y 111 falls in a gap. Scrolled by
    // 111, the point (400, 160) lies at y 271 in the grid: third row, fourth column, so index 2 *
    // 4 + 3 = 11. At x 470 the press is to the right of the fourth column.
    const struct {
        int Scroll;
        QPoint At; // in the viewport
        int Index;
    } cases[] = {
        {0, {50, 50}, 0},   {0, {150, 160}, 5}, {0, {111, 50}, -1}, {0, {470, 50}, -1},
        {111, {50, 49}, 4}, {111, {400, 160}, 11}, {111, {50, 0}, -1},
    };
    for (const auto &c : cases) {
        view.verticalScrollBar()->setValue(c.Scroll);
        // The bar clamps values outside its range; without this check a clamped offset would show
        // up as a wrong cell.
        ASSERT_EQ(view.verticalScrollBar()->value(), c.Scroll);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, c.At);
        EXPECT_EQ(view.Selected(), c.Index) << c.Scroll << " " << c.At.x() << "," << c.At.y();
    }
    // The callback runs for presses that hit no cell too, so all seven cases count.
    EXPECT_EQ(presses, int(std::size(cases)));
}

// Slider 0 and no gap: cells of no size, nothing painted, nothing hit.
TEST(ThumbView, EmptyCellsPaintNothingAndAreNeverHit)
{
    QTemporaryDir dir;
    // The picture is opaque blue, so a blue pixel in the grab below would show that something was
    // painted.
    ASSERT_TRUE(WritePng(dir.filePath("p.png"), 300, 300, TPngLayout::Rgba8, [](int, int) { return 0xff0000ffu; }));
    TThumbview view;
    view.resize(300, 200);
    view.SetScrollMode(Tscrollmode::SMVertical);
    for (int i = 0; i < 5; ++i)
        view.AddThumb(dir.filePath("p.png"));
    for (const int gap : {1, 0}) {
        view.SetThumbGap(gap);
        view.SetSize(0);
        EXPECT_EQ(view.Geometry().Cell, QSize(0, 0));
        // With gap 1 an empty cell still advances one pixel, and 280 fit in a line at width 300.
        // With gap 0 nothing advances at all, and the count per line must come out as 1.
        EXPECT_EQ(view.Geometry().PerLine, gap == 0 ? 1 : 280);
        const QImage shot = view.viewport()->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_NE(QColor(shot.pixel(1, 1)), QColor(Qt::blue));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_EQ(view.Selected(), -1);
    }
    // Tiny cells still place their picture inside themselves.
    view.SetSize(5);
    EXPECT_FALSE(view.viewport()->grab().toImage().isNull());
}

// Each kind of picture file gives a thumbnail with its colours; damaged ones an
// empty picture; a photo too large to decode whole still gives its thumbnail.
TEST(ThumbView, EveryKindOfPictureFileGivesItsThumbnail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QRgb red = qRgb(220, 20, 20), blue = qRgb(20, 20, 220);
    auto twoColours = [&](int x, int) { return halves(x, 64, red, blue); };
    // The four channels carry C, M, Y and K, which Adobe files store inverted: 255 means no ink.
    // So 255, 0, 0, 255 is full magenta and yellow, hence red, and 255 throughout is white.
    auto inverted = [](int x, int) { return x < 32 ? qRgba(255, 0, 0, 255) : qRgba(255, 255, 255, 255); };
    ASSERT_TRUE(WriteJpeg(dir.filePath("cmyk.jpg"), 64, 48, TJpegInk::AdobeCmyk, inverted));
    ASSERT_TRUE(WritePng(dir.filePath("deep.png"), 64, 48, TPngLayout::Rgb16, twoColours));
    ASSERT_TRUE(WritePng(dir.filePath("palette.png"), 64, 48, TPngLayout::Palette, twoColours));
    ASSERT_TRUE(WritePng(dir.filePath("interlaced.png"), 640, 480, TPngLayout::Interlaced,
                         [&](int x, int) { return halves(x, 640, red, blue); }));
    ASSERT_TRUE(WriteJpeg(dir.filePath("huge.jpg"), 9000, 7000, TJpegInk::Grey,
                          [](int x, int) { return x < 4500 ? 0xff000000 : 0xffffffff; }, 30));
    ASSERT_TRUE(WriteJpeg(dir.filePath("whole.jpg"), 200, 150, TJpegInk::Rgb, twoColours));
    const QByteArray whole = ReadFile(dir.filePath("whole.jpg"));
    // Keeps the first half of a good JPEG, so the header is intact but the image data breaks off.
    // The file must give no picture at all rather than a partly decoded one.
    WriteFile(dir.filePath("cut.jpg"), whole.left(whole.size() / 2));
    // The PNG signature is right but no valid chunk follows, so recognising the format must not be
    // taken for being able to read it.
    WriteFile(dir.filePath("garbage.png"), QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, '\x01'));
    WriteFile(dir.filePath("empty.gif"), QByteArray());

    // 200 is an upper limit for the copy, not a target: huge.jpg is reduced by 50 to 180 x 140,
    // and the interlaced picture ends at 198 x 148. Damaged files have neither a copy nor
    // dimensions.
    const struct {
        const char *Name;
        QSize Copy, Dimensions;
        QRgb Left, Right;
    } cases[] = {
        {"cmyk.jpg", {64, 48}, {64, 48}, qRgb(255, 0, 0), qRgb(255, 255, 255)},
        {"deep.png", {64, 48}, {64, 48}, red, blue},
        {"palette.png", {64, 48}, {64, 48}, red, blue},
        {"interlaced.png", {198, 148}, {640, 480}, red, blue},
        {"huge.jpg", {180, 140}, {9000, 7000}, qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {"cut.jpg", {0, 0}, {0, 0}, 0, 0},
        {"garbage.png", {0, 0}, {0, 0}, 0, 0},
        {"empty.gif", {0, 0}, {0, 0}, 0, 0},
    };
    TThumbview view;
    view.SetSize(100);
    view.resize(700, 500);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        view.AddThumb(dir.filePath(QString::fromLatin1(c.Name)));
        const TThumbNail &thumb = view.Thumb(view.Count() - 1);
        EXPECT_EQ(thumb.Picture.size(), c.Copy);
        EXPECT_EQ(QSize(thumb.ImageWidth, thumb.ImageHeight), c.Dimensions);
        // A null picture has no pixels to sample; its sizes were already checked above.
        if (thumb.Picture.isNull())
            continue;
        const QImage &p = thumb.Picture;
        // Samples next to the left and right edges, well away from the middle, where scaling
        // blends the two colours.
        EXPECT_TRUE(near(p.pixel(1, p.height() / 2), c.Left)) << std::hex << p.pixel(1, p.height() / 2);
        EXPECT_TRUE(near(p.pixel(p.width() - 2, p.height() / 2), c.Right))
            << std::hex << p.pixel(p.width() - 2, p.height() / 2);
    }
    // Every cell paints, the empty ones with their title only.
    EXPECT_FALSE(view.viewport()->grab().toImage().isNull());
    EXPECT_EQ(view.Thumb(5).Title, QStringLiteral("cut.jpg"));
}

// Supplies ten pictures, enough for a scan to be interrupted midway, and a subfolder with four
// more. The subfolder's pictures do not count towards the parent's ten.
class ScanInterrupted : public ImagePreview {
protected:
    void SetUp() override
    {
        ImagePreview::SetUp();
        for (int i = 0; i < 10; ++i)
            png(QStringLiteral("p%1.png").arg(i), 40, 30);
        ASSERT_TRUE(QDir(pictures.path()).mkdir(QStringLiteral("other")));
        for (int i = 0; i < 4; ++i)
            png(QStringLiteral("other/q%1.png").arg(i), 20, 20);
    }
    // Opens the grid with `during` run inside the report of each file, after the
    // window's own handler.
    TThumbForm *openWith(std::function<void(TThumbForm &, int position)> during)
    {
        TThumbForm *window = openThumbnails(pictures.path());
        // The window's own handler must still run, since it pumps events and passes on a stop. It
        // goes first, and nothing may follow the test's action, which may have deleted the window.
        // Both functions are captured by value because they outlive this call.
        auto own = window->Thumbview1->OnScanProgress;
        window->Thumbview1->OnScanProgress = [own, during, window](int position, bool &stop) {
            own(position, stop);
            during(*window, position);
        };
        return window;
    }
};

TEST_F(ScanInterrupted, StopLoadingEndsAfterTheFileWhoseReportSawIt)
{
    TThumbForm *window = openWith([](TThumbForm &, int) {});
    auto withStop = window->Thumbview1->OnScanProgress;
    // Wraps the handler once more so that the click is queued before the window's own handler
    // runs. Report 3 therefore sees it itself, and since the reported file is still added, the
    // scan ends with three.
    window->Thumbview1->OnScanProgress = [withStop, window](int position, bool &stop) {
        EXPECT_TRUE(window->Button2->isVisible());
        EXPECT_FALSE(window->Button1->isVisible());
        // The click waits in the queue until the report pumps events.
        if (position == 3)
            QMetaObject::invokeMethod(window->Button2, &QPushButton::click, Qt::QueuedConnection);
        withStop(position, stop);
    };
    ASSERT_TRUE(scanned(window, 3));
    EXPECT_TRUE(window->Button2->isHidden());
    EXPECT_TRUE(window->Button1->isVisible());
    EXPECT_EQ(window->Thumbview1->Directory(), pictures.path());
}

TEST_F(ScanInterrupted, AFolderChangeDuringAScanWaitsForTheNextChange)
{
    const QString other = path(QStringLiteral("other"));
    TThumbForm *window = openWith([&](TThumbForm &, int position) {
        // The request made during the scan neither cuts it short nor replaces the folder: all ten
        // pictures arrive. A second call, once the view is idle, is what switches to the other
        // folder.
        if (position == 2)
            tools->ImagePreviewFolderChange(other);
    });
    ASSERT_TRUE(scanned(window, 10));
    EXPECT_EQ(window->Thumbview1->Directory(), pictures.path());
    tools->ImagePreviewFolderChange(other);
    ASSERT_TRUE(scanned(window, 4));
    EXPECT_TRUE(SameFolder(window->Thumbview1->Directory(), other));
    EXPECT_EQ(QFileInfo(window->Thumbview1->Thumb(0).Filename).fileName(), QStringLiteral("q0.png"));
}

TEST_F(ScanInterrupted, ClosingDuringAScanHidesAtOnceAndFreesOnceTheScanEnds)
{
    QPointer<TThumbForm> closed;
    int addedAtClose = -1;
    TThumbForm *window = openWith([&](TThumbForm &form, int position) {
        if (position == 2) {
            // Closing hides the window at once, but the object must outlive the report it is being
            // closed from, so its members can still be read here.
            form.close();
            EXPECT_FALSE(form.isVisible());
            EXPECT_FALSE(context.ThumbFormOpen());
            addedAtClose = form.Thumbview1->Count();
        }
    });
    closed = window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed; }, 20000));
    // Reports count from 1 and come before their file is added, so at report 2 the grid holds one
    // picture.
    EXPECT_EQ(addedAtClose, 1);
    EXPECT_FALSE(context.ThumbFormOpen());
    // Closing in the middle of a scan still writes the slider's value to the settings.
    EXPECT_EQ(context.Ini().ReadInteger(QStringLiteral("Thumbs"), QStringLiteral("ssize"), -1), 55);

    // A window deleted outright under its scan (its owner went) ends the scan too.
    QPointer<TThumbForm> deleted;
    TThumbForm *second = openWith([&](TThumbForm &form, int position) {
        if (position == 2)
            delete &form;
    });
    ASSERT_NE(second, window);
    deleted = second;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !deleted; }, 20000));

    // The main window hiding as it closes stops the scan.
    context.MainWindow().show();
    bool armed = true;
    TThumbForm *third = openWith([&](TThumbForm &, int position) {
        // The handler stays installed for the later scan, which also reaches position 4. Without
        // the flag it would hide the main window again and stop that scan too.
        if (armed && position == 4) {
            armed = false;
            context.MainWindow().hide();
        }
    });
    // The report that sees the hide still adds its file.
    ASSERT_TRUE(scanned(third, 5));
    context.MainWindow().show();
    // The grid still has the stopped folder as its directory. Clearing it first lets Dirchange
    // load the same folder afresh, this time to all ten pictures.
    third->Thumbview1->SetDirectory(QString());
    third->Dirchange();
    EXPECT_TRUE(scanned(third, 10)) << "a shown main window lets the next scan run";
    context.MainWindow().hide();
}

TEST_F(ImagePreview, AnOpenedPictureShowsAloneInANewOrOpenWindow)
{
    const QString photo = png(QStringLiteral("shot.png"), 120, 80);
    WriteFile(path(QStringLiteral("dot.gif")), MinimalGif(3, 2, qRgb(0, 0, 255)));
    png(QStringLiteral("other.png"), 10, 10);
    listFolder(pictures.path());

    // No window is open yet, so this call creates one that starts with the single picture instead
    // of the grid.
    tools->ShowImagePreview(photo);
    TThumbForm *window = tools->Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(context.ThumbFormOpen());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->ThumbsRB->isChecked());
    EXPECT_TRUE(window->IMageBox->isVisible());
    EXPECT_EQ(window->SingleImagePath, photo);
    EXPECT_EQ(window->Image1->size(), QSize(120, 80));
    EXPECT_EQ(window->FWidth->text(), QStringLiteral("Dimensions: 120 x 80 pixels"));

    // The open window, in thumbnail mode, switches to the picture; a GIF plays there.
    window->ThumbsRB->setChecked(true);
    // setChecked() does not emit clicked(), so the test calls the handler itself to bring up the
    // grid.
    window->SingleImageRBClick();
    ASSERT_TRUE(scanned(window, 3));
    tools->ShowImagePreview(path(QStringLiteral("dot.gif")));
    EXPECT_EQ(tools->Window(), window);
    EXPECT_FALSE(window->ThumbsRB->isChecked());
    EXPECT_EQ(window->SingleImagePath, path(QStringLiteral("dot.gif")));
    EXPECT_TRUE(window->Image1->movie());
    EXPECT_EQ(window->FWidth->text(), QStringLiteral("Dimensions: 3 x 2 pixels"));

    // A photo too big to decode whole shows at half its size, with its own dimensions.
    ASSERT_TRUE(WriteJpeg(path(QStringLiteral("huge.jpg")), 9000, 7000, TJpegInk::Grey,
                          [](int x, int) { return x < 4500 ? 0xff000000 : 0xffffffff; }, 30));
    tools->ShowImagePreview(path(QStringLiteral("huge.jpg")));
    // Half of 9000 x 7000 is 4500 x 3500; the label must keep giving the file's own size.
    EXPECT_EQ(window->Image1->size(), QSize(4500, 3500));
    EXPECT_EQ(window->FWidth->text(), QStringLiteral("Dimensions: 9000 x 7000 pixels"));

    // A damaged picture shows nothing, and says why in place of its size.
    WriteFile(path(QStringLiteral("bad.png")), "not a png");
    tools->ShowImagePreview(path(QStringLiteral("bad.png")));
    EXPECT_FALSE(window->Image1->movie());
    EXPECT_EQ(window->FWidth->text(), QStringLiteral("Dimensions: not a JPEG, PNG or GIF picture that can be read"));
}

// A picture the preview refuses is blank in the grid and alone; its
// "Dimensions:" give the reason.
TEST_F(ImagePreview, ARefusedPictureSaysWhyInPlaceOfItsSize)
{
    // At 100 million pixels this one is refused for its size, which is known and can be named in
    // the message. The b.jpg bytes yield no size, so the message for it gives only the reason.
    WriteFile(path(QStringLiteral("a.gif")), MinimalGif(10000, 10000, qRgb(0, 0, 255)));
    WriteFile(path(QStringLiteral("b.jpg")), QByteArray(3000, '\x5a'));
    png(QStringLiteral("c.png"), 20, 10);
    struct Case {
        const char *name, *dimensions;
    } cases[] = {
        {"a.gif", "Dimensions: 10000 x 10000 pixels, too many to show"},
        {"b.jpg", "Dimensions: not a JPEG, PNG or GIF picture that can be read"},
        {"c.png", "Dimensions: 20 x 10 pixels"},
    };
    TThumbForm *window = openThumbnails(pictures.path());
    ASSERT_TRUE(window);
    ASSERT_TRUE(scanned(window, 3));
    TThumbview &view = *window->Thumbview1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        // The first two pictures are refused and leave their cells blank; c.png is the control
        // case.
        EXPECT_EQ(view.Thumb(i).Picture.isNull(), i < 2);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, i));
        ASSERT_EQ(view.Selected(), i);
        EXPECT_EQ(window->FWidth->text(), QString::fromLatin1(cases[i].dimensions));
        // The same text must appear by both routes, through a press in the grid and through
        // opening the picture alone.
        tools->ShowImagePreview(path(QString::fromLatin1(cases[i].name)));
        EXPECT_EQ(window->FWidth->text(), QString::fromLatin1(cases[i].dimensions));
        // Goes back to the grid, as the next pass presses a cell there.
        window->ThumbsRB->setChecked(true);
        window->SingleImageRBClick();
    }
}

TEST_F(ImagePreview, TheSliderAndThePlacementAreKeptInTheSettings)
{
    png(QStringLiteral("a.png"), 10, 10);
    TThumbForm *window = openThumbnails(pictures.path());
    ASSERT_TRUE(window && scanned(window, 1));
    window->TrackBar1->setValue(70);
    EXPECT_EQ(window->Thumbview1->Size(), 70);
    EXPECT_EQ(window->Thumbview1->Geometry().Cell, QSize(140, 140));
    window->move(40, 50);
    QPointer<TThumbForm> old(window);
    window->Button1->click();
    EXPECT_FALSE(context.ThumbFormOpen());
    // The window is freed some time after it closes. Waiting for that ensures that the one opened
    // below is new and takes its slider value from the settings.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !old; }, 10000));
    const TIniFile &ini = context.Ini();
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Thumbs"), QStringLiteral("ssize"), -1), 70);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Thumbs"), QStringLiteral("Width")));

    TThumbForm *again = openThumbnails(pictures.path());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->TrackBar1->value(), 70);
    EXPECT_EQ(again->Thumbview1->Size(), 70);
}

} // namespace
