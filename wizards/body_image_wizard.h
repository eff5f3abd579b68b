// The dialog of the body and image wizards: one page builds the BODY tag over
// a live preview of its colours and background, the other the IMG tag over a
// preview of the picture with a check of its size.
#pragma once

#include "platform/picture_loader.h"
#include "wizards/font_link_output.h"
#include "wizards/wizard_call.h"
#include "wizards/wizard_routines.h"

#include <QStyledItemDelegate>

#include <functional>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace orv {

class TColorComboBox;
class TGradPan;
class TSpinField;

using TPictureLoad = std::function<TLoadedPicture(const QString &path, QSize wanted)>;

// Draws the entries of a recent-picture list: a 20 x 20 thumbnail, made the
// first time the entry is drawn and kept on it, then the text at left + 28.
// Lists that show the same entries share what is made, entry by entry.
class TImageListDelegate : public QStyledItemDelegate {
public:
    enum { kThumbnailState = Qt::UserRole + 10, kThumbnail };
    enum TState { NotMade = 0, NoThumbnail, Made };

    TImageListDelegate(QObject *parent, TPictureLoad load);

    void SetDrawImages(bool drawImages) { FDrawImages = drawImages; }
    // The lists the thumbnails are kept on, this one's first.
    void SetLists(const QList<QComboBox *> &lists) { FLists = lists; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void makeThumbnail(const QModelIndex &index) const;

    TPictureLoad FLoad;
    bool FDrawImages = true;
    QList<QComboBox *> FLists;
};

class TForm2 : public TWizardDialog {
public:
    explicit TForm2(QWidget *owner);
    ~TForm2() override;

    void SelectPage(const QString &page) override;
    void pcChange() override;
    void done(int result) override;

    // Every picture the dialog reads comes through here.
    TPictureLoad PictureLoader = [](const QString &path, QSize wanted) { return LoadPicture(path, wanted); };

    // Routines of the body page.
    void AddColorToCombos(const QString &name, qint32 color);
    qint32 ComboColorOrDefault(TColorComboBox *list) const;
    void UpdateBodyPreview();
    void updateimg();
    void updateimg2();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBodySheet();
    QWidget *buildImageSheet();
    QComboBox *imageList(QWidget *page, const char *name, const char *editName);
    void setUpBodySheet();
    void setUpImageSheet();
    QColorDialog &colorDialog();

    // The typed text and the list's selection kept in step.
    void syncSelection(QComboBox *list);
    void BtnCCB1Click(TColorComboBox *list);
    void pickPicture(QComboBox *list);
    void checkSizes();
    void sizeTyped();
    void restoreSizes();
    void Edit2Change(QWidget *sender);
    void stopMovie();
    void OkBtnClick();
    void bodyOk(TWizardText &output);
    void imageOk(TWizardText &output);
    // The local, existing picture file a typed name stands for (a relative name
    // lies beside the document, as its link does); empty for any other name.
    QString pictureFile(const QString &name) const;

    bool FUseColorName = true, FDrawImages = true;
    TAttributeList FAttributes;
    QString FLastPreviewed;
    // The previewed picture's size; empty when no picture is previewed.
    QSize FPictureSize;
    // "Width:" was unticked because no size could be read, not by the user.
    bool FSizeUnticked = false;
    // The user typed a size, or the edited tag had one: no source unticks it.
    bool FSizeGiven = false;
    bool FSyncing = false;

    QStackedWidget *pc;
    QWidget *bodysheet, *ImageSheet;

    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *Button4;
    TColorComboBox *CCB1, *CCB2, *CCB3, *CCB4, *CCB5;
    QGroupBox *Colors;
    QComboBox *ComboBox2;
    QLineEdit *Edit8, *Edit9, *Edit4, *Edit5;
    TGradPan *Panel3;
    QLabel *text, *link, *vlink, *alink;
    QCheckBox *AMCheckBox1;

    QComboBox *ComboBox4, *ComboBox5;
    QLineEdit *Edit11, *Edit12;
    QCheckBox *Edit12CB;
    QPushButton *Button1, *Button3;
    QCheckBox *CheckBox1;
    TSpinField *SpinEdit1, *SpinEdit2;
    QCheckBox *Edit2CB, *ComboBox3CB, *Edit3CB, *Edit7CB, *Edit10CB, *Edit6CB, *CheckBox7;
    QLineEdit *Edit2, *Edit3, *Edit7, *Edit10, *Edit6;
    QComboBox *ComboBox3;
    QScrollArea *ScrollBox1;
    QLabel *Image2, *Label5;
    QMovie *FMovie = nullptr;

    QPushButton *OkBtn, *CancelBtn;
    QColorDialog *ColorDialog = nullptr;
};

// The entry points' dialog maker.
TWizardDialog *CreateForm2(QWidget *owner);

} // namespace orv
