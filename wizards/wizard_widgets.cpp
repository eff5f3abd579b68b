// The controls the wizard dialogs share.
#include "wizards/wizard_widgets.h"

#include "platform/ini_file.h"
#include "platform/win_colors.h"
#include "wizards/wizard_routines.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>

namespace orv {

namespace {

// The cap holds both ways: ReadRecentList stops at it whatever count the file gives, and
// WriteRecentList drops the entries past it.
constexpr int kRecentLimit = 50;
constexpr int kColorRole = Qt::UserRole + 1;

QIcon swatch(qint32 color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorToQColor(color));
    return QIcon(pixmap);
}

// Moves text to index, or inserts it there; no entry becomes current and the text stays.
void promote(QComboBox &combo, const QString &text, int index, Qt::CaseSensitivity cs, bool search)
{
    // Read first, since removing, inserting and deselecting below can all change the edit's text.
    const QString shown = combo.currentText();
    int found = -1;
    if (search)
        for (int i = 0; i < combo.count(); ++i)
            if (combo.itemText(i).compare(text, cs) == 0) {
                found = i;
                break;
            }
    // A moved entry keeps its own spelling.
    const QString entry = found >= 0 ? combo.itemText(found) : text;
    // Taken before removeItem, which discards the entry's data along with the entry.
    const QVariant data = found >= 0 ? combo.itemData(found) : QVariant();
    if (found >= 0)
        combo.removeItem(found);
    // The count is taken after the removal: in a box of three, moving an entry to index 3 clamps
    // to 2, the new end.
    combo.insertItem(std::clamp(index, 0, combo.count()), entry, data);
    combo.setCurrentIndex(-1);
    if (combo.isEditable())
        combo.setEditText(shown);
}

// Completes a typed text inline from the first entry that begins with it in
// any letter case: the characters typed stay as typed, the entry's rest follows
// selected, so that typing on replaces it and Backspace takes it away.
class TCaseBlindCompletion : public QObject {
public:
    // The box must already be editable, since lineEdit() is null otherwise. As the box's child,
    // the object is deleted with it.
    explicit TCaseBlindCompletion(QComboBox &combo) : QObject(&combo), FCombo(combo)
    {
        // The keyboard's keys reach the box, which hands them to its edit
        // directly; keys sent to the edit itself pass only the edit.
        combo.installEventFilter(this);
        combo.lineEdit()->installEventFilter(this);
        // textEdited reports only the user's edits, so the setText in complete() does not call it
        // again.
        connect(combo.lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) { complete(text); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent *>(event)->text();
            // Set before the edit handles the key, so complete() finds it when the text changes.
            // Backspace carries a control character, which is not printable, so a deletion is not
            // completed straight back.
            FCharacterTyped = !typed.isEmpty() && typed.front().isPrint();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void complete(const QString &text)
    {
        const bool typed = FCharacterTyped;
        // Used up by one edit: a later change without a key press, such as a paste from the menu,
        // completes nothing.
        FCharacterTyped = false;
        QLineEdit *edit = FCombo.lineEdit();
        // Only typing at the end is completed; in the middle of the text the rest of an entry
        // would not belong at the cursor.
        if (!typed || text.isEmpty() || edit->hasSelectedText() || edit->cursorPosition() != text.size())
            return;
        for (int i = 0; i < FCombo.count(); ++i) {
            const QString entry = FCombo.itemText(i);
            // The entry must be longer than the text, so with "Post" and "Poster" listed, "post"
            // passes over the first and becomes "poster".
            if (entry.size() > text.size() && entry.startsWith(text, Qt::CaseInsensitive)) {
                edit->setText(text + entry.mid(text.size()));
                // The negative length selects backwards from the end and leaves the cursor after
                // the typed part: "po" completed from "Post" gives setSelection(4, -2), with "st"
                // selected and the cursor at 2.
                edit->setSelection(int(entry.size()), int(text.size() - entry.size()));
                return;
            }
        }
    }

    QComboBox &FCombo;
    bool FCharacterTyped = false;
};

} // namespace

void SetComboEntries(QComboBox &combo, const QStringList &entries)
{
    const QString text = combo.currentText();
    combo.clear();
    combo.addItems(entries);
    // Qt can make the first entry current when an empty box is filled; this undoes it before the
    // old text returns.
    combo.setCurrentIndex(-1);
    if (combo.isEditable())
        combo.setEditText(text);
}

// Afterwards currentIndex() is -1 though an editable box still shows its text, the state in which
// PromoteEditToCombo takes the separate edit's text.
void ClearComboSelection(QComboBox &combo)
{
    const QString text = combo.currentText();
    combo.setCurrentIndex(-1);
    if (combo.isEditable())
        combo.setEditText(text);
}

void MakeEditableCombo(QComboBox &combo)
{
    combo.setEditable(true);
    // Enter adds no entry by itself; the list changes only through calls such as
    // PromoteComboEntry.
    combo.setInsertPolicy(QComboBox::NoInsert);
    // The box's own completer ignoring case would have leaving the field pick
    // the entry it matches, respelling "post" as "Post": the completion is ours.
    combo.setCompleter(nullptr);
    new TCaseBlindCompletion(combo);
}

void PromoteComboEntry(QComboBox &combo, int index, Qt::CaseSensitivity cs)
{
    const QString text = combo.currentText();
    if (!text.isEmpty())
        promote(combo, text, index, cs, true);
}

// Without a current entry the edit's text is inserted with no search for an equal one; otherwise
// the edit is ignored and the box's own text moves up.
void PromoteEditToCombo(QComboBox &combo, QLineEdit &edit, int index, Qt::CaseSensitivity cs)
{
    if (combo.currentIndex() < 0) {
        if (!edit.text().isEmpty())
            promote(combo, edit.text(), index, cs, false);
        return;
    }
    PromoteComboEntry(combo, index, cs);
}

QStringList ReadRecentList(const QString &iniFileName, const QString &section)
{
    const TIniSection values(TIniFile(iniFileName), section);
    const int n = std::min(values.Count(QStringLiteral("num"), QString()), kRecentLimit);
    QStringList entries;
    // Keys count from 1. A number without a value still adds an empty entry, and a count of 0 or
    // less gives an empty list.
    for (int i = 1; i <= n; ++i)
        entries << values.ReadString(QString::number(i), QString());
    return entries;
}

// A refused write throws EIniFileError, as in SaveColorHistory; TWizardDialog::WriteSettings
// catches it and shows the message.
void WriteRecentList(const QString &iniFileName, const QString &section, const QStringList &entries)
{
    QList<QPair<QString, QString>> values;
    const qsizetype n = std::min<qsizetype>(entries.size(), kRecentLimit);
    values.append({QStringLiteral("num"), QString::number(n)});
    for (qsizetype i = 0; i < n; ++i)
        values.append({QString::number(i + 1), entries[i]});
    TIniFile ini(iniFileName);
    ini.WriteValues(section, values);
}

QStringList ComboEntries(const QComboBox &combo)
{
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return entries;
}

TColorComboBox::TColorComboBox(QWidget *parent) : QComboBox(parent) {}

void TColorComboBox::SetColors(const QList<TColorListItem> &items)
{
    const QString text = currentText();
    clear();
    // The item's data holds the colour that ColorAt and Colors() read back; the swatch is only its
    // picture.
    for (const TColorListItem &item : items)
        addItem(swatch(item.color), item.name, QVariant(item.color));
    setCurrentIndex(-1);
    if (isEditable())
        setEditText(text);
}

QList<TColorListItem> TColorComboBox::Colors() const
{
    QList<TColorListItem> items;
    for (int i = 0; i < count(); ++i)
        items.append({itemText(i), ColorAt(i)});
    return items;
}

void TColorComboBox::InsertColor(int index, const TColorListItem &item)
{
    insertItem(std::clamp(index, 0, count()), swatch(item.color), item.name, QVariant(item.color));
}

int TColorComboBox::IndexOfName(const QString &name) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An index outside the list gives 0, which cannot be told from a stored 0, so check the index
// first.
qint32 TColorComboBox::ColorAt(int index) const
{
    return qint32(itemData(index).toInt());
}

TSpinField::TSpinField(QWidget *parent) : QAbstractSpinBox(parent)
{
    // SetValue and SetText do not come through here, because setText emits no textEdited; OnEdited
    // hears only the user.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (OnEdited)
            OnEdited();
    });
}

void TSpinField::SetRange(int minimum, int maximum)
{
    FMinimum = minimum;
    FMaximum = maximum;
    // Both size hints depend on the range, so the layout has to ask for them again. The text
    // itself is not adjusted to the new range.
    updateGeometry();
}

namespace {

// The base class measures a value it does not have: only the arrows and a blank.
int rangeTextWidth(const QFontMetrics &metrics, int minimum, int maximum)
{
    // Either end can be the wider one: from -100 to 5 it is the minimum.
    return std::max(metrics.horizontalAdvance(QString::number(minimum)),
                    metrics.horizontalAdvance(QString::number(maximum)));
}

} // namespace

QSize TSpinField::sizeHint() const
{
    QSize hint = QAbstractSpinBox::sizeHint();
    hint.rwidth() += rangeTextWidth(fontMetrics(), FMinimum, FMaximum);
    return hint;
}

QSize TSpinField::minimumSizeHint() const
{
    QSize hint = QAbstractSpinBox::minimumSizeHint();
    hint.rwidth() += rangeTextWidth(fontMetrics(), FMinimum, FMaximum);
    return hint;
}

void TSpinField::SetValue(int value) { lineEdit()->setText(QString::number(value)); }

QString TSpinField::Text() const { return lineEdit()->text(); }

void TSpinField::SetText(const QString &text) { lineEdit()->setText(text); }

// With a range of 1 to 10, "12.7" is cut to 12 and limited to 10, while an empty field gives 1.
int TSpinField::LenientValue() const { return LenientInteger(Text(), FMinimum, FMaximum); }

// The range is not checked here, and value stays untouched when the text is no whole number.
bool TSpinField::StrictValue(int &value) const { return StrictInteger(Text(), value); }

void TSpinField::stepBy(int steps)
{
    // Added in 64 bits so that a step near the int limits cannot overflow before the clamp. Text
    // that is no number counts as the minimum: in 1 to 10, one step up from "abc" gives 2.
    const qint64 value = qint64(LenientValue()) + steps;
    SetValue(int(FMaximum > FMinimum ? std::clamp<qint64>(value, FMinimum, FMaximum) : value));
    // SetValue is silent, so a step has to report itself as an edit.
    if (OnEdited)
        OnEdited();
}

// color goes in as the preselection and comes out as the choice; on cancel both color and text
// keep their values.
bool PickHtmlColor(QColorDialog &dialog, bool useColorNames, qint32 &color, QString &text)
{
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(ColorToQColor(color));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    color = RGBColor(chosen.red(), chosen.green(), chosen.blue());
    text = HtmlColorText(color, useColorNames);
    return true;
}

void LoadCustomColors(const QString &iniFileName)
{
    const QList<qint32> colors = ParseCustomColors(
        TIniFile(iniFileName).ReadString(QStringLiteral("LastColors"), QStringLiteral("CustCols"), QString()));
    // The custom colours belong to QColorDialog as a whole, not to one dialog, so they are loaded
    // before it opens. A negative entry shows as white.
    for (int i = 0; i < int(colors.size()); ++i)
        QColorDialog::setCustomColor(i, colors[i] >= 0 ? ColorToQColor(colors[i]) : QColor(Qt::white));
}

void SaveCustomColors(const QString &iniFileName)
{
    QList<qint32> colors;
    // Every slot is written, changed or not, into the section that also holds the colour history.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        const QColor c = QColorDialog::customColor(i);
        colors << RGBColor(c.red(), c.green(), c.blue());
    }
    TIniFile ini(iniFileName);
    ini.WriteString(QStringLiteral("LastColors"), QStringLiteral("CustCols"), CustomColorsText(colors));
}

} // namespace orv
