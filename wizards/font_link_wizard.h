// The dialog of the font, basefont, colour, anchor, e-mail link and link
// wizards: one page per kind of tag, the mode told by the caption the entry
// point gave it.
#pragma once

#include "wizards/wizard_call.h"
#include "wizards/wizard_routines.h"

#include <QLineEdit>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace orv {

class TColorComboBox;

// A one-line field that keeps the text it was given: shown on one line, and
// handed back character for character, line breaks and all, until the user
// changes what it shows.
class TKeptTextEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    void SetKeptText(const QString &text);
    QString Value() const;

private:
    QString FKept, FShown;
};

class TForm1 : public TWizardDialog {
public:
    explicit TForm1(QWidget *owner);

    void SelectPage(const QString &page) override;
    void pcChange() override;

private:
    enum class TMode { None, Font, Basefont, Color, Anchor, Email, Link };

    QWidget *buildFontSheet();
    QWidget *buildAnchorSheet();
    QWidget *buildLinkSheet();

    bool isCaption(const char *english) const;
    void setUpFontSheet();
    void setUpAnchorSheet();
    void setUpLinkSheet();
    void selectColor(const TColorListItem &item);
    // The entry the colour list's text names exactly, or -1.
    int selectedColorIndex() const;
    QColorDialog &colorDialog();

    void Button5Click();
    void Button3Click();
    void Edit1Change();
    void Edit2Change();
    void AMCheckBox1Click(bool checked);
    void Edit5Change(QWidget *sender);
    void Button1Click();
    void OkBtnClick();

    TMode FMode = TMode::None;
    bool FUseColorName = true;
    TAttributeList FAttributes;

    QStackedWidget *pc;
    QWidget *fontsheet, *AnchorSheet, *Linksheet;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4;
    TColorComboBox *ColorComboBox1;
    QPushButton *Button5;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QComboBox *Edit1;
    TKeptTextEdit *Edit2;
    QLineEdit *Edit3;
    QLabel *Label6, *Label8;
    QCheckBox *AMCheckBox1;
    QComboBox *ComboBox5;
    QPushButton *Button1;
    TKeptTextEdit *Edit4;
    QComboBox *ComboBox6;
    QList<QCheckBox *> FOptionalBoxes;   // ID, Target, Class, Style, onMouseOver, onMouseOut
    QList<QWidget *> FOptionalValues;    // their value controls, in the same order
    QPushButton *Button3, *OkBtn, *CancelBtn;
    QColorDialog *ColorDialog1 = nullptr;
};

// The entry points' dialog maker.
TWizardDialog *CreateForm1(QWidget *owner);

} // namespace orv
