// The dialog of the font, basefont, colour, anchor, e-mail link and link wizards.
#include "wizards/font_link_wizard.h"

#include "platform/colour_text.h"
#include "platform/file_filters.h"
#include "platform/font_names.h"
#include "platform/ini_file.h"
#include "platform/tag_attributes.h"
#include "wizards/font_link_output.h"
#include "wizards/wizard_widgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <string_view>

namespace orv {

namespace {

// Runs one dialog whose three stacked pages serve six wizards. The constructor builds the pages
// empty; pcChange then derives FMode from the current page and the window title, and fills that
// page from the edited tag, or from the selection and stored settings. The page and title must
// therefore be set before pcChange runs. Filling a field takes its attribute out of FAttributes,
// and what is left there is written back with the tag. OkBtnClick gathers the fields by FMode,
// lets the output functions build the text, saves the settings and closes the dialog once the text
// is written.
const QString kLinks = QStringLiteral("LastLinks");
const QString kEmails = QStringLiteral("Lastemails");
const QString kColorExpert = QStringLiteral("ColorExpert");
// The picked colours go right below the first sixteen recent ones.
constexpr int kPickedColorIndex = 17;
// The fallback wherever no colour is given or a stored one cannot be read.
constexpr qint32 kWhite = 0xFFFFFF;

QComboBox *typingCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    MakeEditableCombo(*combo);
    return combo;
}

QLabel *label(QWidget *parent, const char *name, const char *text, QWidget *buddy)
{
    auto *l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    // Without a buddy the letter marked with "&" in the label would not move the focus to its
    // field.
    l->setBuddy(buddy);
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // A push button in a dialog is auto-default unless told otherwise and would take the Enter key
    // while focused; this keeps Enter with OkBtn.
    b->setAutoDefault(false);
    return b;
}

QString oneLine(QString text)
{
    // The pair is replaced first so that a Windows line end becomes one blank, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// The installed family of that name (letter case aside), or empty.
QString installedFamily(const QStringList &families, const QString &name)
{
    if (name.isEmpty())
        return QString();
    // The list's own spelling is returned, because setUpFontSheet then searches the box with
    // letter case respected.
    for (const QString &family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    return QString();
}

// Reads either kind of control held in FOptionalValues, which stores them as plain widgets.
QString valueText(const QWidget *control)
{
    if (auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    return QString();
}

} // namespace

void TKeptTextEdit::SetKeptText(const QString &text)
{
    // Both copies are stored before setText, because its change signal runs Edit2Change, which
    // calls Value and would otherwise compare with the previous text.
    FKept = text;
    FShown = oneLine(text);
    setText(FShown);
}

// A line edit holds one line, so the original with its line breaks is returned for as long as the
// shown text is unchanged. "a", line break, "b" is shown as "a b" and comes back with its break;
// once edited to "a bc", the typed text counts.
QString TKeptTextEdit::Value() const
{
    return text() == FShown ? FKept : text();
}

TForm1::TForm1(QWidget *owner) : TWizardDialog(owner, kWizardHelpContext)
{
    setObjectName(QStringLiteral("TForm1"));
    auto *layout = new QVBoxLayout(this);
    pc = new QStackedWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    fontsheet = buildFontSheet();
    AnchorSheet = buildAnchorSheet();
    Linksheet = buildLinkSheet();
    for (QWidget *page : {fontsheet, AnchorSheet, Linksheet})
        pc->addWidget(page);
    layout->addWidget(pc);

    auto *bar = new QHBoxLayout;
    Button3 = button(this, "Button3", "Clear (F12)");
    // Stays hidden unless setUpFontSheet runs for a font or basefont tag, which also replaces the
    // caption with the translated one.
    Button3->hide();
    OkBtn = button(this, "OkBtn", "Ok");
    OkBtn->setDefault(true);
    CancelBtn = button(this, "CancelBtn", "Cancel");
    bar->addWidget(Button3);
    bar->addStretch();
    bar->addWidget(OkBtn);
    bar->addWidget(CancelBtn);
    layout->addLayout(bar);
    // The dialog follows the layout's size hint, so it shrinks or grows as the setup methods hide
    // and show fields, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(f12, &QShortcut::activated, this, [this] {
        // The shortcut works anywhere in the dialog, but the fields it clears are on the font
        // page, so the other pages ignore it.
        if (pc->currentWidget() == fontsheet)
            Button3Click();
    });
}

QWidget *TForm1::buildFontSheet()
{
    // Created without a parent; the constructor's addWidget hands the page to pc, which owns it
    // from then on.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("fontsheet"));
    auto *grid = new QGridLayout(page);
    ComboBox1 = typingCombo(page, "ComboBox1");
    ComboBox1->addItems(FontSizes());
    // Adding entries to an empty box selects the first one, which would preset the size to +7.
    ComboBox1->setCurrentIndex(-1);
    ColorComboBox1 = new TColorComboBox(page);
    ColorComboBox1->setObjectName(QStringLiteral("ColorComboBox1"));
    MakeEditableCombo(*ColorComboBox1);
    ColorComboBox1->setMinimumContentsLength(16);
    Button5 = button(page, "Button5", "...");
    ComboBox2 = typingCombo(page, "ComboBox2");
    ComboBox3 = typingCombo(page, "ComboBox3");
    ComboBox4 = typingCombo(page, "ComboBox4");
    for (QComboBox *face : {ComboBox2, ComboBox3, ComboBox4})
        face->setMinimumContentsLength(24);
    Label1 = label(page, "Label1", "&Fontsize:", ComboBox1);
    Label2 = label(page, "Label2", "&Color:", ColorComboBox1);
    Label3 = label(page, "Label3", "F&ace:", ComboBox2);
    Label4 = label(page, "Label4", "&1st alternative:", ComboBox3);
    Label5 = label(page, "Label5", "&2nd alternative:", ComboBox4);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ColorComboBox1, 1, 1);
    grid->addWidget(Button5, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(ComboBox2, 2, 1, 1, 2);
    grid->addWidget(Label4, 3, 0);
    grid->addWidget(ComboBox3, 3, 1, 1, 2);
    grid->addWidget(Label5, 4, 0);
    grid->addWidget(ComboBox4, 4, 1, 1, 2);
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    return page;
}

QWidget *TForm1::buildAnchorSheet()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("AnchorSheet"));
    auto *grid = new QGridLayout(page);
    Edit1 = typingCombo(page, "Edit1");
    Edit1->setMinimumContentsLength(32);
    Edit2 = new TKeptTextEdit(page);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(page);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Label6 = label(page, "Label6", "&Anchor name:", Edit1);
    auto *label7 = label(page, "Label7", "&Description:", Edit2);
    Label8 = label(page, "Label8", "Default &subject:", Edit3);
    AMCheckBox1 = new QCheckBox(QStringLiteral("&Use Email address"), page);
    AMCheckBox1->setObjectName(QStringLiteral("AMCheckBox1"));
    // Ticked before its signal is connected, so no handler runs here. It is also ticked in anchor
    // mode, where it stays hidden, which is why the handlers check FMode.
    AMCheckBox1->setChecked(true);
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(label7, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(AMCheckBox1, 2, 1);
    grid->addWidget(Label8, 3, 0);
    grid->addWidget(Edit3, 3, 1);
    // These belong to the e-mail link alone; setUpAnchorSheet shows them again in that mode.
    for (QWidget *w : QList<QWidget *>{AMCheckBox1, Label8, Edit3})
        w->hide();
    connect(Edit1, &QComboBox::editTextChanged, this, [this] { Edit1Change(); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    connect(AMCheckBox1, &QCheckBox::toggled, this, [this](bool checked) { AMCheckBox1Click(checked); });
    return page;
}

QWidget *TForm1::buildLinkSheet()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Linksheet"));
    auto *grid = new QGridLayout(page);
    ComboBox5 = typingCombo(page, "ComboBox5");
    ComboBox5->setMinimumContentsLength(36);
    Button1 = button(page, "Button1", "...");
    Edit4 = new TKeptTextEdit(page);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    grid->addWidget(label(page, "Label9", "&Link to:", ComboBox5), 0, 0);
    grid->addWidget(ComboBox5, 0, 1);
    grid->addWidget(Button1, 0, 2);
    grid->addWidget(label(page, "Label10", "&Description:", Edit4), 1, 0);
    grid->addWidget(Edit4, 1, 1, 1, 2);

    // The order of this table is relied on elsewhere: setUpLinkSheet matches its attribute names
    // to these fields by position. The caption matters too, as LinkAttributeName makes the written
    // attribute name from it.
    struct Optional {
        const char *name, *caption;
    } const optionals[] = {{"Edit5", "&ID:"},    {"ComboBox6", "&Target:"},     {"Edit6", "&Class:"},
                           {"Edit7", "&Style:"}, {"Edit8", "&onMouseOver:"}, {"Edit9", "o&nMouseOut:"}};
    int row = 2;
    for (const Optional &o : optionals) {
        QWidget *value;
        if (std::string_view(o.name) == "ComboBox6") {
            ComboBox6 = typingCombo(page, o.name);
            SetComboEntries(*ComboBox6, {"_parent", "_top", "_blank", "_self"});
            // Connected only after the entries are set. An earlier change would reach Edit5Change,
            // which uses Linksheet, and that is assigned only when this method returns.
            connect(ComboBox6, &QComboBox::editTextChanged, this, [this] { Edit5Change(ComboBox6); });
            value = ComboBox6;
        } else {
            auto *edit = new QLineEdit(page);
            edit->setObjectName(QString::fromLatin1(o.name));
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { Edit5Change(edit); });
            value = edit;
        }
        auto *box = new QCheckBox(QString::fromLatin1(o.caption), page);
        // Edit5Change finds the box by this name, the field's name with "CB" added.
        box->setObjectName(QString::fromLatin1(o.name) + QStringLiteral("CB"));
        grid->addWidget(box, row, 0);
        grid->addWidget(value, row, 1, 1, 2);
        // The two lists run in parallel: the box at an index decides whether the value at the same
        // index is written.
        FOptionalBoxes << box;
        FOptionalValues << value;
        ++row;
    }
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    return page;
}

void TForm1::SelectPage(const QString &page)
{
    ShowStackedPage(pc, page);
}

// The title is compared with the translation of the English caption, so the mode is recognised in
// the dialog's own language.
bool TForm1::isCaption(const char *english) const
{
    return windowTitle() == DictTranslate(Dictionary, QString::fromLatin1(english));
}

void TForm1::pcChange()
{
    // A new tag has no attributes to split, so FAttributes gets none from here.
    if (!Call.IsNewTag)
        SplitTagAttributes(Call.ExchangeText, FAttributes);
    Call.Result = -1;
    FUseColorName =
        TIniFile(Call.IniFileName).ReadBool(QStringLiteral("General"), QStringLiteral("usecolorname"), true);
    QWidget *page = pc->currentWidget();
    if (page == fontsheet) {
        // FMode is set before the page is filled, since both the setup and the change handlers it
        // triggers read it. A title that is neither "Color" nor "Basefont" counts as a font tag.
        FMode = isCaption("Color") ? TMode::Color : isCaption("Basefont") ? TMode::Basefont : TMode::Font;
        setUpFontSheet();
    } else if (page == AnchorSheet) {
        FMode = isCaption("Anchor") ? TMode::Anchor : TMode::Email;
        setUpAnchorSheet();
    } else if (page == Linksheet) {
        FMode = TMode::Link;
        setUpLinkSheet();
    }
}

void TForm1::selectColor(const TColorListItem &item)
{
    // The name is the key: a colour whose name is already listed is selected there with the listed
    // value, and a new one goes to the end.
    if (ColorComboBox1->IndexOfName(item.name) < 0)
        ColorComboBox1->InsertColor(ColorComboBox1->count(), item);
    ColorComboBox1->setCurrentIndex(ColorComboBox1->IndexOfName(item.name));
}

int TForm1::selectedColorIndex() const
{
    // The typed text is looked up instead of the current index, because in an editable box the two
    // can differ. The result is -1 when the text matches no entry exactly.
    return ColorComboBox1->findText(ColorComboBox1->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void TForm1::setUpFontSheet()
{
    LoadCustomColors(Call.IniFileName);
    // Selects the colour last used in the given section. Without a stored name the selection is
    // left alone; a name whose value is missing or unreadable gets white.
    auto expertColor = [this](const QString &section) {
        const TIniFile ini(Call.IniFileName);
        const QString name = ini.ReadString(section, QStringLiteral("lastcolorname"), QString());
        if (name.isEmpty())
            return;
        qint32 color = kWhite;
        if (!TryStringToColor(ini.ReadString(section, QStringLiteral("lastcolor"), QStringLiteral("clWhite")), color))
            color = kWhite;
        selectColor({name, color});
    };
    if (FMode == TMode::Color) {
        // The colour alone: size and faces stay out of the fitted dialog.
        for (QWidget *w : QList<QWidget *>{Label1, ComboBox1, Label2, Label3, ComboBox2, Label4, ComboBox3, Label5,
                                           ComboBox4})
            w->hide();
        // No "default" entry is put in front here, since this wizard's whole output is the colour
        // name. Button5Click allows for the list being one entry shorter at its head.
        ColorComboBox1->SetColors(LoadColorHistory(Call.IniFileName));
        expertColor(kColorExpert);
        ColorComboBox1->setFocus();
        return;
    }
    Button3->setText(DictTranslate(Dictionary, QStringLiteral("Clear")));
    Button3->show();
    const QStringList families = PageFontNames();
    for (QComboBox *face : {ComboBox2, ComboBox3, ComboBox4})
        SetComboEntries(*face, families);
    QList<TColorListItem> colors = LoadColorHistory(Call.IniFileName);
    // "default" stands for no colour, and FontTagOutput writes no COLOR for it. It moves the
    // recent colours down by one.
    colors.prepend({QStringLiteral("default"), kWhite});
    ColorComboBox1->SetColors(colors);
    if (Call.IsNewTag) {
        // Font and basefont keep separate settings through their titles, "Font" giving
        // "FontExpert". OkBtnClick builds the same name when it saves, so the two must change
        // together.
        const QString section = windowTitle() + QStringLiteral("Expert");
        expertColor(section);
        const TIniFile ini(Call.IniFileName);
        ComboBox1->setEditText(ini.ReadString(section, QStringLiteral("lastsize"), QString()));
        const char *keys[] = {"lastfont", "lastfontalt", "lastfontaltalt"};
        QComboBox *faces[] = {ComboBox2, ComboBox3, ComboBox4};
        for (int i = 0; i < 3; ++i) {
            // A remembered face is offered only if it is still installed; otherwise its box is
            // left empty.
            const QString family =
                installedFamily(families, ini.ReadString(section, QString::fromLatin1(keys[i]), QString()));
            faces[i]->setCurrentIndex(family.isEmpty() ? -1 : faces[i]->findText(family, Qt::MatchFixedString |
                                                                                              Qt::MatchCaseSensitive));
            if (family.isEmpty())
                faces[i]->clearEditText();
        }
    } else {
        // TakeAttribute removes what it returns from FAttributes, so the attribute is not written
        // a second time among the remaining ones.
        ComboBox1->setEditText(TakeAttribute(FAttributes, QStringLiteral("size")));
        const QString color = TakeAttribute(FAttributes, QStringLiteral("color"));
        // A tag without a colour shows "default", which keeps COLOR out when it is written again.
        selectColor(color.isEmpty() ? TColorListItem{QStringLiteral("default"), kWhite}
                                    : TColorListItem{color, HtmlColorToColor(color)});
        const QStringList faces = SplitFaces(TakeAttribute(FAttributes, QStringLiteral("face")));
        // The tag's faces are shown as written, installed or not, so editing does not lose them.
        ComboBox2->setEditText(faces[0]);
        ComboBox3->setEditText(faces[1]);
        ComboBox4->setEditText(faces[2]);
    }
    ColorComboBox1->setFocus();
}

void TForm1::setUpAnchorSheet()
{
    if (FMode == TMode::Email) {
        // Filled first: refilling the box must not pass through the description.
        SetComboEntries(*Edit1, ReadRecentList(Call.IniFileName, kEmails));
        if (Call.IsNewTag) {
            // If this text differs from the address box, Edit2Change unticks AMCheckBox1 and a
            // later address does not overwrite the selection.
            Edit2->SetKeptText(Call.SelectedText);
        } else {
            const TMailAddress mail = SplitMailHref(TakeAttribute(FAttributes, QStringLiteral("HREF")));
            // With the box still ticked, this copies the address into the description through
            // Edit1Change. The tag's own text must therefore be set afterwards.
            Edit1->setEditText(mail.Address);
            Edit3->setText(mail.Subject);
            Edit2->SetKeptText(GetElementText(Call.ExchangeText));
            // Ticked only when the link text is exactly the address; from then on the description
            // follows the address.
            AMCheckBox1->setChecked(Edit2->Value() == Edit1->currentText());
        }
        Label6->setText(DictTranslate(Dictionary, QStringLiteral("E-Mail &address")));
        for (QWidget *w : QList<QWidget *>{AMCheckBox1, Label8, Edit3})
            w->show();
    } else if (Call.IsNewTag) {
        Edit2->SetKeptText(Call.SelectedText);
    } else {
        Edit1->setEditText(TakeAttribute(FAttributes, QStringLiteral("name")));
        Edit2->SetKeptText(GetElementText(Call.ExchangeText));
    }
    Edit1->setFocus();
}

void TForm1::setUpLinkSheet()
{
    // RecentLinks drops the first two entries before saving, so exactly these two seeds must stand
    // in front of the stored links.
    SetComboEntries(*ComboBox5, QStringList{QStringLiteral("http://"), QStringLiteral("ftp://")} +
                                    ReadRecentList(Call.IniFileName, kLinks));
    if (Call.IsNewTag) {
        Edit4->SetKeptText(Call.SelectedText);
    } else {
        // The link is shown as a resolved path; OkBtnClick passes it through MakeLinkPath to make
        // a link of it again.
        ComboBox5->setEditText(
            ResolveDocumentPath(TakeAttribute(FAttributes, QStringLiteral("HREF")), Call.DocumentFileName));
        Edit4->SetKeptText(GetElementText(Call.ExchangeText));
        // Same order as the table in buildLinkSheet, because the fields are addressed by index.
        const char *names[] = {"ID", "TARGET", "CLASS", "STYLE", "ONMOUSEOVER", "ONMOUSEOUT"};
        for (int i = 0; i < int(FOptionalValues.size()); ++i) {
            const QString value = TakeAttribute(FAttributes, QString::fromLatin1(names[i]));
            // The cast below relies on each field that is not a combo box being a line edit.
            if (auto *combo = qobject_cast<QComboBox *>(FOptionalValues[i]))
                combo->setEditText(value);
            else
                static_cast<QLineEdit *>(FOptionalValues[i])->setText(value);
            // Called directly because setting a text equal to the present one sends no change
            // signal; the box then still agrees with its field.
            Edit5Change(FOptionalValues[i]);
        }
    }
    ComboBox5->setFocus();
}

QColorDialog &TForm1::colorDialog()
{
    // Made on first use and kept, so later picks reuse the same dialog; as a child of this one it
    // is deleted with it.
    if (!ColorDialog1) {
        ColorDialog1 = new QColorDialog(this);
        ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    }
    return *ColorDialog1;
}

void TForm1::Button5Click()
{
    const int selected = selectedColorIndex();
    // The picker starts from the listed colour if the text is an entry, from white if the box is
    // empty, and otherwise from the typed text read as an HTML colour.
    qint32 color = selected >= 0                              ? ColorComboBox1->ColorAt(selected)
                   : ColorComboBox1->currentText().isEmpty() ? kWhite
                                                              : HtmlColorToColor(ColorComboBox1->currentText());
    QString name;
    if (!PickHtmlColor(colorDialog(), FUseColorName, color, name))
        return;
    // With "default" at 0 and sixteen recent colours at 1 to 16, a new pick goes to 17. In colour
    // mode the sixteen stand at 0 to 15, so it goes to 16. A name already listed is only selected.
    if (ColorComboBox1->IndexOfName(name) < 0)
        ColorComboBox1->InsertColor(FMode == TMode::Color ? kPickedColorIndex - 1 : kPickedColorIndex, {name, color});
    ColorComboBox1->setCurrentIndex(ColorComboBox1->IndexOfName(name));
}

// Empties size, faces and colour. FontTagOutput leaves out empty values, so OK then writes a tag
// without these attributes.
void TForm1::Button3Click()
{
    for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, static_cast<QComboBox *>(ColorComboBox1)}) {
        combo->setCurrentIndex(-1);
        combo->clearEditText();
    }
}

void TForm1::Edit1Change()
{
    // The mode check matters because the hidden box is ticked in anchor mode too, where typing a
    // name would otherwise replace the description. The copy triggers Edit2Change, which finds
    // both texts equal and leaves the box ticked.
    if (FMode == TMode::Email && AMCheckBox1->isChecked())
        Edit2->setText(Edit1->currentText());
}

void TForm1::Edit2Change()
{
    // A description that no longer equals the address unticks the box, so later changes to the
    // address leave it alone.
    if (FMode == TMode::Email && AMCheckBox1->isChecked() && Edit2->Value() != Edit1->currentText())
        AMCheckBox1->setChecked(false);
}

// Ticking replaces the description with the address; unticking leaves the text as it is.
void TForm1::AMCheckBox1Click(bool checked)
{
    if (FMode == TMode::Email && checked)
        Edit2->setText(Edit1->currentText());
}

// Typing a value ticks its box and emptying it unticks the box. The user can still change the box
// by hand, and OkBtnClick goes by the box alone.
void TForm1::Edit5Change(QWidget *sender)
{
    if (auto *box = Linksheet->findChild<QCheckBox *>(sender->objectName() + QStringLiteral("CB")))
        box->setChecked(!valueText(sender).isEmpty());
}

void TForm1::Button1Click()
{
    const QString target = ResolveDocumentPath(ComboBox5->currentText(), Call.DocumentFileName);
    QString folder = QFileInfo(target.isEmpty() ? Call.DocumentFileName : target).path();
    // If the target's folder does not exist here, the dialog opens in the document's folder.
    if (!QFileInfo(folder).isDir())
        folder = QFileInfo(Call.DocumentFileName).path();
    QFileDialog dialog(this, Translate(QStringLiteral("Open")), folder);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = QtFileFilters(BuildOpenDialogFilter(Call.IniFileName));
    // With no filters built, the file dialog keeps its own default.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!target.isEmpty())
        dialog.selectFile(QFileInfo(target).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The path goes in as the dialog returned it; it becomes a link only on OK.
    ComboBox5->setEditText(dialog.selectedFiles().constFirst());
}

// Settings and recent lists are saved before the output is written, so they are kept even if
// writing fails. The description is read with Value, which lets an unedited selection keep its
// line breaks.
void TForm1::OkBtnClick()
{
    TWizardText output;
    if (FMode == TMode::Font || FMode == TMode::Basefont || FMode == TMode::Color) {
        const int selected = selectedColorIndex();
        const QString colorName = ColorComboBox1->currentText();
        const QString section = FMode == TMode::Color ? kColorExpert : windowTitle() + QStringLiteral("Expert");
        WriteSettings([&](TIniFile &ini) {
            SaveCustomColors(ini.FileName());
            SaveColorHistory(ColorComboBox1->Colors(), ini.FileName());
            QList<QPair<QString, QString>> values{{QStringLiteral("lastcolorname"), colorName}};
            // A typed colour that is not in the list has no stored value to save, so only its name
            // is written.
            if (selected >= 0)
                values.append({QStringLiteral("lastcolor"), ColorToString(ColorComboBox1->ColorAt(selected))});
            if (FMode != TMode::Color)
                values += {{QStringLiteral("lastsize"), ComboBox1->currentText()},
                           {QStringLiteral("lastfont"), ComboBox2->currentText()},
                           {QStringLiteral("lastfontalt"), ComboBox3->currentText()},
                           {QStringLiteral("lastfontaltalt"), ComboBox4->currentText()}};
            ini.WriteValues(section, values);
        });
        if (FMode == TMode::Color) {
            output = ColorOutput(colorName);
        } else {
            TFontTagValues values;
            // The window title serves as the tag name, so the tag is spelled as the title is.
            values.Caption = windowTitle();
            values.IsNewTag = Call.IsNewTag;
            values.Basefont = FMode == TMode::Basefont;
            values.Size = ComboBox1->currentText();
            values.ColorName = colorName;
            values.Face = ComboBox2->currentText();
            values.FaceAlt = ComboBox3->currentText();
            values.FaceAltAlt = ComboBox4->currentText();
            // What no field took from the edited tag; for a new tag FontTagOutput ignores it.
            values.Remaining = FAttributes.Entries();
            output = FontTagOutput(values);
        }
    } else if (FMode == TMode::Email) {
        output = EmailLinkOutput(Edit1->currentText(), Edit3->text(), FAttributes.Entries(), Edit2->Value());
        const QStringList emails = RecentEmails(ComboEntries(*Edit1), Edit1->currentText());
        WriteSettings([&](TIniFile &ini) { WriteRecentList(ini.FileName(), kEmails, emails); });
    } else if (FMode == TMode::Anchor) {
        output = AnchorOutput(Edit1->currentText(), FAttributes.Entries(), Edit2->Value());
    } else if (FMode == TMode::Link) {
        const QString target = ComboBox5->currentText();
        QList<TLinkAttribute> ticked;
        // The name comes from the box's caption, "&Class:" giving "Class", so changing a caption
        // changes the attribute that is written.
        for (int i = 0; i < int(FOptionalBoxes.size()); ++i)
            if (FOptionalBoxes[i]->isChecked())
                ticked.append({LinkAttributeName(FOptionalBoxes[i]->text()), valueText(FOptionalValues[i])});
        output = LinkOutput(MakeLinkPath(Call.IniFileName, Call.DocumentFileName, target), ticked,
                            FAttributes.Entries(), Edit4->Value());
        // The recent list gets the target as typed, not the link made from it, because RecentLinks
        // resolves it beside the document itself.
        const QStringList links = RecentLinks(ComboEntries(*ComboBox5), target, Call.DocumentFileName);
        WriteSettings([&](TIniFile &ini) { WriteRecentList(ini.FileName(), kLinks, links); });
    } else {
        return;
    }
    // If the output cannot be written, the dialog stays open with its fields as they are.
    if (WriteOutput(output.Text, output.Split))
        accept();
}

TWizardDialog *CreateForm1(QWidget *owner)
{
    // Page and caption are not known yet; the entry point selects them on the finished dialog.
    return new TForm1(owner);
}

} // namespace orv
