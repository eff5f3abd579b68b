// The Quick list and the form-field wizards.
#include "wizards/form_field_wizards.h"

#include "platform/attribute_quotes.h"
#include "platform/ini_file.h"
#include "wizards/wizard_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// Builds the HTML for a list or a form element from what the user fills in. Free functions turn
// plain field values into a TWizardOutput without touching a widget, and the dialog classes gather
// those values. A click on Ok calls the dialog's own Output(), which hands its fields to the
// matching function, and the resulting text and split position go on to WriteOutput. Numbers
// travel as the text of their fields and are read as integers only where a tag needs it. The Quick
// list and form dialogs also read Call, once, at their first show, so it has to be filled in
// before then.
const QString kCrLf = QStringLiteral("\r\n");

// Written only when the field has text; the text as typed.
QString attribute(const char *name, const QString &text)
{
    if (text.isEmpty())
        return QString();
    // The leading space belongs to the result, so calls can be chained straight after the tag name
    // and a left-out attribute leaves no stray blank behind.
    return u' ' + QLatin1String(name) + u'=' + QuotedAttributeValue(text);
}

QString inputName(const QString &name)
{
    return attribute("NAME", name);
}

TWizardOutput whole(const QString &text)
{
    // The split is put at the end of the text, so nothing falls after it. Outputs with a closing
    // tag that should follow the split build their own pair instead.
    return {text, int(text.size())};
}

} // namespace

QStringList SelectedLines(const QString &selectedText)
{
    // Cuts at CR, LF or CR LF and drops the break itself. Empty lines in the middle are kept, so
    // "a\r\n\r\nb" gives "a", "" and "b", and each becomes a list item of its own. An empty
    // selection gives an empty list.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < selectedText.size(); ++i) {
        const QChar c = selectedText[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << selectedText.mid(start, i - start);
        // A CR LF pair is one break: the LF is stepped over here, or it would be met on the next
        // round and add an empty line after every line.
        if (c == u'\r' && i + 1 < selectedText.size() && selectedText[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line too. A selection that ends in a break has nothing left
    // here, so "a\r\n" gives one line and not a second, empty one.
    if (start < selectedText.size())
        lines << selectedText.mid(start);
    return lines;
}

TWizardOutput QuickListOutput(const TQuickListFields &fields, const QStringList &lines)
{
    QString attributes;
    if (fields.Compact)
        attributes += QStringLiteral(" COMPACT");
    attributes += attribute("TYPE", fields.Type);
    // START is left out at 1, where an ordered list begins anyway. The test does not look at
    // fields.Ordered: the dialog puts the field back to "1" on each change of kind, and that keeps
    // START out of an unordered list.
    const int start = LenientInteger(fields.Start, 1, 100000);
    if (start != 1)
        attributes += attribute("START", QString::number(start));
    const QString tag = fields.Ordered ? QStringLiteral("OL") : QStringLiteral("UL");
    QString text = u'<' + tag + attributes + u'>' + kCrLf;
    // The item count, not the number of lines, decides how many <LI> are written. With 3 items and
    // the single line "a", the first item holds "a" and the other two are empty.
    const int items = LenientInteger(fields.Items, 1, 100);
    for (int i = 0; i < items; ++i) {
        text += QStringLiteral("\t<LI>");
        if (i < lines.size())
            text += lines[i];
        if (fields.CloseItems)
            text += QStringLiteral("</li>");
        text += kCrLf;
    }
    text += QStringLiteral("</") + tag + u'>' + kCrLf;
    // Lines beyond the item count are written as plain text after the closing tag, so that
    // lowering the count loses none of the selected text. With 2 items and the lines a, b and c,
    // "c" follows </UL> on a line of its own.
    for (qsizetype i = items; i < lines.size(); ++i)
        text += lines[i] + kCrLf;
    return whole(text);
}

TWizardOutput CheckboxOutput(const QString &name, bool checked)
{
    return whole(QStringLiteral("<INPUT") + attribute("TYPE", QStringLiteral("checkbox")) + inputName(name) +
                 (checked ? QStringLiteral(" CHECKED>") : QStringLiteral(">")));
}

TWizardOutput RadioButtonOutput(const QString &name, bool checked)
{
    return whole(QStringLiteral("<INPUT") + attribute("TYPE", QStringLiteral("radio")) + inputName(name) +
                 (checked ? QStringLiteral(" CHECKED>") : QStringLiteral(">")));
}

TFormFields TakeFormFields(const QString &tagText, TAttributeList &others)
{
    // The list has to be split before anything can be taken from it. The three attributes with
    // fields of their own come out first; what remains in others is what FormOutput writes back
    // for an existing tag.
    SplitTagAttributes(tagText, others);
    TFormFields fields;
    fields.Method = TakeAttribute(others, QStringLiteral("method"));
    fields.Action = TakeAttribute(others, QStringLiteral("action"));
    fields.Enctype = TakeAttribute(others, QStringLiteral("enctype"));
    return fields;
}

TWizardOutput FormOutput(const TFormFields &fields, bool newTag, const TAttributeList &others)
{
    QString text = QStringLiteral("<FORM") + attribute("METHOD", fields.Method) + attribute("ACTION", fields.Action) +
                   attribute("ENCTYPE", fields.Enctype);
    // For an existing tag the attributes the dialog has no field for follow the three it edits,
    // written as the entries stand and not passed through attribute(). The order within the tag
    // can therefore change.
    if (!newTag)
        for (const QString &entry : others.Entries())
            text += u' ' + entry;
    text += u'>';
    // Measured before </FORM> is added, so for a new form the split lies between the two tags. For
    // an existing tag only the start tag is rewritten, and the split is the end of the text.
    const int split = int(text.size());
    if (newTag)
        text += QStringLiteral("</FORM>");
    return {text, split};
}

TWizardOutput TextInputOutput(const TTextInputFields &fields)
{
    // Indexed by the numeric value of TTextInputType, so the order here and in that enumeration
    // must stay in step.
    static const char *const types[] = {"text", "hidden", "password"};
    // MAXLENGTH="0" would make the field refuse all typing: a zero leaves it out.
    const QString maxLength =
        LenientInteger(fields.MaxLength, 0, 1000) == 0 ? QString() : fields.MaxLength;
    return whole(QStringLiteral("<INPUT") + attribute("TYPE", QLatin1String(types[int(fields.Type)])) +
                 inputName(fields.Name) + attribute("VALUE", fields.Value) + attribute("SIZE", fields.Size) +
                 attribute("MAXLENGTH", maxLength) + u'>');
}

TWizardOutput TextareaOutput(const QString &name, const QString &rows, const QString &columns)
{
    // The opening tag is built on its own because its length is the split: the position between
    // <TEXTAREA ...> and </TEXTAREA>.
    const QString open =
        QStringLiteral("<TEXTAREA") + inputName(name) + attribute("ROWS", rows) + attribute("COLS", columns) + u'>';
    return {open + QStringLiteral("</TEXTAREA>"), int(open.size())};
}

TWizardOutput DropDownOutput(const QString &name, const QString &options)
{
    QString text = QStringLiteral("<SELECT") + inputName(name) + QStringLiteral(">\r");
    // The first option is the one marked SELECTED. A count of 2 gives one "<OPTION SELECTED>" line
    // and one "<OPTION>" line, both without text for the user to fill in.
    const int count = LenientInteger(options, 1, 100);
    for (int i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("   <OPTION SELECTED>\r") : QStringLiteral("   <OPTION>\r");
    text += QStringLiteral("</SELECT>");
    return whole(text);
}

namespace {

// The frame all seven share: labelled fields above, "Ok" (default) and "Cancel".
class TFieldWizard : public TWizardDialog {
public:
    TFieldWizard(QWidget *owner, const char *className, const char *caption)
        : TWizardDialog(owner, kWizardHelpContext)
    {
        setObjectName(QLatin1String(className));
        setWindowTitle(QLatin1String(caption));
        auto *layout = new QVBoxLayout(this);
        // Added to the outer layout ahead of the buttons while still empty. The derived
        // constructors add their rows to it later, and these still appear above the buttons.
        Fields = new QFormLayout;
        layout->addLayout(Fields);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *ok = new QPushButton(QStringLiteral("Ok"), this);
        ok->setObjectName(QStringLiteral("OkBtn"));
        ok->setDefault(true);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("CancelBtn"));
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        // Output() is virtual and is called only on the click, when the derived dialog is fully
        // built; a call from this constructor would not reach the override. If WriteOutput returns
        // false the dialog stays open with the user's entries intact.
        connect(ok, &QPushButton::clicked, this, [this] {
            const TWizardOutput output = Output();
            if (WriteOutput(output.Text, output.Split))
                accept();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The buttons come first in the focus chain: without this the dialog
        // would open on Ok, and what the user types at once would be lost.
        if (!FFocusPlaced) {
            // Done at the first show only, so that showing the dialog again does not pull the
            // focus away from where the user left it. It cannot be done in this constructor, as
            // the derived class has not added its rows yet. A derived showEvent has to call this
            // one.
            FFocusPlaced = true;
            if (QWidget *first = firstField())
                first->setFocus(Qt::OtherFocusReason);
        }
        TWizardDialog::showEvent(event);
    }

    // Called at the click on Ok. An implementation reads its widgets as they stand at that moment
    // and leaves them unchanged.
    virtual TWizardOutput Output() const = 0;

    // Adds one row and returns the field with its own type, so a constructor can create, place and
    // store it in one statement. With a null label the field spans both columns, as suits a check
    // box that carries its own caption.
    template <typename T>
    T *add(const char *label, T *field, const char *name)
    {
        field->setObjectName(QLatin1String(name));
        if (label)
            Fields->addRow(QLatin1String(label), field);
        else
            Fields->addRow(field);
        return field;
    }
    QLineEdit *edit(const char *label, const char *name) { return add(label, new QLineEdit(this), name); }
    TSpinField *spin(const char *label, const char *name, int minimum, int maximum, const QString &text)
    {
        auto *field = add(label, new TSpinField(this), name);
        field->SetRange(minimum, maximum);
        field->SetText(text);
        return field;
    }
    QComboBox *list(const char *label, const char *name, const QStringList &entries)
    {
        auto *combo = add(label, new QComboBox(this), name);
        MakeEditableCombo(*combo);
        SetComboEntries(*combo, entries);
        // Clears the edit line after the entries are in, since a combo box can take its first
        // entry as the current one. An empty line means the attribute is left out until the user
        // picks or types something.
        combo->setEditText(QString());
        return combo;
    }

    QFormLayout *Fields;

private:
    // The first field that takes the focus, in the order the rows show.
    QWidget *firstField() const
    {
        // Looks at labelled and spanning rows alike, because add() makes both. An item can be
        // missing for a role, or hold no widget, and is then passed over.
        for (int row = 0; row < Fields->rowCount(); ++row)
            for (const QFormLayout::ItemRole role : {QFormLayout::FieldRole, QFormLayout::SpanningRole}) {
                QLayoutItem *item = Fields->itemAt(row, role);
                QWidget *field = item ? item->widget() : nullptr;
                if (!field)
                    continue;
                if (field->focusPolicy() & Qt::TabFocus)
                    return field;
                // A plain holder widget takes no focus itself, so its parts are searched. In the
                // Quick list the first row is such a holder, and the focus goes to a radio button
                // inside it.
                for (QWidget *part : field->findChildren<QWidget *>())
                    if (part->focusPolicy() & Qt::TabFocus)
                        return part;
            }
        return nullptr;
    }

    bool FFocusPlaced = false;
};

const QStringList kBulletTypes = {QStringLiteral("disc"), QStringLiteral("circle"), QStringLiteral("square")};
// Upper and lower case are separate entries because HTML tells them apart: "A" numbers with
// capitals, "a" with small letters, and likewise for the Roman "I" and "i".
const QStringList kNumberTypes = {QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("I"), QStringLiteral("i"),
                                  QStringLiteral("1")};
const QString kListSection = QStringLiteral("Listexpert");
const QString kCloseItemsKey = QStringLiteral("useclosingli");

class TQuickListWizard : public TFieldWizard {
public:
    explicit TQuickListWizard(QWidget *owner) : TFieldWizard(owner, "TForm25", "Quick List")
    {
        // Both radio buttons get this holder as their parent. Qt makes radio buttons with the same
        // parent exclude one another, so no button group is needed.
        auto *kinds = new QWidget(this);
        auto *kindsLayout = new QVBoxLayout(kinds);
        kindsLayout->setContentsMargins(0, 0, 0, 0);
        Unordered = new QRadioButton(QStringLiteral("Unordered list"), kinds);
        Unordered->setObjectName(QStringLiteral("RadioButton1"));
        Ordered = new QRadioButton(QStringLiteral("Ordered list"), kinds);
        Ordered->setObjectName(QStringLiteral("RadioButton2"));
        kindsLayout->addWidget(Unordered);
        kindsLayout->addWidget(Ordered);
        Fields->addRow(QStringLiteral("Kind:"), kinds);
        Items = spin("List items:", "SpinEdit1", 1, 100, QStringLiteral("1"));
        Type = list("Type:", "ComboBox1", kBulletTypes);
        Start = new TSpinField(this);
        Start->setObjectName(QStringLiteral("SpinEdit2"));
        Start->SetRange(1, 100000);
        Start->SetText(QStringLiteral("1"));
        StartLabel = new QLabel(QStringLiteral("Start:"), this);
        StartLabel->setObjectName(QStringLiteral("Label4"));
        // Hidden, the row keeps its room, so that the buttons stay where they are
        // when the kind changes: the form leaves out a row whose widgets are
        // hidden, so each stands in a holder that stays shown.
        Fields->addRow(roomKeeper(StartLabel), roomKeeper(Start));
        Compact = add(nullptr, new QCheckBox(QStringLiteral("Compact"), this), "CheckBox1");
        CloseItems = add(nullptr, new QCheckBox(QStringLiteral("Close <LI> tags"), this), "CheckBox2");
        Unordered->setChecked(true);
        showStart(false);
        // One connection serves both directions: choosing "Unordered list" unchecks this button,
        // which emits toggled(false). It is made after the initial state is set, so the handler
        // runs only for later changes.
        connect(Ordered, &QRadioButton::toggled, this, [this](bool ordered) { RadioButton1Click(ordered); });
    }

    void done(int r) override
    {
        // The choice is kept however the dialog closes.
        const bool closeItems = CloseItems->isChecked();
        // Ok, Cancel and closing the window all end in done(), which is why the setting is written
        // here and not in the Ok handler. The section and key must match those read in showEvent.
        WriteSettings([closeItems](TIniFile &ini) { ini.WriteBool(kListSection, kCloseItemsKey, closeItems); });
        TFieldWizard::done(r);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // Runs once, at the first show: the constructor is given only the owner, so Call cannot be
        // read there. A second show must not overwrite what the user has entered since.
        if (!FShown) {
            FShown = true;
            FLines = SelectedLines(Call.SelectedText);
            // Proposes one item for each selected line, within the field's range. No selection
            // gives 1, and 250 lines give 100; the other 150 stay in FLines and QuickListOutput
            // writes them after the list.
            Items->SetText(QString::number(std::clamp<qsizetype>(FLines.size(), 1, 100)));
            // Without a stored choice the box starts ticked.
            CloseItems->setChecked(TIniFile(Call.IniFileName).ReadBool(kListSection, kCloseItemsKey, true));
        }
        TFieldWizard::showEvent(event);
    }

    TWizardOutput Output() const override
    {
        TQuickListFields fields;
        fields.Ordered = Ordered->isChecked();
        fields.Items = Items->Text();
        fields.Type = Type->currentText();
        fields.Start = Start->Text();
        fields.Compact = Compact->isChecked();
        fields.CloseItems = CloseItems->isChecked();
        return QuickListOutput(fields, FLines);
    }

private:
    QWidget *roomKeeper(QWidget *part)
    {
        auto *holder = new QWidget(this);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(part);
        // sizePolicy() returns a copy, so the changed policy has to be set back on the part to
        // take effect.
        QSizePolicy policy = part->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        part->setSizePolicy(policy);
        return holder;
    }
    void showStart(bool shown)
    {
        StartLabel->setVisible(shown);
        Start->setVisible(shown);
    }
    void RadioButton1Click(bool ordered)
    {
        // The whole row follows the kind. Start goes back to "1" and the type is emptied because
        // values of one kind mean nothing in the other: a "square" left over from a bullet list
        // must not end up in an <OL>.
        showStart(ordered);
        Start->SetText(QStringLiteral("1"));
        SetComboEntries(*Type, ordered ? kNumberTypes : kBulletTypes);
        Type->setEditText(QString());
    }

    QRadioButton *Unordered, *Ordered;
    TSpinField *Items, *Start;
    QComboBox *Type;
    QLabel *StartLabel;
    QCheckBox *Compact, *CloseItems;
    QStringList FLines;
    bool FShown = false;
};

class TCheckboxWizard : public TFieldWizard {
public:
    explicit TCheckboxWizard(QWidget *owner) : TFieldWizard(owner, "TForm17", "Checkbox")
    {
        Name = edit("Name:", "edit1");
        Checked = add(nullptr, new QCheckBox(QStringLiteral("Checked"), this), "CheckBox1");
        Checked->setChecked(true);
    }

protected:
    TWizardOutput Output() const override { return CheckboxOutput(Name->text(), Checked->isChecked()); }

private:
    QLineEdit *Name;
    QCheckBox *Checked;
};

class TRadioButtonWizard : public TFieldWizard {
public:
    explicit TRadioButtonWizard(QWidget *owner) : TFieldWizard(owner, "TForm18", "Radio button")
    {
        Name = edit("Name:", "Edit1");
        Checked = add(nullptr, new QRadioButton(QStringLiteral("Checked"), this), "RadioButton1");
        // An exclusive group of one: once ticked it cannot be unticked.
        auto *group = new QButtonGroup(this);
        // A QButtonGroup is exclusive unless told otherwise, and an exclusive group does not let
        // its checked button be unchecked by a click.
        group->addButton(Checked);
    }

protected:
    TWizardOutput Output() const override { return RadioButtonOutput(Name->text(), Checked->isChecked()); }

private:
    QLineEdit *Name;
    QRadioButton *Checked;
};

class TFormWizard : public TFieldWizard {
public:
    explicit TFormWizard(QWidget *owner) : TFieldWizard(owner, "TForm14", "Form")
    {
        Action = edit("Action:", "Edit1");
        Method = list("Method:", "ComboBox1", {QStringLiteral("Post"), QStringLiteral("Get")});
        Enctype = edit("Enctype:", "Edit3");
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        if (!FShown) {
            FShown = true;
            // Only an existing tag has attributes to show. For a new one the fields stay empty and
            // FOthers holds nothing.
            if (!Call.IsNewTag) {
                const TFormFields fields = TakeFormFields(Call.ExchangeText, FOthers);
                Action->setText(fields.Action);
                Method->setEditText(fields.Method);
                Enctype->setText(fields.Enctype);
            }
        }
        TFieldWizard::showEvent(event);
    }

    TWizardOutput Output() const override
    {
        // The braces fill TFormFields by position: method, action, enctype, which is not the order
        // of the rows on screen. All three are strings, so a swap would compile and put the values
        // under the wrong attributes.
        return FormOutput({Method->currentText(), Action->text(), Enctype->text()}, Call.IsNewTag, FOthers);
    }

private:
    QLineEdit *Action, *Enctype;
    QComboBox *Method;
    TAttributeList FOthers;
    bool FShown = false;
};

class TTextInputWizard : public TFieldWizard {
public:
    explicit TTextInputWizard(QWidget *owner) : TFieldWizard(owner, "TForm15", "Text input")
    {
        auto *types = new QWidget(this);
        auto *typesLayout = new QVBoxLayout(types);
        typesLayout->setContentsMargins(0, 0, 0, 0);
        // The order fixes what each index of Types means: Output() takes 1 for hidden and 2 for
        // password.
        const char *const captions[] = {"Text", "Hidden Text", "Password"};
        for (int i = 0; i < 3; ++i) {
            Types[i] = new QRadioButton(QLatin1String(captions[i]), types);
            Types[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
            typesLayout->addWidget(Types[i]);
        }
        Types[0]->setChecked(true);
        Fields->addRow(QStringLiteral("Type"), types);
        Name = edit("Name:", "Edit1");
        Value = edit("Value:", "Edit2");
        Size = spin("Size:", "edit3", 0, 1000, QStringLiteral("0"));
        MaxLength = spin("Maxlength:", "Edit4", 0, 1000, QStringLiteral("0"));
    }

protected:
    TWizardOutput Output() const override
    {
        TTextInputFields fields;
        // Text is the fallback, so Types[0] is never asked. The buttons share one parent and
        // exclude one another, so the order of the two tests does not matter.
        fields.Type = Types[1]->isChecked()   ? TTextInputType::Hidden
                      : Types[2]->isChecked() ? TTextInputType::Password
                                              : TTextInputType::Text;
        fields.Name = Name->text();
        fields.Value = Value->text();
        // Size and MaxLength are passed on as text. TextInputOutput judges MaxLength as a number
        // to drop a zero, but writes the text itself.
        fields.Size = Size->Text();
        fields.MaxLength = MaxLength->Text();
        return TextInputOutput(fields);
    }

private:
    QRadioButton *Types[3];
    QLineEdit *Name, *Value;
    TSpinField *Size, *MaxLength;
};

class TTextareaWizard : public TFieldWizard {
public:
    explicit TTextareaWizard(QWidget *owner) : TFieldWizard(owner, "TForm16", "Textarea")
    {
        Name = edit("Name:", "Edit1");
        // Shown as "0", below the arrows' range: the text is what is written.
        Rows = spin("Rows:", "Edit2", 1, 100, QStringLiteral("0"));
        Columns = spin("Columns:", "edit3", 1, 100, QStringLiteral("0"));
        // This one opens at a fixed place, not centred.
        move(263, 150);
    }

protected:
    TWizardOutput Output() const override { return TextareaOutput(Name->text(), Rows->Text(), Columns->Text()); }

private:
    QLineEdit *Name;
    TSpinField *Rows, *Columns;
};

class TDropDownWizard : public TFieldWizard {
public:
    explicit TDropDownWizard(QWidget *owner) : TFieldWizard(owner, "TForm19", "DropDown List")
    {
        Name = edit("Name:", "Edit1");
        Options = spin("Options:", "Edit2", 1, 100, QStringLiteral("1"));
    }

protected:
    // Goes through the same lenient reading as the other counts, with the limits 1 and 100 that
    // the field's arrows also use.
    TWizardOutput Output() const override { return DropDownOutput(Name->text(), Options->Text()); }

private:
    QLineEdit *Name;
    TSpinField *Options;
};

} // namespace

// The makers return a dialog that is built but not shown. Whoever calls them fills in Call before
// showing it, because a later change to the selected text or the exchanged tag would not be picked
// up.
TWizardDialog *CreateQuickListWizard(QWidget *owner) { return new TQuickListWizard(owner); }
TWizardDialog *CreateCheckboxWizard(QWidget *owner) { return new TCheckboxWizard(owner); }
TWizardDialog *CreateRadioButtonWizard(QWidget *owner) { return new TRadioButtonWizard(owner); }
TWizardDialog *CreateFormWizard(QWidget *owner) { return new TFormWizard(owner); }
TWizardDialog *CreateTextInputWizard(QWidget *owner) { return new TTextInputWizard(owner); }
TWizardDialog *CreateTextareaWizard(QWidget *owner) { return new TTextareaWizard(owner); }
TWizardDialog *CreateDropDownWizard(QWidget *owner) { return new TDropDownWizard(owner); }

} // namespace orv
