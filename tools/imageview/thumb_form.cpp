/*
 * Shows the images of a folder as a grid of thumbnails, or one picture alone, and keeps the choice
 * in step with the main window's file list in both directions. TImageViewTools opens the window or
 * reuses an open one, sets TreeFolder and then has the window load; Dirchange brings the mode in
 * use up to date from TreeFolder and the list. Scanning a folder processes events, so the window
 * can be closed or even destroyed in the middle of its own methods. QPointer guards cover
 * destruction, and FClosed puts off deletion until a running scan has ended.
 */
#include "tools/imageview/thumb_form.h"

#include "platform/file_filters.h"
#include "platform/file_listing.h"
#include "platform/ini_file.h"
#include "platform/picture_loader.h"
#include "platform/translation.h"
#include "platform/window_placement.h"
#include "shell/common/shell_context.h"
#include "tools/imageview/thumb_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace orv {

namespace {

const QString kThumbs = QStringLiteral("Thumbs");
// Used when the settings hold no position; the slider runs from 0 to 100.
constexpr int kDefaultSliderPosition = 55;

// The folder the main window's tree has selected, or empty.
QString treeSelection(TShellContext &mainForm)
{
    const QModelIndex node = mainForm.DirTree().currentIndex();
    return node.isValid() ? node.data(QFileSystemModel::FilePathRole).toString() : QString();
}

// Raises the window again once the main window is on the screen: a window
// manager stacks a window mapped later above one raised before it.
class TRaiseOverMainWindow final : public QObject {
public:
    // Owned by the window it raises, so it goes away with it if the main window never appears.
    TRaiseOverMainWindow(QWidget &window, QWidget &main) : QObject(&window), FWindow(window), FMain(main)
    {
        // The native window may not exist before the first show, so the widget is watched too, and
        // watchNative tries again on its Show event.
        main.installEventFilter(this);
        watchNative();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &FMain && event->type() == QEvent::Show)
            watchNative();
        else if (watched == FNative && event->type() == QEvent::Expose && FNative->isExposed())
            QTimer::singleShot(0, this, [this] { raiseWindow(); });
        // Events are only observed here; returning false lets them go on to their receiver.
        return false;
    }

private:
    void watchNative()
    {
        QWindow *native = FMain.windowHandle();
        // Without a native window there is nothing to watch yet, and one already watched needs no
        // second look.
        if (!native || native == FNative)
            return;
        FNative = native;
        native->installEventFilter(this);
        // A window already exposed may send no further Expose event, so the raise is queued right
        // away. The zero timer lets the current event finish first, and is dropped if this object
        // is deleted before it fires.
        if (native->isExposed())
            QTimer::singleShot(0, this, [this] { raiseWindow(); });
    }
    void raiseWindow()
    {
        if (FWindow.isVisible())
            FWindow.raise();
        // One raise is enough; deleting the object also removes its event filters.
        deleteLater();
    }

    QWidget &FWindow;
    QWidget &FMain;
    QPointer<QWindow> FNative;
};

} // namespace

TThumbForm::TThumbForm(TShellContext &mainForm, QWidget *parent) : QWidget(parent, Qt::Tool), MainForm(mainForm)
{
    setObjectName(QStringLiteral("ThumbForm"));
    setWindowTitle(Translate(QStringLiteral("Image preview")));

    Thumbview1 = new TThumbview(this);
    Thumbview1->setObjectName(QStringLiteral("Thumbview1"));
    Thumbview1->SetMaxWidth(200);
    Thumbview1->SetMaxHeight(200);
    Thumbview1->SetScrollMode(Tscrollmode::SMVertical);
    Thumbview1->SetSorted(true);
    Thumbview1->SetAlignView(Tviewtype::VTNormal);
    Thumbview1->AutoScrolling = false;
    Thumbview1->SetThumbGap(1);

    IMageBox = new QScrollArea(this);
    IMageBox->setObjectName(QStringLiteral("IMageBox"));
    // Created without a parent because setWidget hands the label to the scroll area, which then
    // owns it.
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    IMageBox->setWidget(Image1);
    IMageBox->hide();

    ThumbsRB = new QCheckBox(Translate(QStringLiteral("Thumbnails")), this);
    ThumbsRB->setChecked(true);
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setRange(0, 100);
    TrackBar1->setTickInterval(10);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setPageStep(10);
    Fname = new QLabel(this);
    FWidth = new QLabel(this);
    Fname->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Button1 = new QPushButton(Translate(QStringLiteral("Ok")), this);
    Button2 = new QPushButton(Translate(QStringLiteral("Stop loading")), this);
    Button2->hide();

    auto *controls = new QHBoxLayout;
    controls->addWidget(ThumbsRB);
    controls->addWidget(TrackBar1, 1);
    controls->addStretch(0);
    controls->addWidget(Button2);
    controls->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Thumbview1, 1);
    layout->addWidget(IMageBox, 1);
    layout->addLayout(controls);
    layout->addWidget(Fname);
    layout->addWidget(FWidth);

    Thumbview1->OnStartScanning = [this](int maximum) { Thumbview1StartScanning(maximum); };
    Thumbview1->OnScanProgress = [this](int position, bool &stop) { Thumbview1ScanProgress(position, stop); };
    Thumbview1->OnStopScanning = [this] { Thumbview1StopScanning(); };
    Thumbview1->OnMouseDown = [this] { Thumbview1MouseDown(); };
    Thumbview1->OnDblClick = [this] { Thumbview1DblClick(); };
    // The second half of closeEvent: a window closed during a scan could not be freed then, and is
    // freed here.
    Thumbview1->OnScanEnded = [this] {
        if (FClosed)
            deleteLater();
    };
    connect(ThumbsRB, &QCheckBox::clicked, this, [this] { SingleImageRBClick(); });
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // The viewport and the label are watched for double clicks, which lead back to the grid, and
    // the main window for being hidden and shown.
    IMageBox->viewport()->installEventFilter(this);
    Image1->installEventFilter(this);
    MainForm.MainWindow().installEventFilter(this);

    const TIniFile &ini = MainForm.Ini();
    RestoreWindowPlacement(ini, *this, kThumbs, QString(), QSize(680, 620), parent);
    // A stored 300 becomes 100 and a stored -5 becomes 0.
    TrackBar1->setValue(std::clamp(ini.ReadInteger(kThumbs, QStringLiteral("ssize"), kDefaultSliderPosition), 0, 100));
    // setValue signals only a change, so a stored 0, which equals the slider's starting value,
    // would otherwise never reach the grid.
    TrackBar1Change();
    updateinfo(-1);
}

TThumbForm::~TThumbForm() = default;

void TThumbForm::applyMode()
{
    const bool thumbs = ThumbsRB->isChecked();
    Thumbview1->setVisible(thumbs);
    TrackBar1->setVisible(thumbs);
    IMageBox->setVisible(!thumbs);
}

// Gives the full name of the file the list stands on, or an empty string when there is none.
QString TThumbForm::selectedListFile() const
{
    const QItemSelectionModel *selection = MainForm.FileListView().selectionModel();
    if (!selection)
        return {};
    // A click makes its entry current before it selects it, and the list reports the first.
    int row = selection->currentIndex().isValid() ? selection->currentIndex().row() : -1;
    // Selected entries count only when there is no current one, and then the lowest row wins: with
    // rows 7, 3 and 5 selected, row goes from -1 to 7, then 3, and stays there.
    for (const QModelIndex &index : selection->selectedIndexes())
        if (row < 0 || (!selection->currentIndex().isValid() && index.row() < row))
            row = index.row();
    const TFileListing &listing = MainForm.Listing();
    return row >= 0 && row < listing.Count() ? listing.GetFullName(row) : QString();
}

void TThumbForm::clearListSelection()
{
    // Both must be cleared: selectedListFile prefers the current entry, so clearing the selection
    // alone would leave it reporting the old file.
    if (QItemSelectionModel *selection = MainForm.FileListView().selectionModel()) {
        selection->clearSelection();
        selection->clearCurrentIndex();
    }
}

void TThumbForm::Dirchange()
{
    QPointer<TThumbForm> alive(this);
    applyMode();
    if (ThumbsRB->isChecked()) {
        // The folder is scanned again only when it differs from the one shown; otherwise just the
        // selection is brought up to date.
        if (!SameFolder(Thumbview1->Directory(), TreeFolder)) {
            Thumbview1->SetDirectory(TreeFolder);
            // The scan processes events, so the window may be gone by now, and no member may be
            // touched before this check.
            if (!alive)
                return;
        }
        const QString file = selectedListFile();
        // Stays -1 when the list stands on no image or on one the grid lacks; the grid then shows
        // no selection and the labels go blank.
        int index = -1;
        if (IsImageFile(file)) {
            const QString name = QFileInfo(file).fileName();
            for (int i = 0; i < Thumbview1->Count() && index < 0; ++i)
                if (QFileInfo(Thumbview1->Thumb(i).Filename).fileName() == name)
                    index = i;
        }
        Thumbview1->SetSelected(index);
        updateinfo(index);
        return;
    }
    const QString file = selectedListFile();
    // The picture on show is not loaded again, and moving to a file that is no image leaves it in
    // place.
    if (IsImageFile(file) && file != SingleImagePath) {
        loadSingleImage(file);
        updateinfo(-2);
    }
}

void TThumbForm::SingleImageRBClick()
{
    // The box is connected through clicked, which setChecked does not emit, so code that sets the
    // tick itself calls this method afterwards.
    applyMode();
    Dirchange();
}

void TThumbForm::ShowSingleImage(const QString &fileName)
{
    // Goes past Dirchange, so the file shown need not be the one selected in the list.
    ThumbsRB->setChecked(false);
    applyMode();
    loadSingleImage(fileName);
    updateinfo(-2);
}

void TThumbForm::loadSingleImage(const QString &fileName)
{
    // Stored even if loading then fails, so Dirchange does not try the same file again each time
    // it is called.
    SingleImagePath = fileName;
    // The label lets go of the old movie before it is deleted.
    Image1->setMovie(nullptr);
    delete FMovie;
    FMovie = nullptr;
    Image1->clear();
    // The loader answers first: it refuses damaged files and pictures too big to hold.
    TLoadedPicture loaded = LoadPicture(fileName);
    // A photo too big to hold whole shows decoded at a half, a quarter or an eighth of its size.
    const QSize original = loaded.OriginalSize;
    // The product is taken in 64 bits, as 50000 by 50000 is 2,500,000,000 and would overflow an
    // int.
    if (loaded.Picture.isNull() && IsJpegFile(fileName) && original.isValid()
        && qint64(original.width()) * original.height() > kPictureMaxPixels) {
        // Stops at the first size that loads: 20000 x 16000 is tried as 10000 x 8000, then 5000 x
        // 4000, then 2500 x 2000.
        for (int part = 2; part <= 8 && loaded.Picture.isNull(); part *= 2)
            loaded.Picture = LoadPicture(fileName, original / part).Picture;
    }
    SingleImageProblem = PictureProblem(fileName, loaded);
    if (loaded.Picture.isNull()) {
        // An empty QSize has a width of -1, which makes updateinfo show the problem text instead
        // of dimensions.
        SingleImageSize = QSize();
        Image1->resize(0, 0);
        return;
    }
    // The labels give the size of the original, even when the picture was decoded smaller; the
    // label widget below takes the decoded size.
    SingleImageSize = loaded.OriginalSize.isValid() ? loaded.OriginalSize : loaded.Picture.size();
    if (IsGifFile(fileName)) {
        FMovie = new QMovie(fileName, QByteArray(), this);
        if (FMovie->isValid()) {
            Image1->setMovie(FMovie);
            FMovie->start();
        } else {
            // When the movie cannot be played, the still image loaded above is shown instead.
            delete FMovie;
            FMovie = nullptr;
        }
    }
    if (!FMovie)
        Image1->setPixmap(QPixmap::fromImage(loaded.Picture));
    Image1->resize(loaded.Picture.size());
}

void TThumbForm::TrackBar1Change()
{
    Thumbview1->SetSize(TrackBar1->value());
}

void TThumbForm::Button1Click()
{
    close();
}

void TThumbForm::Button2Click()
{
    // Hiding this button is itself the stop request: Thumbview1ScanProgress tests whether it is
    // hidden.
    Button2->hide();
    Button1->show();
}

void TThumbForm::Thumbview1StartScanning(int)
{
    // Showing the button also resets the stop request from an earlier scan. Events are processed
    // so that the swap appears before the scan goes on.
    Button2->show();
    Button1->hide();
    QCoreApplication::processEvents();
}

void TThumbForm::Thumbview1ScanProgress(int, bool &stop)
{
    QPointer<TThumbForm> alive(this);
    QCoreApplication::processEvents();
    // Once the window is destroyed only the locals and the caller's stop flag may be used, hence
    // the early return.
    if (!alive) {
        stop = true;
        return;
    }
    // A scan stops when the window was closed, the main window was hidden, or the stop button was
    // pressed.
    stop = FClosed || FStopScan || Button2->isHidden();
}

void TThumbForm::Thumbview1StopScanning()
{
    Button2->hide();
    Button1->show();
}

void TThumbForm::Thumbview1MouseDown()
{
    const int selected = Thumbview1->Selected();
    // A click beside the thumbnails clears the labels and the list's selection as well.
    if (selected < 0) {
        updateinfo(-1);
        clearListSelection();
        return;
    }
    updateinfo(selected);
    const QString name = QFileInfo(Thumbview1->Thumb(selected).Filename).fileName();
    const TFileListing &listing = MainForm.Listing();
    // The list is matched by file name without its folder, and the first match is taken; found
    // stays -1 if there is none.
    int found = -1;
    for (int row = 0; row < listing.Count() && found < 0; ++row)
        if (listing.GetName(row) == name)
            found = row;
    QTreeView &list = MainForm.FileListView();
    if (!list.model() || !list.selectionModel())
        return;
    const QString current = selectedListFile();
    // The list already stands on this file, so it is left alone rather than cleared and selected
    // again.
    if (found >= 0 && current == listing.GetFullName(found))
        return;
    QPointer<TThumbForm> alive(this);
    clearListSelection();
    // Clearing the selection emits signals whose handlers may close the window, so alive is tested
    // first. The row came from the listing and is checked against the model before it is used
    // there.
    if (!alive || found < 0 || found >= list.model()->rowCount())
        return;
    const QModelIndex entry = list.model()->index(found, 0);
    list.selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list.scrollTo(entry);
}

void TThumbForm::Thumbview1DblClick()
{
    // setChecked emits no clicked signal, so the click handler is called by hand.
    ThumbsRB->setChecked(!ThumbsRB->isChecked());
    SingleImageRBClick();
}

void TThumbForm::updateinfo(int index)
{
    QString path, problem;
    int width = 0, height = 0;
    // An index of -2 means the single picture, 0 and up a thumbnail, and other values, such as -1,
    // leave the path and size blank. A thumbnail of 1920 by 1080 gives "1920 x 1080 pixels" before
    // translation.
    if (index == -2) {
        path = SingleImagePath;
        width = SingleImageSize.width();
        height = SingleImageSize.height();
        problem = SingleImageProblem;
    } else if (index >= 0 && index < Thumbview1->Count()) {
        const TThumbNail &thumb = Thumbview1->Thumb(index);
        path = thumb.Filename;
        width = thumb.ImageWidth;
        height = thumb.ImageHeight;
        problem = thumb.Problem;
    }
    Fname->setText(Translate(QStringLiteral("Filename: ")) + path);
    QString dimensions = Translate(QStringLiteral("Dimensions: "));
    if (width > 0)
        dimensions += QString::number(width) + QStringLiteral(" x ") + QString::number(height)
                      + Translate(QStringLiteral(" pixels"));
    else if (!path.isEmpty())
        dimensions += problem; // a refused picture says why
    FWidth->setText(dimensions);
}

void TThumbForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (FClosed)
        return;
    TIniFile &ini = MainForm.Ini();
    // A failure to write the settings is reported in the status line and does not keep the window
    // open.
    try {
        SaveWindowPlacement(ini, *this, kThumbs, QString());
        ini.WriteInteger(kThumbs, QStringLiteral("ssize"), TrackBar1->value());
    } catch (const EIniFileError &e) {
        MainForm.ShowStatusMessage(e.text);
    }
    // Set before Busy is asked, so a scan still running finds it at its next progress call.
    FClosed = true;
    MainForm.ThumbFormOpen() = false;
    // A scan under way stops at its next file and frees the window as it ends.
    if (!Thumbview1->Busy())
        deleteLater();
}

bool TThumbForm::eventFilter(QObject *watched, QEvent *event)
{
    // A hide that comes from the window system, such as minimizing, is spontaneous and leaves the
    // scan running. Returning false passes the event on to the main window.
    if (watched == &MainForm.MainWindow()) {
        // Closing the main window hides it; a scan stops there.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            FStopScan = true;
        else if (event->type() == QEvent::Show)
            FStopScan = false;
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        Thumbview1DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TImageViewTools::TImageViewTools(TShellContext &mainForm) : TDefaultSiteTools(mainForm), FMainForm(mainForm) {}

TImageViewTools::~TImageViewTools()
{
    // The window is a child of the main window and may already be gone; the pointer is then null
    // and the delete does nothing.
    delete FWindow.data();
}

TThumbForm &TImageViewTools::openWindow()
{
    if (!FWindow || FWindow->Closed()) {
        // A closed window frees itself; one whose scan still unwinds is left to it.
        FWindow = new TThumbForm(FMainForm, &FMainForm.MainWindow());
        FWindow->TreeFolder = treeSelection(FMainForm);
    }
    FMainForm.ThumbFormOpen() = true;
    FWindow->show();
    FWindow->raise();
    QWidget &main = FMainForm.MainWindow();
    // A main window already on the screen needs no second raise. The helper belongs to the preview
    // window and deletes itself when done.
    if (!main.windowHandle() || !main.windowHandle()->isExposed())
        new TRaiseOverMainWindow(*FWindow, main);
    return *FWindow;
}

void TImageViewTools::ShowImagePreview(const QString &fileName)
{
    TThumbForm &window = openWindow();
    // The grid a tick of "Thumbnails" brings shows the picture's folder, wherever
    // the folder tree stands; the tree's next change takes the grid along again.
    window.TreeFolder = QFileInfo(fileName).absolutePath();
    window.ShowSingleImage(fileName);
}

void TImageViewTools::ImagePreviewFolderChange(const QString &folder)
{
    // Changes in the folder tree do not open a window; they only move one that is open.
    if (!FWindow || FWindow->Closed())
        return;
    FWindow->TreeFolder = folder;
    FWindow->Dirchange();
}

bool TImageViewTools::ShowThumbnailWindow(const QString &folder)
{
    TThumbForm &window = openWindow();
    // Set before the click handler runs, since Dirchange reads it to decide which folder to scan.
    window.TreeFolder = folder;
    QPointer<TThumbForm> alive(&window);
    window.ThumbsRB->setChecked(true);
    window.SingleImageRBClick();
    // The scan inside the call above processes events, so the user may have closed the window
    // before it returned; the result is then false.
    return alive && !alive->Closed();
}

} // namespace orv
