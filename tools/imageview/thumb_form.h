// The image preview window and the module that owns it: a grid of the current
// folder's thumbnails that follows the main window's folder tree and file list,
// or one picture at its natural size, with its name and pixel size.
#pragma once

#include "shell/common/service_defaults.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QMovie;
class QPushButton;
class QScrollArea;
class QSlider;

namespace orv {

class TShellContext;
class TThumbview;

class TThumbForm : public QWidget {
    Q_OBJECT
public:
    TThumbForm(TShellContext &mainForm, QWidget *parent);
    ~TThumbForm() override;

    // Follows the main window: the folder its tree shows, the file its list selects.
    void Dirchange();
    void SingleImageRBClick();
    void TrackBar1Change();
    void Button1Click();
    void Button2Click();
    void Thumbview1StartScanning(int maximum);
    void Thumbview1ScanProgress(int position, bool &stop);
    void Thumbview1StopScanning();
    void Thumbview1MouseDown();
    void Thumbview1DblClick();
    // index -1 clears, -2 the single image, else that thumbnail.
    void updateinfo(int index);

    // Switches to the single image and shows the file there.
    void ShowSingleImage(const QString &fileName);
    // The folder the main window's tree shows; Dirchange takes it from here.
    QString TreeFolder;
    // Closed by the user; the window frees itself once no scan runs in it.
    bool Closed() const { return FClosed; }

    TThumbview *Thumbview1 = nullptr;
    QScrollArea *IMageBox = nullptr;
    QLabel *Image1 = nullptr;
    QCheckBox *ThumbsRB = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *Fname = nullptr, *FWidth = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    // The picture single-image mode shows, and its size in its file.
    QString SingleImagePath;
    QSize SingleImageSize;
    // Why the single image shows no picture; empty when it shows one.
    QString SingleImageProblem;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyMode();
    void loadSingleImage(const QString &fileName);
    QString selectedListFile() const;
    void clearListSelection();

    TShellContext &MainForm;
    QMovie *FMovie = nullptr;
    bool FClosed = false, FStopScan = false;
};

class TImageViewTools : public TDefaultSiteTools {
public:
    explicit TImageViewTools(TShellContext &mainForm);
    ~TImageViewTools() override;
    void ShowImagePreview(const QString &fileName) override;
    void ImagePreviewFolderChange(const QString &folder) override;
    bool ShowThumbnailWindow(const QString &folder) override;
    // The window while it is open, for the tests.
    TThumbForm *Window() const { return FWindow; }

private:
    TThumbForm &openWindow();

    TShellContext &FMainForm;
    QPointer<TThumbForm> FWindow;
};

} // namespace orv
