// The tag attribute dialog: one labelled control per attribute the tag database
// gives the tag, filled from the tag's text, and the tag written anew on Ok.
#pragma once

#include "aids/tagdialog/tag_form_layout.h"
#include "platform/link_paths.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv {

class TIniFile;
class TTagLookup;

// What the dialog needs of the window.
struct TTagFormSetup {
    TIniFile *Ini = nullptr;
    // The document's file name; an untitled one's folder + "nil.htm".
    QString DocumentFile;
    TLinkPathOptions LinkOptions;
    // The style button's glyph.
    QIcon StyleGlyph;
    // Tells that no outside style editor can take a style.
    std::function<void()> CssEditorMissing;
};

// Sets the combo box's text at index: its item moves there, or the text is
// inserted there when it is no item. An empty text does nothing.
void MoveComboTextToTop(QComboBox *box, int index);

class TTagForm : public QDialog {
    Q_OBJECT
public:
    TTagForm(const TTagFormSetup &setup, QWidget *parent = nullptr);
    ~TTagForm() override;

    // Makes the rows of the tag's node; false when the tag has no attribute.
    bool Build(const TTagLookup &tags, int tagNode, const QString &name);
    // Fills the controls from the tag's text ("<" to ">").
    void Fill(const QString &tagText);
    // The tag as the controls give it.
    QString RebuiltTag() const;
    // The recent colours, links and images, from the last control to the first.
    void SaveRecentLists();

    // One generated control with its attribute.
    struct TAttributeControl {
        QString Attribute; // as the database writes it, without "=" and "&"
        QString Line;      // the database line
        TTagControlKind Kind = TTagControlKind::Edit;
        int Tag = 0;       // 1 links, 2 images
        QWidget *Control = nullptr;
        QLabel *Label = nullptr;
        QWidget *Button = nullptr;
        // Set by the fill: the value as written (quotes off) and the text it gave the control.
        std::optional<QString> Written;
        QString FilledText;
    };
    const QList<TAttributeControl> &Controls() const { return FControls; }
    const TTagFormLayout &Layout() const { return FLayout; }

    // The fixed controls.
    QComboBox *Otheratts = nullptr;
    QLabel *Otherattslabel = nullptr;
    QComboBox *OthervalsCB = nullptr;
    QLineEdit *OthervalsE = nullptr;
    QCheckBox *Othervalscheck = nullptr;
    QLineEdit *unknown = nullptr;
    QLabel *unknownlabel = nullptr;
    QToolButton *TopStyleBtn = nullptr;
    QPushButton *Button2 = nullptr; // Ok
    QPushButton *Button1 = nullptr; // Cancel
    QCheckBox *closingtag = nullptr;

    // One value per entry of Otheratts: empty (not set), the value, or "1"/"0".
    QStringList OtherValues;
    int CurrentOther = -1;

    void OtherattsChange();
    void StoreOtherValue();
    void ColorBtnClick(int control);
    void ImageBtnClick(int control);
    void LinkBtnClick(int control);
    void TSbtnclick(QLineEdit *edit);

private:
    void addRow(const TTagLookup &tags, int node);
    void addOther(const QString &name);
    int otherIndex(const QString &name) const;
    int findControl(const QString &attribute) const;
    QString linkBase() const;
    void placeFixedControls(int height);
    QString valueText(const TAttributeControl &c) const;
    void pickFile(int control, bool image);

    TTagFormSetup FSetup;
    const TTagLookup *FTags = nullptr;
    int FTagNode = -1;
    QString FName;
    QList<TAttributeControl> FControls;
    QList<TTagRowInput> FRows;
    TTagFormLayout FLayout;
    // The other attributes' values as the tag wrote them, where it did.
    QList<std::optional<QString>> FOtherWritten;
    QStringList FOtherFilled;
    // Which value control of the other attributes is shown: none, the check box, the list, the edit.
    enum class TOtherShown { None, Check, List, Edit } FOtherShown = TOtherShown::None;
};

} // namespace orv
