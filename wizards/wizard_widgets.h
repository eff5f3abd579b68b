// The controls the wizard dialogs share: the colour list, recent lists in
// combo boxes, the free-text number field, and the colour picker.
#pragma once

#include "platform/ini_lists.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QColorDialog;
class QLineEdit;

namespace orv {

// Fills the list: no entry becomes current, and an editable box keeps the text
// typed into it.
void SetComboEntries(QComboBox &combo, const QStringList &entries);
// No entry current; an editable box keeps its text.
void ClearComboSelection(QComboBox &combo);
// An editable box whose typed text never becomes an entry by itself (Enter
// adds none). Typing completes from the entries in any letter case; the
// characters typed keep theirs ("p" gives "post" of the entry "Post"), also
// when the field loses the focus.
void MakeEditableCombo(QComboBox &combo);

// Recent lists (newest first): the box's text moves to index, or is inserted
// there when the list lacks it. Links and images compare exactly, e-mail
// addresses without regard to case.
void PromoteComboEntry(QComboBox &combo, int index, Qt::CaseSensitivity cs);
// The same for an entry typed into a separate edit box: with no entry
// current, a non-empty typed text is inserted at index without a search.
void PromoteEditToCombo(QComboBox &combo, QLineEdit &edit, int index, Qt::CaseSensitivity cs);

// A recent list section: "num" and entries "1" to "num", at most 50.
QStringList ReadRecentList(const QString &iniFileName, const QString &section);
// Throws EIniFileError when the file refuses the write.
void WriteRecentList(const QString &iniFileName, const QString &section, const QStringList &entries);
QStringList ComboEntries(const QComboBox &combo);

// The colour list: each entry a name (what the page gets as the value) and a
// colour (its swatch). "default" and "no" stand for no colour attribute.
class TColorComboBox : public QComboBox {
public:
    explicit TColorComboBox(QWidget *parent = nullptr);

    // No entry becomes current.
    void SetColors(const QList<TColorListItem> &items);
    QList<TColorListItem> Colors() const;
    // Inserted at index, appended when the list is shorter.
    void InsertColor(int index, const TColorListItem &item);
    // The entry of that name (any letter case), or -1.
    int IndexOfName(const QString &name) const;
    qint32 ColorAt(int index) const;
    QString NameAt(int index) const { return itemText(index); }
};

// A number field that takes any text; the dialog reads it leniently or
// strictly (wizard_routines.h). The arrows step from the lenient value.
class TSpinField : public QAbstractSpinBox {
public:
    explicit TSpinField(QWidget *parent = nullptr);

    void SetRange(int minimum, int maximum);
    void SetValue(int value);
    QString Text() const;
    void SetText(const QString &text);
    int LenientValue() const;
    bool StrictValue(int &value) const;

    void stepBy(int steps) override;

    // Called when the user changed the text: typed into it or stepped it.
    std::function<void()> OnEdited;

    // Wide enough for the range's numbers beside the arrows.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString &, int &) const override { return QValidator::Acceptable; }

private:
    int FMinimum = 0, FMaximum = 0;
};

// The colour picker behind each "..." of a colour list: our own colour dialog
// (so the stored custom colours apply) with the given colour. True with the
// chosen colour and its HTML text, false when the user cancelled.
bool PickHtmlColor(QColorDialog &dialog, bool useColorNames, qint32 &color, QString &text);

// [LastColors] CustCols into and out of the colour dialog's custom colours.
void LoadCustomColors(const QString &iniFileName);
// Throws EIniFileError when the file refuses the write.
void SaveCustomColors(const QString &iniFileName);

} // namespace orv
