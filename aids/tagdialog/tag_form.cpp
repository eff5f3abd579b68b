// The tag attribute dialog: its rows made from the tag database, the fill from
// the tag's text, the rebuilt tag and the pickers behind its buttons.
#include "aids/tagdialog/tag_form.h"

#include "aids/tagdialog/tag_form_colors.h"
#include "platform/attribute_quotes.h"
#include "platform/file_filters.h"
#include "platform/file_names.h"
#include "platform/font_names.h"
#include "platform/html_colors.h"
#include "platform/ini_file.h"
#include "platform/ini_lists.h"
#include "platform/tag_attributes.h"
#include "platform/translation.h"
#include "platform/win_colors.h"
#include "shell/common/css_editor_bridge.h"
#include "shell/common/file_types.h"
#include "shell/common/program_start.h"
#include "shell/common/tag_lookup.h"
#include "shell/common/tag_strings.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace orv {

namespace {

// The "Tag" property of the form's fixed controls. The combo boxes of attribute rows carry 0, 1 or
// 2 in the same property.
constexpr int kFixedTag = 100;
// The most entries SaveRecentLists writes for recent links or images.
constexpr int kRecentLimit = 50;

const QString kGeneral = QStringLiteral("General");

// This is a prefix test that ignores case, so "!hint" with more text behind it matches "!HINT"
// too.
bool startsWithWord(const QString &text, const char *word)
{
    return text.startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// Returns the widget under its own type, so a control can be made, named, marked and assigned in
// one expression.
template <class TWidget>
TWidget *fixed(TWidget *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    widget->setProperty("Tag", kFixedTag);
    return widget;
}

// The value of name=value with one pair of quotes off, as written.
QString writtenValue(const QString &entry, qsizetype equals)
{
    // Blanks inside the quotes stay: alt=" x " gives " x ". The size test keeps a lone quote from
    // being taken for a pair.
    QString value = entry.mid(equals + 1).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// An ampersand marks the access key in a label, so names are compared and measured without it:
// "&Style:" becomes "Style:".
QString withoutAmpersands(QString text)
{
    return text.remove(u'&');
}

// A colour box shows its colours as swatches, the ones added later too.
void giveSwatches(QComboBox *box)
{
    // An item's data holds its colour, and an item without data gets no swatch. Setting the
    // decoration inserts no row, so the connection below does not call itself again.
    const auto paint = [box](int first, int last) {
        for (int i = first; i <= last; ++i) {
            const QVariant value = box->itemData(i);
            if (!value.isValid())
                continue;
            QPixmap swatch(16, 12);
            swatch.fill(ColorToQColor(TColor(value.toInt())));
            box->setItemData(i, swatch, Qt::DecorationRole);
        }
    };
    // For an empty box the range is 0 to -1 and nothing is painted.
    paint(0, box->count() - 1);
    QObject::connect(box->model(), &QAbstractItemModel::rowsInserted, box,
                     [paint](const QModelIndex &, int first, int last) { paint(first, last); });
}

// An editable box gives what stands in its field, which need not be in the list. A fixed list with
// nothing chosen gives an empty text.
QString comboText(const QComboBox *box)
{
    return box->isEditable() ? box->currentText() : box->currentIndex() >= 0 ? box->currentText() : QString();
}

} // namespace

// Puts the box's text at the given place in its list and selects it, without a second copy. An
// empty text changes nothing.
void MoveComboTextToTop(QComboBox *box, int index)
{
    // The text is copied first, because removing the current item can change what the box shows.
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    // The whole text is compared with its letter case, so "a.gif" and "A.gif" are two entries.
    const int at = box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        box->removeItem(at);
    // The index is limited after the removal, when the list may be one shorter.
    index = std::clamp(index, 0, box->count());
    box->insertItem(index, text);
    box->setCurrentIndex(index);
}

// Makes the controls that each tag's form shares and connects them. Those for other and unknown
// attributes start hidden, and Build, Fill and OtherattsChange show the ones a tag needs. The
// parent widget owns them all.
TTagForm::TTagForm(const TTagFormSetup &setup, QWidget *parent) : QDialog(parent), FSetup(setup)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setProperty("helpContext", 19); // F1 opens its help page
    resize(kTagFormWidth, 395);

    Otherattslabel = fixed(new QLabel(Translate(QStringLiteral("Other known attributes:")), this), "Otherattslabel");
    Otheratts = fixed(new QComboBox(this), "Otheratts");
    Otheratts->setToolTip(Translate(QStringLiteral("Other known attributes")));
    // Three controls share one place for the value of an other attribute: a list, a field and a
    // check box. OtherattsChange shows the one that suits the chosen attribute.
    OthervalsCB = fixed(new QComboBox(this), "OthervalsCB");
    OthervalsCB->setEditable(true);
    OthervalsE = fixed(new QLineEdit(this), "OthervalsE");
    Othervalscheck = fixed(new QCheckBox(this), "Othervalscheck");
    unknownlabel = fixed(new QLabel(Translate(QStringLiteral("Other unknown attributes:")), this), "unknownlabel");
    unknown = fixed(new QLineEdit(this), "unknown");
    unknown->setToolTip(Translate(QStringLiteral("Other unknown attributes")));
    TopStyleBtn = fixed(new QToolButton(this), "TopStyleBtn");
    TopStyleBtn->setIcon(FSetup.StyleGlyph);
    TopStyleBtn->setToolTip(Translate(QStringLiteral("Edit in TopStyle...")));
    TopStyleBtn->setFixedSize(22, 22);
    closingtag = fixed(new QCheckBox(Translate(QStringLiteral("Insert closing tag")), this), "closingtag");
    Button2 = fixed(new QPushButton(Translate(QStringLiteral("Ok")), this), "Button2");
    Button2->setDefault(true);
    Button1 = fixed(new QPushButton(Translate(QStringLiteral("Cancel")), this), "Button1");
    for (QWidget *w : std::initializer_list<QWidget *>{Otherattslabel, Otheratts, OthervalsCB, OthervalsE, Othervalscheck,
                                                        unknownlabel, unknown, TopStyleBtn, closingtag})
        w->hide();

    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Otheratts, &QComboBox::currentIndexChanged, this, [this] { OtherattsChange(); });
    // A change in a value control goes into OtherValues at once, so RebuiltTag can read the values
    // from there without asking the controls.
    connect(OthervalsCB, &QComboBox::currentTextChanged, this, [this] { StoreOtherValue(); });
    connect(OthervalsE, &QLineEdit::textChanged, this, [this] { StoreOtherValue(); });
    connect(Othervalscheck, &QCheckBox::toggled, this, [this] { StoreOtherValue(); });
    connect(TopStyleBtn, &QToolButton::clicked, this, [this] { TSbtnclick(OthervalsE); });
    // The height matches the resize above. Build places these controls again once the real height
    // is known.
    placeFixedControls(395);
}

TTagForm::~TTagForm() = default;

// Makes the form for one tag in two passes: the first describes the rows for LayOutTagForm, the
// second makes controls for the rows that got a place and lists the rest under other attributes.
// Rows are appended, so it is called once for a form and before Fill. The lookup is kept by
// address and must outlive the form.
bool TTagForm::Build(const TTagLookup &tags, int tagNode, const QString &name)
{
    FTags = &tags;
    FTagNode = tagNode;
    FName = name;
    setWindowTitle(name + Translate(QStringLiteral(" Tag")));
    const TTagTree &tree = tags.TagTree();
    if (tagNode < 0 || tagNode >= tree.Count())
        return false;

    // The rows first: where the room ends decides which attributes get one.
    struct TRowSource {
        int Node;
        QString Label;
    };
    // Runs parallel to FRows: the same index gives the node and label of a row.
    QList<TRowSource> sources;
    const QFontMetrics metrics(font());
    for (const int child : tree.Node(tagNode).Children) {
        const QString &line = tree.Node(child).Text;
        if (line.startsWith(u'!'))
            continue; // hints of the tag itself
        // An equals sign at either end of the name is dropped for the label, so "=&Align=" is
        // shown as "&Align:".
        QString label = tags.GetTagInfo(line, QStringLiteral("name"));
        if (label.startsWith(u'='))
            label.remove(0, 1);
        if (label.endsWith(u'='))
            label.chop(1);
        label += u':';
        TTagRowInput row;
        // A trailing equals sign in the database name means that the attribute takes a value. The
        // name is read again because the label has already lost the sign.
        const bool valued = tags.GetTagInfo(line, QStringLiteral("name")).endsWith(u'=');
        if (!valued) {
            row.Kind = TTagControlKind::Check;
        } else {
            const QList<int> &values = tree.Node(child).Children;
            // Hints are no values to choose from. An attribute with nothing but hints below it
            // gets a text field, or a field with a style button when its label is "style:".
            const auto firstValue = std::find_if(values.cbegin(), values.cend(), [&](int v) {
                return !startsWithWord(tags.GetTagInfo(tree.Node(v).Text, QStringLiteral("name")), "!HINT");
            });
            if (firstValue == values.cend()) {
                row.Kind = withoutAmpersands(label).compare(QLatin1String("style:"), Qt::CaseInsensitive) == 0
                               ? TTagControlKind::Style
                               : TTagControlKind::Edit;
            } else if (tags.GetTagInfo(tree.Node(values.front()).Text, QStringLiteral("name"))
                           .compare(QLatin1String("!COLORS"), Qt::CaseInsensitive)
                       == 0) {
                // A colour list is recognised by the first child, while the image and link marks
                // below may stand anywhere among the values.
                row.Kind = TTagControlKind::Color;
            } else {
                row.Kind = TTagControlKind::Combo;
                for (const int v : values) {
                    const QString value = tags.GetTagInfo(tree.Node(v).Text, QStringLiteral("name"));
                    if (value.compare(QLatin1String("!IMAGES"), Qt::CaseInsensitive) == 0)
                        row.Kind = TTagControlKind::Image;
                    else if (value.compare(QLatin1String("!LINKS"), Qt::CaseInsensitive) == 0)
                        row.Kind = TTagControlKind::Link;
                }
            }
        }
        row.Long = tags.GetTagInfo(line, QStringLiteral("long")) == QLatin1String("1");
        bool ok = false;
        const int spacer = tags.GetTagInfo(line, QStringLiteral("spacer")).toInt(&ok);
        // A missing or unreadable spacer becomes -1, which keeps it apart from a real 0.
        row.Spacer = ok ? spacer : -1;
        row.LabelWidth = metrics.horizontalAdvance(withoutAmpersands(label));
        FRows << row;
        sources << TRowSource{child, label};
    }
    // No control has been made yet, so a tag without attributes leaves the form as the constructor
    // built it.
    if (FRows.isEmpty())
        return false;

    // These boxes are not shown. They tell how high a field is in the present style and font, so
    // that rows do not overlap where fields are higher than 25.
    QLineEdit probeEdit;
    QComboBox probeCombo;
    const int pitch = std::max({25, probeEdit.sizeHint().height(), probeCombo.sizeHint().height()});
    const int buttonHeight = std::max(25, Button1->sizeHint().height());
    FLayout = LayOutTagForm(FRows, pitch, buttonHeight);

    // The first item put into an empty combo box becomes current. Without the block that would run
    // OtherattsChange while the lists are still being filled.
    const bool blocked = Otheratts->blockSignals(true);
    for (qsizetype i = 0; i < FRows.size(); ++i) {
        const TTagRowInput &row = FRows[i];
        const TTagRowPlace &place = FLayout.Rows[i];
        const QString &line = tree.Node(sources[i].Node).Text;
        QString attribute = withoutAmpersands(tags.GetTagInfo(line, QStringLiteral("name")));
        if (attribute.startsWith(u'='))
            attribute.remove(0, 1);
        // A row without a place keeps its trailing equals sign in the list. Fill, RebuiltTag and
        // OtherattsChange tell a valued attribute such as "align=" from a plain one such as
        // "nowrap" by that sign.
        if (!place.Placed) {
            addOther(attribute);
            continue;
        }
        if (attribute.endsWith(u'='))
            attribute.chop(1);
        const QString label = sources[i].Label;
        // The object name comes from the label: "&Align:" becomes "ALIGN" before NonLettersToOnes
        // deals with other characters.
        QString controlName = label;
        while (controlName.endsWith(u':') || controlName.endsWith(u'='))
            controlName.chop(1);
        controlName = NonLettersToOnes(withoutAmpersands(controlName.trimmed()).toUpper());

        TAttributeControl c;
        c.Attribute = attribute;
        c.Line = line;
        c.Kind = row.Kind;
        c.Label = new QLabel(label, this);
        c.Label->move(place.LabelLeft, place.LabelTop);
        c.Label->adjustSize();
        QWidget *control = nullptr;
        switch (row.Kind) {
        case TTagControlKind::Check: {
            auto *box = new QCheckBox(label, this);
            // The check box shows the text itself. The label is still made, because the code below
            // treats all kinds of row alike.
            c.Label->hide();
            control = box;
            break;
        }
        case TTagControlKind::Edit:
        case TTagControlKind::Style:
            control = new QLineEdit(this);
            break;
        case TTagControlKind::Color: {
            auto *box = new QComboBox(this);
            box->setProperty("ColorBox", true);
            // The colour is stored as the item's data, where the swatches, the colour dialog and
            // SaveRecentLists read it. This box is not editable, so Fill must add a colour that is
            // not in the list before it can select it.
            for (const TColorListItem &item : ReadColorList(*FSetup.Ini))
                box->addItem(item.name, QVariant(item.color));
            giveSwatches(box);
            box->setCurrentIndex(0);
            control = box;
            break;
        }
        case TTagControlKind::Combo:
        case TTagControlKind::Image:
        case TTagControlKind::Link: {
            auto *box = new QComboBox(this);
            box->setEditable(true);
            // Pressing Enter in the field must not add the typed text to the list. SaveRecentLists
            // decides what is remembered.
            box->setInsertPolicy(QComboBox::NoInsert);
            // A value that begins with "!" can stand for a whole list: the fonts, or the recent
            // images or links from the ini file. Hints are left out and other values are added as
            // they are.
            for (const int v : tree.Node(sources[i].Node).Children) {
                const QString value = tags.GetTagInfo(tree.Node(v).Text, QStringLiteral("name"));
                if (value.compare(QLatin1String("!FONTS"), Qt::CaseInsensitive) == 0) {
                    box->addItems(PageFontNames());
                } else if (value.compare(QLatin1String("!IMAGES"), Qt::CaseInsensitive) == 0
                           || value.compare(QLatin1String("!LINKS"), Qt::CaseInsensitive) == 0) {
                    QStringList recent;
                    LoadStringList(recent, *FSetup.Ini,
                                   row.Kind == TTagControlKind::Image ? QStringLiteral("LastImages")
                                                                      : QStringLiteral("LastLinks"),
                                   QString());
                    box->addItems(recent);
                } else if (!startsWithWord(value, "!HINT")) {
                    box->addItem(value);
                }
            }
            // A value other than 0 marks a file path. Fill then shows the full path and RebuiltTag
            // turns it back into a link.
            c.Tag = row.Kind == TTagControlKind::Image ? 2 : row.Kind == TTagControlKind::Link ? 1 : 0;
            box->setProperty("Tag", c.Tag);
            // Adding items to an empty box selects the first one. Clearing the choice and the text
            // keeps an attribute the user has not touched out of the rebuilt tag.
            box->setCurrentIndex(-1);
            box->setEditText(QString());
            control = box;
            break;
        }
        }
        control->setObjectName(controlName);
        control->setToolTip(tags.GetTagInfo(line, QStringLiteral("hint")));
        // The label's access key moves the focus to this control.
        c.Label->setBuddy(control);
        control->move(place.ControlLeft, place.ControlTop);
        control->resize(place.ControlWidth, pitch);
        c.Control = control;

        // A negative position means that the row has no button.
        if (place.ButtonLeft >= 0) {
            // The index is the place this control takes when it is appended below. The click
            // handlers keep it rather than an address, because the list may move its elements as
            // it grows.
            const int index = int(FControls.size());
            auto *button = new QToolButton(this);
            button->setObjectName(QStringLiteral("Btn") + controlName);
            if (row.Kind == TTagControlKind::Style) {
                button->setIcon(FSetup.StyleGlyph);
                button->setToolTip(Translate(QStringLiteral("Edit in TopStyle...")));
                button->setGeometry(place.ButtonLeft, place.ControlTop, 22, 22);
                auto *edit = static_cast<QLineEdit *>(control);
                connect(button, &QToolButton::clicked, this, [this, edit] { TSbtnclick(edit); });
            } else {
                button->setText(QStringLiteral("..."));
                button->setGeometry(place.ButtonLeft, place.ControlTop, pitch - 3, pitch - 3);
                connect(button, &QToolButton::clicked, this, [this, index, kind = row.Kind] {
                    if (kind == TTagControlKind::Color)
                        ColorBtnClick(index);
                    else if (kind == TTagControlKind::Image)
                        ImageBtnClick(index);
                    else
                        LinkBtnClick(index);
                });
            }
            c.Button = button;
        }
        FControls << c;
    }
    // Nothing is chosen at the start, so no value control is shown until the user picks an
    // attribute.
    Otheratts->setCurrentIndex(-1);
    Otheratts->blockSignals(blocked);
    CurrentOther = -1;
    if (Otheratts->count() > 0) {
        Otheratts->show();
        Otherattslabel->show();
    }
    // A field takes a value of any length: the default cap would cut it.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setMaxLength(std::numeric_limits<int>::max());
    setFixedSize(kTagFormWidth, FLayout.Height);
    placeFixedControls(FLayout.Height);
    return true;
}

// Places the lower rows from the bottom edge upwards. It is called again whenever the form's
// height is set.
void TTagForm::placeFixedControls(int height)
{
    // The other attributes on one line, the unknown ones with Ok and Cancel below.
    const int rowHeight = std::max(25, OthervalsE->sizeHint().height());
    const int buttonHeight = std::max(25, Button1->sizeHint().height());
    // With a height of 395 and rows and buttons 25 high, the bottom row starts at 395 - 25 - 10 =
    // 360 and the row above it at 360 - 25 - 6 = 329.
    const int bottomTop = height - std::max(rowHeight, buttonHeight) - 10;
    const int otherTop = bottomTop - rowHeight - 6;
    Otherattslabel->move(15, otherTop + 4);
    Otherattslabel->adjustSize();
    Otheratts->setGeometry(180, otherTop, 170, rowHeight);
    // The value controls stand level with the list.
    OthervalsCB->setGeometry(360, otherTop, 190, rowHeight);
    OthervalsE->setGeometry(360, otherTop, 190, rowHeight);
    Othervalscheck->setGeometry(360, otherTop, 190, rowHeight);
    // The button's place comes from the field's geometry, so the field is placed first. Its right
    // edge is 360 + 190 - 1 = 549, which puts the button at 553.
    TopStyleBtn->move(OthervalsE->geometry().right() + 4, otherTop - 1);
    unknownlabel->move(15, bottomTop + 4);
    unknownlabel->adjustSize();
    // The field starts at 180 and ends 10 pixels before the Ok button, whatever the form's width.
    unknown->setGeometry(180, bottomTop, kTagFormWidth - 190 - 190, rowHeight);
    Button2->setGeometry(kTagFormWidth - 190, bottomTop, 85, buttonHeight);
    Button1->setGeometry(kTagFormWidth - 95, bottomTop, 85, buttonHeight);
    closingtag->move(15, bottomTop - 20);
    closingtag->adjustSize();
}

// Inserts in alphabetical order without regard to case: "dir=" goes to index 1 between "class="
// and "id=". The three value lists get an entry at the same index, because the code finds an
// attribute's values by its place in the combo box. A change to one list must be made to all of
// them.
void TTagForm::addOther(const QString &name)
{
    int at = 0;
    while (at < Otheratts->count() && Otheratts->itemText(at).compare(name, Qt::CaseInsensitive) < 0)
        ++at;
    Otheratts->insertItem(at, name);
    OtherValues.insert(at, QString());
    FOtherWritten.insert(at, std::nullopt);
    FOtherFilled.insert(at, QString());
}

// The name must include the equals sign if the attribute takes a value, since the list holds it
// that way. The result is -1 when the name is not there.
int TTagForm::otherIndex(const QString &name) const
{
    for (int i = 0; i < Otheratts->count(); ++i)
        if (Otheratts->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Compares without case, so "SRC" in the document finds the row "src". The names here have no
// equals sign.
int TTagForm::findControl(const QString &attribute) const
{
    for (qsizetype i = 0; i < FControls.size(); ++i)
        if (FControls[i].Attribute.compare(attribute, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// This is the document's file, not its folder. pickFile takes the folder from it.
QString TTagForm::linkBase() const
{
    return FSetup.DocumentFile;
}

// Splits the tag into entries and gives each to its row, to the other attributes or to the field
// for unknown ones. For each value it keeps both the text as written and the text as shown, by
// which RebuiltTag later sees what the user changed. Build must have run before.
void TTagForm::Fill(const QString &tagText)
{
    QString text = tagText;
    // A comment-like tag closes with "--", which is no attribute.
    if (FName.startsWith(QLatin1String("!--")) && text.endsWith(QLatin1String("-->")))
        text = text.left(text.size() - 3) + u'>';
    QStringList entries;
    SplitTagAttributes(text, entries);
    entries.removeAll(QString());
    // Sorted, each entry once: the first of a repeated attribute fills its control.
    // Only an entry equal character for character is a duplicate; one that
    // differs in letter case alone stays and travels as written.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QSet<QString> seen;
    entries.removeIf([&seen](const QString &entry) {
        if (seen.contains(entry))
            return true;
        seen.insert(entry);
        return false;
    });

    QString rest;
    const auto keep = [&rest](const QString &entry) { rest += entry.trimmed() + u' '; };
    for (const QString &entry : std::as_const(entries)) {
        // The first equals sign ends the name, so a value such as "page?a=b" keeps its own.
        const qsizetype equals = entry.indexOf(u'=');
        const QString name = (equals >= 0 ? entry.left(equals) : entry).trimmed();
        const int found = findControl(name);
        // Written has a value as soon as an entry filled the row, even if that value was empty.
        if (found >= 0 && FControls[found].Written) {
            keep(entry); // a repeated attribute travels as written
            continue;
        }
        if (equals >= 0) {
            // The value is shown trimmed, but its blanks are kept in the written form so that an
            // untouched attribute goes back as it was.
            const QString written = writtenValue(entry, equals);
            const QString value = written.trimmed();
            if (found >= 0 && FControls[found].Kind != TTagControlKind::Check) {
                TAttributeControl &c = FControls[found];
                if (auto *edit = qobject_cast<QLineEdit *>(c.Control)) {
                    edit->setText(value);
                } else if (auto *box = qobject_cast<QComboBox *>(c.Control); box && c.Kind == TTagControlKind::Color) {
                    if (!value.isEmpty()) {
                        // A colour the list does not know is added first, and its place is then
                        // looked up by its exact text.
                        if (box->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
                            AddTagFormColor(this, value, QVariant(HtmlColorToColor(value)), 0);
                        box->setCurrentIndex(box->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive));
                    }
                } else if (box) {
                    // Links and images are shown as full paths, resolved against the document. An
                    // empty value stays empty, as resolving it could yield a path the tag never
                    // had.
                    box->setEditText(c.Tag != 0 && !value.isEmpty() ? ResolveLinkPath(linkBase(), value) : value);
                }
                c.Written = written;
                // Read back from the control rather than taken from the value, since a control may
                // show something else. RebuiltTag compares with exactly this text.
                c.FilledText = valueText(c);
            } else if (found >= 0) {
                // An entry such as checked="checked" would lose its value in a check box, so it
                // travels with the unknown attributes and the box stays clear.
                keep(entry); // a valued entry for a check box
            } else if (const int other = otherIndex(name + u'='); other >= 0 && !FOtherWritten[other]) {
                OtherValues[other] = value;
                FOtherWritten[other] = written;
                FOtherFilled[other] = value;
            } else {
                keep(entry);
            }
        } else if (found >= 0 && FControls[found].Kind == TTagControlKind::Check) {
            static_cast<QCheckBox *>(FControls[found].Control)->setChecked(true);
            // The empty text marks the box as filled, so that a repeated entry is recognised
            // above.
            FControls[found].Written = QString();
        } else if (const int other = otherIndex(name); other >= 0 && !FOtherWritten[other]) {
            // In OtherValues a plain attribute is "1" when set. Any other text leaves it out of
            // the rebuilt tag.
            OtherValues[other] = QStringLiteral("1");
            FOtherWritten[other] = QString();
            FOtherFilled[other] = OtherValues[other];
        } else {
            // A name without a value also lands here when its row expects one. It is kept in lower
            // case.
            keep(name.toLower());
        }
    }
    unknown->setText(rest);
    unknown->setVisible(!rest.isEmpty());
    unknownlabel->setVisible(!rest.isEmpty());
    // With no attribute current, the next choice loads its value from the lists filled here
    // instead of storing what a control happens to show.
    CurrentOther = -1;
}

// Fill and RebuiltTag both read a value this way, which makes their comparison valid. A check box
// gives an empty text and is handled by its callers.
QString TTagForm::valueText(const TAttributeControl &c) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(c.Control))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(c.Control))
        return comboText(box);
    return QString();
}

// Puts the tag together from the rows, the other attributes and the unknown field, in that order,
// so attributes may change places. A value the user left alone goes back as written, and a changed
// one is made from what the form shows.
QString TTagForm::RebuiltTag() const
{
    QString text = u'<' + FName;
    for (const TAttributeControl &c : FControls) {
        if (c.Kind == TTagControlKind::Check) {
            if (static_cast<QCheckBox *>(c.Control)->isChecked())
                text += u' ' + c.Attribute;
            continue;
        }
        const QString shown = valueText(c);
        QString value;
        // An untouched alt="" is written again, because Written is set although the text is empty.
        // A row the tag did not have and the user left empty is dropped below.
        if (c.Written && shown == c.FilledText) {
            value = *c.Written; // untouched: as the tag had it
        } else {
            // Clearing a field, or choosing "default" in a colour box, removes the attribute.
            if (shown.isEmpty() || (c.Kind == TTagControlKind::Color && shown == QLatin1String("default")))
                continue;
            // A changed path becomes a link relative to the document, in the style the link
            // options ask for.
            value = c.Tag != 0 ? MakeLinkPath(linkBase(), shown, FSetup.LinkOptions) : shown;
        }
        text += u' ' + c.Attribute + u'=' + QuotedAttributeValue(value);
    }
    for (int i = 0; i < Otheratts->count(); ++i) {
        const QString name = Otheratts->itemText(i);
        const QString &value = OtherValues[i];
        // The item's text ends in an equals sign when it takes a value, so the code below adds
        // none of its own.
        if (!name.endsWith(u'=')) {
            if (value == QLatin1String("1"))
                text += u' ' + name;
        } else if (FOtherWritten[i] && value == FOtherFilled[i]) {
            text += u' ' + name + QuotedAttributeValue(*FOtherWritten[i]);
        } else if (!value.isEmpty()) {
            text += u' ' + name + QuotedAttributeValue(value);
        }
    }
    // Fill leaves a blank behind the last unknown entry, and an empty field would leave one too.
    // Trimming removes it before the closing bracket.
    text = (text + u' ' + unknown->text()).trimmed();
    if (FName.startsWith(QLatin1String("!--")))
        text += QLatin1String("--");
    text += u'>';
    // The letter case from the settings is applied last, to the whole tag with the unknown
    // attributes.
    return ApplyTagCase(*FSetup.Ini, text);
}

// Writes the colours, links and images shown in the form to the ini file. The rows are taken from
// the last to the first, and the flags let one row of each kind be saved, so the last row of a
// kind supplies its list.
void TTagForm::SaveRecentLists()
{
    bool colors = false, links = false, images = false;
    for (qsizetype i = FControls.size() - 1; i >= 0; --i) {
        const TAttributeControl &c = FControls[i];
        auto *box = qobject_cast<QComboBox *>(c.Control);
        if (!box)
            continue;
        if (c.Kind == TTagControlKind::Color && !colors) {
            colors = true;
            QList<TColorListItem> items;
            for (int k = 0; k < box->count(); ++k)
                items.append({box->itemText(k), box->itemData(k).toInt()});
            // The whole colour list is written, with the colours added while the form was open.
            WriteColorList(*FSetup.Ini, items);
        } else if ((c.Tag == 1 && !links) || (c.Tag == 2 && !images)) {
            (c.Tag == 1 ? links : images) = true;
            // The current text moves to the top only if it is an absolute path. A partial one
            // would mean another file in a document elsewhere.
            if (IsAbsolutePath(box->currentText()))
                MoveComboTextToTop(box, 0);
            QStringList items;
            for (int k = 0; k < std::min(box->count(), kRecentLimit); ++k)
                items << box->itemText(k);
            SaveStringList(items, *FSetup.Ini, c.Tag == 1 ? QStringLiteral("LastLinks") : QStringLiteral("LastImages"),
                           QString());
        }
    }
}

// Shows the value control that suits the chosen attribute and loads the stored value into it. A
// list appears when the database has values for it, a check box when it takes no value, and a
// field otherwise.
void TTagForm::OtherattsChange()
{
    TopStyleBtn->hide();
    const int index = Otheratts->currentIndex();
    if (index < 0)
        return;
    const QString name = Otheratts->itemText(index);
    if (name.toLower() == QLatin1String("style="))
        TopStyleBtn->show();
    // The same attribute again: its control is already filled, so the value is taken from it
    // instead of being loaded over it.
    if (index == CurrentOther) {
        StoreOtherValue();
        return;
    }
    CurrentOther = index;
    // CurrentOther already names the new attribute while the controls still hold the old one's
    // value. With None set, StoreOtherValue stores nothing until the right control is filled.
    FOtherShown = TOtherShown::None;
    for (QWidget *w : std::initializer_list<QWidget *>{Othervalscheck, OthervalsCB, OthervalsE}) {
        const bool blocked = w->blockSignals(true);
        w->hide();
        w->blockSignals(blocked);
    }
    // Clearing and filling would otherwise count as changes by the user and store a value for the
    // new attribute.
    const bool blockedCheck = Othervalscheck->blockSignals(true);
    const bool blockedList = OthervalsCB->blockSignals(true);
    const bool blockedEdit = OthervalsE->blockSignals(true);
    Othervalscheck->setChecked(false);
    OthervalsCB->clear();
    OthervalsE->clear();

    const TTagTree &tree = FTags->TagTree();
    const int node = tree.FindChildNode(FTagNode, name);
    // A reference into the list. It stays valid because nothing is stored or inserted while the
    // signals are blocked.
    const QString &stored = OtherValues[index];
    QWidget *shown = nullptr;
    QList<int> values;
    if (node >= 0)
        values = tree.Node(node).Children;
    if (!name.contains(u'=')) {
        Othervalscheck->setText(name);
        Othervalscheck->setChecked(node < 0 || stored == QLatin1String("1"));
        shown = Othervalscheck;
        FOtherShown = TOtherShown::Check;
    } else if (!values.isEmpty() && !tree.Node(values.front()).Text.startsWith(u'!')) {
        for (const int v : values) {
            const QString value = FTags->GetTagInfo(tree.Node(v).Text, QStringLiteral("name"));
            if (!value.startsWith(u'!'))
                OthervalsCB->addItem(value);
        }
        // As in Build, the choice is cleared first, so the field shows the stored value and not
        // the first item.
        OthervalsCB->setCurrentIndex(-1);
        OthervalsCB->setEditText(stored);
        shown = OthervalsCB;
        FOtherShown = TOtherShown::List;
    } else {
        OthervalsE->setText(stored);
        shown = OthervalsE;
        FOtherShown = TOtherShown::Edit;
    }
    shown->setToolTip(node >= 0 ? FTags->GetTagInfo(tree.Node(node).Text, QStringLiteral("hint")) : QString());
    shown->show();
    // The former states are put back, so a block set by a caller would last.
    Othervalscheck->blockSignals(blockedCheck);
    OthervalsCB->blockSignals(blockedList);
    OthervalsE->blockSignals(blockedEdit);
}

// Takes the value from the control on show into OtherValues at the current index. Without a
// current attribute, or with no control shown, it does nothing.
void TTagForm::StoreOtherValue()
{
    if (CurrentOther < 0 || CurrentOther >= OtherValues.size())
        return;
    switch (FOtherShown) {
    case TOtherShown::Check:
        // A cleared box stores "0", which RebuiltTag leaves out of the tag.
        OtherValues[CurrentOther] = Othervalscheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case TOtherShown::List:
        OtherValues[CurrentOther] = OthervalsCB->currentText();
        break;
    case TOtherShown::Edit:
        OtherValues[CurrentOther] = OthervalsE->text();
        break;
    case TOtherShown::None:
        break;
    }
}

// Lets the user pick a colour, adds it to the form's colours and selects it in this row. Cancel
// changes neither the row nor the stored custom colours.
void TTagForm::ColorBtnClick(int control)
{
    auto *box = qobject_cast<QComboBox *>(FControls.value(control).Control);
    if (!box)
        return;
    TIniFile &ini = *FSetup.Ini;
    const QString section = QStringLiteral("LastColors"), key = QStringLiteral("CustCols");
    const QList<qint32> custom = ParseCustomColors(ini.ReadString(section, key, QString()));
    // A negative entry is an unused place and leaves the dialog's own colour there. The loop also
    // stops at the number of places the dialog has.
    for (int i = 0; i < custom.size() && i < QColorDialog::customCount(); ++i)
        if (custom[i] >= 0)
            QColorDialog::setCustomColor(i, ColorToQColor(TColor(custom[i])));
    // The dialog starts with the row's colour, or with white when the current item has no colour.
    const QVariant current = box->currentData();
    QColorDialog dialog(current.isValid() ? ColorToQColor(TColor(current.toInt())) : QColor(Qt::white), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TColor color = QColorToColor(dialog.selectedColor());
    // The setting decides whether the colour may be written as a name, and a missing entry counts
    // as yes.
    const QString text = HtmlColorText(color, ini.ReadBool(kGeneral, QStringLiteral("usecolorname"), true));
    QList<qint32> back;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        back << QColorToColor(QColorDialog::customColor(i));
    ini.WriteString(section, key, CustomColorsText(back));
    AddTagFormColor(this, text, QVariant(qint32(color)), 17);
    // The new item is found by its text, because its place in the list is not known here.
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TTagForm::ImageBtnClick(int control)
{
    pickFile(control, true);
}

void TTagForm::LinkBtnClick(int control)
{
    pickFile(control, false);
}

// Lets the user choose an existing file for an image or link row, starting from the file the row
// already names.
void TTagForm::pickFile(int control, bool image)
{
    auto *box = qobject_cast<QComboBox *>(FControls.value(control).Control);
    if (!box)
        return;
    const QString text = box->currentText().trimmed();
    QString folder = QFileInfo(linkBase()).absolutePath(), name;
    // A link that is a URL names no local folder, so the dialog opens in the document's folder. If
    // the text resolves to /site/img/b.png, the dialog opens /site/img with "b.png" selected.
    if (!text.isEmpty() && (image || !IsUrl(text))) {
        const QFileInfo target(ResolveLinkPath(linkBase(), text));
        folder = target.absolutePath();
        name = target.fileName();
    }
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The masks match names in any letter case.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(image ? QtFileFilters(Translate(QStringLiteral("Image files"))
                                                + QStringLiteral("|*.gif;*.jpg;*.jpeg;*.png"))
                                : BuildQtFileFilters(*FSetup.Ini));
    // The folder is set first, because the bare file name is looked for in the dialog's current
    // folder.
    dialog.setDirectory(folder);
    if (!name.isEmpty())
        dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The full path goes into the field. RebuiltTag makes a link of it, and SaveRecentLists can
    // put it at the top of its list.
    box->setEditText(dialog.selectedFiles().constFirst());
}

// Serves the style rows and the style button of the other attributes, each of which passes its own
// field.
void TTagForm::TSbtnclick(QLineEdit *edit)
{
    if (!TopStyleAvailable(QString::fromUtf8(kProgramTitle))) {
        // The callback may be unset, so it is tested before the call.
        if (FSetup.CssEditorMissing)
            FSetup.CssEditorMissing();
        return;
    }
    QString text = edit->text();
    // The text is edited in a copy and goes back into the field only on success. For the other
    // attributes this also stores the value, as the field's change signal calls StoreOtherValue.
    if (TopStyleEditAttribute(text, this))
        edit->setText(text);
}

} // namespace orv
