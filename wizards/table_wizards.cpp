// The Table editor and the Quick table.
#include "wizards/table_wizards.h"

#include "platform/attribute_quotes.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "wizards/wizard_routines.h"
#include "wizards/wizard_widgets.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// Builds HTML table text and runs the two dialogs that collect its values. In the table editor a
// cell's text lives in a grid item, its attributes in a record of the cell store, and the
// table-wide values in the form widgets until Ok. Moving to another grid cell loads its record
// into the cell page, and edits there go straight back to that record. Ok gathers the lot, has
// TableOutput format it, hands the text to WriteOutput and closes on success. The quick table
// takes the same last steps with nothing but a picked size.
const QChar CR(13);

// The leading space lets the result be appended directly to an open tag or to the attribute before
// it.
QString quoted(const char *name, const QString &value)
{
    return u' ' + QLatin1String(name) + u'=' + QuotedAttributeValue(value);
}

// A colour is unset in two ways: "no", the default of a new record and the first entry of the
// colour lists, and the empty text that TCellStore::Clear leaves. The comparison is
// case-sensitive.
bool colorSet(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String("no");
}

} // namespace

// The full 100 by 100 records, 10000 in all, are made at once. Resizing the grid therefore needs
// no work here, and a reference from At stays valid as long as the store lives.
TCellStore::TCellStore() : FCells(size_t(kTableCells) * kTableCells) {}

// Records lie column by column: column 2, row 5 is record 205. Positions off the grid are held to
// its edge, so column -1 reads column 0 and row 100 reads row 99, and the vector is not indexed
// out of range.
size_t TCellStore::index(int column, int row)
{
    return size_t(std::clamp(column, 0, kTableCells - 1)) * kTableCells + size_t(std::clamp(row, 0, kTableCells - 1));
}

// props may be a record of this same store, as Button4Click passes it. That works because the
// source is only ever assigned its own value, so it stays the same throughout the fill.
void TCellStore::FillAll(const TCellProps &props)
{
    std::fill(FCells.begin(), FCells.end(), props);
}

void TCellStore::Clear()
{
    TCellProps empty;
    // A new TCellProps starts with "no" in its four colours, so they have to be emptied by hand;
    // the other fields are empty or false already.
    empty.Bgcolor = empty.Bordercolor = empty.Bordercolorlight = empty.Bordercolordark = QString();
    FillAll(empty);
}

// Formats the table without touching a widget: cell texts and link paths come through the two
// callbacks. Each line after the first is preceded by a CR, so the result has none at its end; one
// row of one cell gives five lines joined by four CRs.
QString TableOutput(const TTableFields &t, const TCellStore &cells,
                    const std::function<QString(int column, int row)> &cellText,
                    const std::function<QString(const QString &)> &makeLink)
{
    QString text = QStringLiteral("<TABLE");
    // A table number of "0" says nothing.
    auto number = [&text](const char *name, const QString &value) {
        // The test is on the text, not on a number: "0" and an empty field write nothing, "100" is
        // written as it stands.
        if (value != QLatin1String("0") && !value.isEmpty())
            text += quoted(name, value);
    };
    // The lists offer entries such as "Top" and "Absmiddle"; the output carries them in lower
    // case.
    auto lower = [&text](const char *name, const QString &value) {
        if (!value.isEmpty())
            text += quoted(name, value.toLower());
    };
    auto color = [&text](const char *name, const QString &value) {
        if (colorSet(value))
            text += quoted(name, value);
    };
    // The order of these calls is the order of the attributes in the output.
    number("CELLPADDING", t.Cellpadding);
    number("CELLSPACING", t.Cellspacing);
    number("WIDTH", t.Width);
    number("HEIGHT", t.Height);
    number("BORDER", t.Border);
    lower("ALIGN", t.Align);
    lower("VALIGN", t.Valign);
    color("BGCOLOR", t.BGColor);
    color("BORDERCOLOR", t.Bordercolor);
    color("BORDERCOLORLIGHT", t.Bordercolorlight);
    color("BORDERCOLORDARK", t.Bordercolordark);
    lower("FRAME", t.Frame);
    lower("RULES", t.Rules);
    // makeLink is asked only when there is a file name, so it gets no empty one from here or from
    // the cells below.
    if (!t.Background.isEmpty())
        text += quoted("BACKGROUND", makeLink(t.Background));
    text += u'>';
    if (!t.Caption.isEmpty())
        text += CR + QStringLiteral("\t<CAPTION>") + t.Caption + QStringLiteral("</CAPTION>");
    // Rows are the outer loop here while the store is addressed column first, hence At(c, r). With
    // Rows at 0 only the opening line, the caption and the closing line remain.
    for (int r = 0; r < t.Rows; ++r) {
        text += CR + QStringLiteral("<TR>");
        for (int c = 0; c < t.Columns; ++c) {
            const TCellProps &p = cells.At(c, r);
            QString cell = QStringLiteral("\t<TD");
            // Unlike the table's numbers, a cell's "0" is written: these fields start out empty,
            // so emptiness alone means not set.
            auto plain = [&cell](const char *name, const QString &value) {
                if (!value.isEmpty())
                    cell += quoted(name, value);
            };
            if (!p.Align.isEmpty())
                cell += quoted("ALIGN", p.Align.toLower());
            if (!p.VAlign.isEmpty())
                cell += quoted("VALIGN", p.VAlign.toLower());
            plain("WIDTH", p.Width);
            plain("HEIGHT", p.Height);
            plain("COLSPAN", p.Colspan);
            plain("ROWSPAN", p.Rowspan);
            if (p.Nowrap)
                cell += QStringLiteral(" NOWRAP");
            // The values are held by pointer, so no string is copied. std::pair deduces const char
            // * for the names, which gives the four entries one type although the literals differ
            // in length.
            for (const auto &[name, value] : {std::pair{"BGCOLOR", &p.Bgcolor}, std::pair{"BORDERCOLOR", &p.Bordercolor},
                                              std::pair{"BORDERCOLORLIGHT", &p.Bordercolorlight},
                                              std::pair{"BORDERCOLORDARK", &p.Bordercolordark}})
                if (colorSet(*value))
                    cell += quoted(name, *value);
            if (!p.Background.isEmpty())
                cell += quoted("BACKGROUND", makeLink(p.Background));
            text += CR + cell + u'>' + cellText(c, r) + QStringLiteral("</TD>");
        }
        text += CR + QStringLiteral("</TR>");
    }
    return text + CR + QStringLiteral("</TABLE>");
}

// Here each line ends in a CR, the last one too, unlike TableOutput. Two columns and three rows
// give 2 + 3 * (2 + 2) = 14 lines.
QString QuickTableOutput(int columns, int rows)
{
    QString text = QStringLiteral("<TABLE>") + CR;
    for (int r = 0; r < rows; ++r) {
        text += QStringLiteral("<TR>") + CR;
        for (int c = 0; c < columns; ++c)
            text += QStringLiteral("\t<TD></TD>") + CR;
        text += QStringLiteral("</TR>") + CR;
    }
    return text + QStringLiteral("</TABLE>") + CR;
}

namespace {

// Returns the widget with its own type, so creation, naming and assignment fit in one expression.
// The names matter beyond display: keyPressEvent finds the Ok button by its name.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The textChanged signals used below come from the line edit inside the spin field. Connecting and
// blocking must both go to that child; blocking the field itself would not silence it.
QLineEdit *editOf(TSpinField *field)
{
    return field->findChild<QLineEdit *>();
}

// The grid: a cell text still being typed can be taken before the output is built.
class TTableGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // state() is protected in the Qt view, so the dialog's key handling needs this public way to
    // ask.
    bool Editing() const { return state() == EditingState; }
    // Without this, Button1Click would read the grid item's earlier text while the newer one is
    // still in the editor.
    void CommitOpenEditor()
    {
        if (state() != EditingState)
            return;
        // Only a visible editor is taken, as a closed one can linger as a hidden child until Qt
        // deletes it. The text must be committed before closing, because closeEditor by itself
        // stores nothing. One editor at most is handled.
        for (QLineEdit *editor : viewport()->findChildren<QLineEdit *>())
            if (editor->isVisible()) {
                commitData(editor);
                closeEditor(editor, QAbstractItemDelegate::NoHint);
                return;
            }
    }
};

const QString kImageFilter = QStringLiteral("Image Files (*.gif *.jpg *.jpeg *.png)");

// The cell page is a view of one record at a time, the one under the grid's current cell. The
// pages for the table and for IE have no record behind them: their widgets are the only place
// their values are kept.
class TTableEditor : public TWizardDialog {
public:
    // The order matters: the grid comes before the pages, whose handlers go through cell(), and
    // the signals at the end are connected once the widgets that showCell and Edit1Change use
    // exist. The starting "1" in Columns and Rows is set before that, so it triggers no resize.
    explicit TTableEditor(QWidget *owner) : TWizardDialog(owner, kWizardHelpContext)
    {
        setObjectName(QStringLiteral("TForm13"));
        setWindowTitle(QStringLiteral("Table Editor"));
        ColorDialog = named(new QColorDialog(this), "ColorDialog");
        auto *layout = new QGridLayout(this);

        auto *left = new QVBoxLayout;
        // One by one, to agree with the starting values of Edit1 and Edit2.
        StringGrid1 = named(new TTableGrid(1, 1, this), "StringGrid1");
        StringGrid1->horizontalHeader()->hide();
        StringGrid1->verticalHeader()->hide();
        StringGrid1->horizontalHeader()->setDefaultSectionSize(90);
        StringGrid1->verticalHeader()->setDefaultSectionSize(30);
        StringGrid1->setShowGrid(true);
        StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                     QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
        StringGrid1->setMinimumSize(300, 240);
        left->addWidget(StringGrid1);
        Label8 = named(new QLabel(this), "Label8");
        Label9 = named(new QLabel(this), "Label9");
        left->addWidget(Label8);
        left->addWidget(Label9);
        layout->addLayout(left, 0, 0);

        auto *right = new QVBoxLayout;
        TabControl1 = named(new QTabBar(this), "TabControl1");
        TabControl1->addTab(QStringLiteral("Table properties"));
        TabControl1->addTab(QStringLiteral("Cell properties"));
        TabControl1->addTab(QStringLiteral("IE table properties"));
        Notebook1 = named(new QStackedWidget(this), "Notebook1");
        Notebook1->addWidget(buildTablePage());
        Notebook1->addWidget(buildCellPage());
        Notebook1->addWidget(buildIePage());
        right->addWidget(TabControl1);
        right->addWidget(Notebook1);
        layout->addLayout(right, 0, 1);
        // The tab index is used directly as the page index, so tabs and pages have to be added in
        // the same order.
        connect(TabControl1, &QTabBar::currentChanged, Notebook1, &QStackedWidget::setCurrentIndex);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *ok = named(new QPushButton(QStringLiteral("Ok"), this), "Button1");
        auto *reset = named(new QPushButton(QStringLiteral("Reset"), this), "Button3");
        auto *cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
        for (QPushButton *b : {ok, reset, cancel}) {
            // Left on, autoDefault would let QDialog pick one of these buttons for Enter;
            // keyPressEvent makes that choice instead.
            b->setAutoDefault(false);
            buttons->addWidget(b);
        }
        layout->addLayout(buttons, 1, 0, 1, 2);
        connect(ok, &QPushButton::clicked, this, [this] { Button1Click(); });
        connect(reset, &QPushButton::clicked, this, [this] { Button3Click(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { showCell(); });
        connect(editOf(Edit1), &QLineEdit::textChanged, this, [this] { Edit1Change(Edit1, true); });
        connect(editOf(Edit2), &QLineEdit::textChanged, this, [this] { Edit1Change(Edit2, false); });
    }

protected:
    // The settings depend on Call.IniFileName, which the constructor is not given, so they are
    // read at the first show. FShown keeps a later show from reloading the lists and putting them
    // back to their first entry.
    void showEvent(QShowEvent *event) override
    {
        if (!FShown) {
            FShown = true;
            FUseColorName = TIniFile(Call.IniFileName).ReadBool(QStringLiteral("General"), QStringLiteral("usecolorname"), true);
            LoadCustomColors(Call.IniFileName);
            // "no" goes in front of the stored colours, so index 0 is the unset choice in each
            // list.
            QList<TColorListItem> colors{{QStringLiteral("no"), 0xFFFFFF}};
            colors += LoadColorHistory(Call.IniFileName);
            for (TColorComboBox *list : Colors) {
                // An unblocked cell colour list would report its new index and write that name
                // into the current cell's record.
                const QSignalBlocker blocker(list);
                list->SetColors(colors);
                list->setCurrentIndex(0);
            }
            showCell();
        }
        TWizardDialog::showEvent(event);
    }

    // Enter confirms the table as Ok does, from the grid and every field; in an
    // open cell editor it only ends the cell's edit, and a focused button takes it itself.
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter on the numeric keypad carries the keypad modifier, which must not count as a
        // modifier here. Shift or Ctrl with Enter still goes to the base class.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (!enter || (modifiers != Qt::NoModifier)) {
            TWizardDialog::keyPressEvent(event);
            return;
        }
        event->accept();
        if (StringGrid1->Editing())
            return;
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
        // The click goes through the button found by its object name, so renaming "Button1" in the
        // constructor would make Enter do nothing here.
        if (auto *ok = findChild<QPushButton *>(QStringLiteral("Button1")))
            ok->click();
    }

private:
    // The text may be empty although the range starts at a number: the cell page uses that for an
    // attribute that is not set. The field is created under the dialog, and adding it to the form
    // moves it to the page.
    TSpinField *spin(QFormLayout *form, const char *label, const char *name, int minimum, int maximum,
                     const QString &text)
    {
        auto *field = named(new TSpinField(this), name);
        field->SetRange(minimum, maximum);
        field->SetText(text);
        form->addRow(QLatin1String(label), field);
        return field;
    }
    QComboBox *list(QFormLayout *form, const char *label, const char *name, const QStringList &entries)
    {
        auto *combo = named(new QComboBox(this), name);
        MakeEditableCombo(*combo);
        SetComboEntries(*combo, entries);
        // Cleared after the entries are in, so the field starts as not set whatever filling the
        // list left in it.
        combo->setEditText(QString());
        form->addRow(QLatin1String(label), combo);
        return combo;
    }
    // Entering the list in Colors is what makes it take part in the loading, the adding of picked
    // colours and the reset. The button's handler captures its own list, so one method serves all
    // eight.
    TColorComboBox *colorList(QFormLayout *form, const char *label, const char *name, const char *buttonName)
    {
        auto *combo = named(new TColorComboBox(this), name);
        auto *b = named(new QPushButton(QStringLiteral("..."), this), buttonName);
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        auto *row = new QHBoxLayout;
        row->addWidget(combo, 1);
        row->addWidget(b);
        form->addRow(QLatin1String(label), row);
        Colors << combo;
        connect(b, &QPushButton::clicked, this, [this, combo] { Button8Click(*combo); });
        return combo;
    }
    // The button is named after the field, for example "Edit18Button".
    QLineEdit *fileField(QFormLayout *form, const char *label, const char *name)
    {
        auto *edit = named(new QLineEdit(this), name);
        auto *b = named(new QPushButton(QStringLiteral("..."), this), (QByteArray(name) + "Button").constData());
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(b);
        form->addRow(QLatin1String(label), row);
        connect(b, &QPushButton::clicked, this, [this, edit] {
            // Cancelling gives an empty name and leaves the field as it was. A chosen file is set
            // with signals on, so for Edit18 it also reaches the current cell's record.
            const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), kImageFilter);
            if (!file.isEmpty())
                edit->setText(file);
        });
        return edit;
    }

    QWidget *buildTablePage()
    {
        auto *page = named(new QWidget, "table");
        auto *form = new QFormLayout(page);
        Edit7 = named(new QLineEdit(page), "Edit7");
        form->addRow(QStringLiteral("Table Caption"), Edit7);
        // The upper limit is the side of the cell store, so each grid cell has a record of its
        // own.
        Edit1 = spin(form, "Columns:", "Edit1", 1, kTableCells, QStringLiteral("1"));
        Edit2 = spin(form, "Rows:", "Edit2", 1, kTableCells, QStringLiteral("1"));
        Edit5 = spin(form, "Width:", "Edit5", 0, 1000, QStringLiteral("0"));
        Edit12 = spin(form, "Height:", "Edit12", 0, 1000, QStringLiteral("0"));
        Edit3 = spin(form, "Cellpadding:", "Edit3", 0, 1000, QStringLiteral("0"));
        Edit4 = spin(form, "Cellspacing:", "Edit4", 0, 1000, QStringLiteral("0"));
        Edit6 = spin(form, "Border:", "Edit6", 0, 1000, QStringLiteral("0"));
        ComboBox3 = list(form, "Align:", "ComboBox3",
                         {"Top", "Middle", "Bottom", "Left", "Right", "Texttop", "Absmiddle", "Absbottom", "Baseline"});
        return page;
    }

    // The handlers are connected after the widgets have their starting values, so building the
    // page writes nothing to the store. Each handler calls cell() when it runs and thus follows
    // the current cell.
    QWidget *buildCellPage()
    {
        auto *page = named(new QWidget, "cell");
        auto *form = new QFormLayout(page);
        ComboBox1 = list(form, "Align:", "ComboBox1", {"Left", "Center", "Right"});
        ComboBox2 = list(form, "V-Align:", "ComboBox2", {"Top", "Middle", "Bottom", "Baseline"});
        Edit8 = spin(form, "Width:", "Edit8", 0, 1000, QString());
        Edit9 = spin(form, "Height:", "Edit9", 0, 1000, QString());
        Edit10 = spin(form, "Colspan:", "Edit10", 0, 1000, QString());
        Edit11 = spin(form, "Rowspan:", "Edit11", 0, 1000, QString());
        CheckBox1 = named(new QCheckBox(QStringLiteral("Nowrap"), this), "CheckBox1");
        form->addRow(CheckBox1);
        CellColors[0] = colorList(form, "Bgcolor:", "FnpComboColor1", "Button8");
        CellColors[1] = colorList(form, "Bordercolor:", "FnpComboColor2", "Button9");
        CellColors[2] = colorList(form, "Bordercolorlight:", "FnpComboColor3", "Button10");
        CellColors[3] = colorList(form, "Bordercolordark:", "FnpComboColor4", "Button11");
        Edit18 = fileField(form, "Background:", "Edit18");
        auto *all = named(new QPushButton(QStringLiteral("Use these values for all cells"), this), "Button4");
        all->setAutoDefault(false);
        form->addRow(all);
        connect(all, &QPushButton::clicked, this, [this] { Button4Click(); });

        // Each change goes straight into the current cell's record.
        connect(ComboBox1, &QComboBox::editTextChanged, this, [this](const QString &t) { cell().Align = t; });
        connect(ComboBox2, &QComboBox::editTextChanged, this, [this](const QString &t) { cell().VAlign = t; });
        connect(editOf(Edit8), &QLineEdit::textChanged, this, [this](const QString &t) { cell().Width = t; });
        connect(editOf(Edit9), &QLineEdit::textChanged, this, [this](const QString &t) { cell().Height = t; });
        connect(editOf(Edit10), &QLineEdit::textChanged, this, [this](const QString &t) { cell().Colspan = t; });
        connect(editOf(Edit11), &QLineEdit::textChanged, this, [this](const QString &t) { cell().Rowspan = t; });
        connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { cell().Nowrap = on; });
        // The order must match CellColors[0] to CellColors[3], since both are indexed by i;
        // showCell relies on the same order.
        QString TCellProps::*fields[] = {&TCellProps::Bgcolor, &TCellProps::Bordercolor, &TCellProps::Bordercolorlight,
                                         &TCellProps::Bordercolordark};
        for (int i = 0; i < 4; ++i)
            connect(CellColors[i], &QComboBox::currentIndexChanged, this, [this, i, field = fields[i]](int index) {
                // A list without a current entry reports -1; the record then keeps the colour it
                // has.
                if (index >= 0)
                    cell().*field = CellColors[i]->NameAt(index);
            });
        connect(Edit18, &QLineEdit::textChanged, this, [this](const QString &t) { cell().Background = t; });
        return page;
    }

    // Apart from the colour and file buttons nothing is connected here: Button1Click reads these
    // widgets when the output is built.
    QWidget *buildIePage()
    {
        auto *page = named(new QWidget, "IE");
        auto *form = new QFormLayout(page);
        auto *heading = new QLabel(QStringLiteral("IE <TABLE> attributes:"), page);
        heading->setTextFormat(Qt::PlainText); // the tag name is text, not markup
        form->addRow(heading);
        ComboBox4 = list(form, "Valign:", "ComboBox4", {"Top", "Center", "Bottom"});
        TableColors[0] = colorList(form, "BGColor:", "FnpComboColor5", "Button15");
        TableColors[1] = colorList(form, "Bordercolor:", "FnpComboColor6", "Button14");
        TableColors[2] = colorList(form, "Bordercolorlight:", "FnpComboColor7", "Button13");
        TableColors[3] = colorList(form, "Bordercolordark:", "FnpComboColor8", "Button12");
        ComboBox5 = list(form, "Frame:", "ComboBox5", {"void", "above", "below", "hsides", "lhs", "rhs", "vsides", "box"});
        ComboBox6 = list(form, "Rules:", "ComboBox6", {"none", "basic", "rows", "cols", "all"});
        Edit17 = fileField(form, "Background image:", "Edit17");
        return page;
    }

    // Qt reports -1 while no cell is current. That counts as the first cell, so the cell page has
    // a record to work on from the start.
    int column() const { return std::max(StringGrid1->currentColumn(), 0); }
    int row() const { return std::max(StringGrid1->currentRow(), 0); }
    TCellProps &cell() { return FCells.At(column(), row()); }

    // Positions count from 0 inside and from 1 on the labels: column 4 is shown as 5.
    void setPositionLabels()
    {
        Label8->setText(DictTranslate(Dictionary, QStringLiteral("Current Column: ")) + QString::number(column() + 1));
        Label9->setText(DictTranslate(Dictionary, QStringLiteral("Current Row: ")) + QString::number(row() + 1));
    }

    // The current cell's record into the cell page; loading stores nothing.
    void showCell()
    {
        setPositionLabels();
        const TCellProps p = cell();
        // The spin fields are blocked at their inner line edits, where the connected signals come
        // from. The blockers last to the end of the method and so cover the loading below.
        const QSignalBlocker b1(ComboBox1), b2(ComboBox2), b3(editOf(Edit8)), b4(editOf(Edit9)), b5(editOf(Edit10)),
            b6(editOf(Edit11)), b7(CheckBox1), b8(CellColors[0]), b9(CellColors[1]), b10(CellColors[2]),
            b11(CellColors[3]), b12(Edit18);
        ComboBox1->setEditText(p.Align);
        ComboBox2->setEditText(p.VAlign);
        Edit8->SetText(p.Width);
        Edit9->SetText(p.Height);
        Edit10->SetText(p.Colspan);
        Edit11->SetText(p.Rowspan);
        CheckBox1->setChecked(p.Nowrap);
        const QString *colors[] = {&p.Bgcolor, &p.Bordercolor, &p.Bordercolorlight, &p.Bordercolordark};
        // A name missing from the list gives a negative index: no entry is then selected, while
        // the record keeps the name.
        for (int i = 0; i < 4; ++i)
            CellColors[i]->setCurrentIndex(CellColors[i]->IndexOfName(*colors[i]));
        Edit18->setText(p.Background);
    }

    // Columns and Rows: a text that is no whole number is said and keeps the grid;
    // one outside 1 to 100 is held within it first.
    void Edit1Change(TSpinField *field, bool columns)
    {
        int value = 0;
        if (!field->StrictValue(value)) {
            ShowMessageDlg(TranslateFormat(QStringLiteral("'%s' is not a valid integer value"), {field->Text()}),
                           mtError, mbOK);
            return;
        }
        const int held = std::clamp(value, 1, kTableCells);
        // Setting the held value changes the text and so calls this method again, and that inner
        // call does the resizing. With 250 typed, held is 100; SetValue(100) comes back with value
        // equal to held and sets the count to 100.
        if (held != value) {
            field->SetValue(held);
            return;
        }
        // Removing columns or rows discards their grid items and with them the texts. The
        // attribute records stay in FCells and apply again if the grid grows back.
        if (columns)
            StringGrid1->setColumnCount(held);
        else
            StringGrid1->setRowCount(held);
    }

    // The dialog starts from the list's current colour, or from white when nothing is selected. A
    // false result leaves lists and records alone.
    void Button8Click(TColorComboBox &target)
    {
        qint32 color = target.currentIndex() >= 0 ? target.ColorAt(target.currentIndex()) : 0xFFFFFF;
        QString text;
        if (!PickHtmlColor(*ColorDialog, FUseColorName, color, text))
            return;
        // AddColorToCombos: every list that lacks the colour gets it at 17.
        if (target.IndexOfName(text) < 0)
            for (TColorComboBox *list : Colors)
                if (list->IndexOfName(text) < 0) {
                    // Adding an entry must not look like a choice by the user, which would store a
                    // colour in the current cell.
                    const QSignalBlocker blocker(list);
                    const int current = list->currentIndex();
                    list->InsertColor(17, {text, color});
                    // An entry at 17 or later moves down by one: a selection at 20 has to become
                    // 21 to mean the same colour, while one at 5 stays.
                    if (current >= 17)
                        list->setCurrentIndex(current + 1);
                }
        // Signals are on here on purpose: for a list of the cell page, this change is what stores
        // the picked colour in the record.
        target.setCurrentIndex(target.IndexOfName(text));
    }

    // Any answer but Yes counts as a refusal.
    bool ask(const char *question)
    {
        return ShowMessageDlg(Translate(QLatin1String(question)), mtConfirmation, mbYesNo) == mrYes;
    }

    // The fill covers the whole store, not just the visible grid, so cells added later by raising
    // Columns or Rows start with these values too.
    void Button4Click()
    {
        if (ask("Are you sure you want set the values for the current cell as the default value for all cells?"))
            FCells.FillAll(cell());
    }

    void Button3Click()
    {
        if (!ask("Are you sure you want to reset the form input?"))
            return;
        // These two are set with signals on: Edit1Change then brings the grid back to one cell.
        Edit1->SetText(QStringLiteral("1"));
        Edit2->SetText(QStringLiteral("1"));
        for (TSpinField *field : {Edit3, Edit4, Edit5, Edit12, Edit6})
            field->SetText(QStringLiteral("0"));
        Edit7->clear();
        FCells.Clear();
        for (TColorComboBox *list : Colors) {
            // Unblocked, the cell colour lists would write "no" into the record that was just
            // cleared.
            const QSignalBlocker blocker(list);
            list->setCurrentIndex(list->IndexOfName(QStringLiteral("no")));
        }
        for (QComboBox *combo : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6}) {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
        }
        {
            const QSignalBlocker b1(Edit17), b2(Edit18);
            Edit17->clear();
            Edit18->clear();
        }
        for (int r = 0; r < StringGrid1->rowCount(); ++r)
            for (int c = 0; c < StringGrid1->columnCount(); ++c)
                if (QTableWidgetItem *item = StringGrid1->item(r, c))
                    item->setText(QString());
        // The current cell may not have changed, so no signal can be counted on to reload the
        // page. Edit8 to Edit11 and CheckBox1 are not cleared above; they are emptied here, from
        // the cleared record.
        showCell();
    }

    // Collects the values, saves the colours and writes the output, in that order. The dialog
    // closes only if WriteOutput succeeds; otherwise it stays open with the input in place.
    void Button1Click()
    {
        StringGrid1->CommitOpenEditor();
        TTableFields t;
        t.Caption = Edit7->text();
        // The size comes from the grid rather than from Edit1 and Edit2, whose text may be no
        // valid number while the grid still has its last good size.
        t.Columns = StringGrid1->columnCount();
        t.Rows = StringGrid1->rowCount();
        t.Width = Edit5->Text();
        t.Height = Edit12->Text();
        t.Cellpadding = Edit3->Text();
        t.Cellspacing = Edit4->Text();
        t.Border = Edit6->Text();
        t.Align = ComboBox3->currentText();
        t.Valign = ComboBox4->currentText();
        t.BGColor = TableColors[0]->currentText();
        t.Bordercolor = TableColors[1]->currentText();
        t.Bordercolorlight = TableColors[2]->currentText();
        t.Bordercolordark = TableColors[3]->currentText();
        t.Frame = ComboBox5->currentText();
        t.Rules = ComboBox6->currentText();
        t.Background = Edit17->text();
        const QString output = TableOutput(
            t, FCells,
            [this](int c, int r) {
                // TableOutput asks by column and row, the table widget takes row and column. A
                // cell without an item gives an empty text.
                const QTableWidgetItem *item = StringGrid1->item(r, c);
                return item ? item->text() : QString();
            },
            [this](const QString &file) { return MakeLinkPath(Call.IniFileName, Call.DocumentFileName, file); });
        // Any of the lists would do, because Button8Click adds a new colour to each list that
        // lacks it.
        const QList<TColorListItem> history = CellColors[0]->Colors();
        // A failed save is reported but does not hold back the table. If the first call throws,
        // the colour history is not saved either.
        try {
            SaveCustomColors(Call.IniFileName);
            SaveColorHistory(history, Call.IniFileName);
        } catch (const EIniFileError &e) {
            ShowMessageDlg(e.text, mtError, mbOK);
        }
        if (WriteOutput(output, int(output.size())))
            accept();
    }

    // Qt's parent tree owns the widgets; these pointers have no value until the constructor and
    // the page builders set them.
    TTableGrid *StringGrid1;
    QLabel *Label8, *Label9;
    QTabBar *TabControl1;
    QStackedWidget *Notebook1;
    QLineEdit *Edit7, *Edit17, *Edit18;
    TSpinField *Edit1, *Edit2, *Edit5, *Edit12, *Edit3, *Edit4, *Edit6, *Edit8, *Edit9, *Edit10, *Edit11;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6;
    QCheckBox *CheckBox1;
    // Both arrays run in the order background, border, light border, dark border.
    TColorComboBox *CellColors[4];
    TColorComboBox *TableColors[4];
    QList<TColorComboBox *> Colors;
    QColorDialog *ColorDialog;
    TCellStore FCells;
    bool FUseColorName = true;
    bool FShown = false;
};

// The grid here is just a picker: its cells hold no text, and the current cell marks the lower
// right corner of the wanted table.
class TQuickTable : public TWizardDialog {
public:
    explicit TQuickTable(QWidget *owner) : TWizardDialog(owner, kWizardHelpContext)
    {
        setObjectName(QStringLiteral("TForm7"));
        setWindowTitle(QStringLiteral("Quick Table"));
        setWindowFlag(Qt::WindowStaysOnTopHint);
        setFixedSize(104, 192);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(4);
        // Ten rows and six columns, which is also the largest table that can be picked.
        StringGrid1 = named(new QTableWidget(10, 6, this), "StringGrid1");
        StringGrid1->horizontalHeader()->hide();
        StringGrid1->verticalHeader()->hide();
        // The minimum is lowered first, since a style's own minimum may be larger than the 15
        // pixels set next.
        StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
        StringGrid1->verticalHeader()->setMinimumSectionSize(1);
        StringGrid1->horizontalHeader()->setDefaultSectionSize(15);
        StringGrid1->verticalHeader()->setDefaultSectionSize(15);
        StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Users cannot select cells themselves; the marked block is set by StringGrid1Click alone.
        StringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
        // 6 * 15 + 2 = 92 by 10 * 15 + 2 = 152 pixels: the whole grid fits, so the scroll bars can
        // stay off.
        StringGrid1->setFixedSize(6 * 15 + 2, 10 * 15 + 2);
        layout->addWidget(StringGrid1, 0, Qt::AlignHCenter);
        auto *buttons = new QHBoxLayout;
        BitBtn1 = named(new QPushButton(this), "BitBtn1");
        BitBtn1->setDefault(true);
        auto *cancel = named(new QPushButton(this), "BitBtn2");
        cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
        cancel->setAutoDefault(false);
        cancel->setProperty("orvNoTranslate", true);
        buttons->addWidget(BitBtn1);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { StringGrid1Click(); });
        // A click on the cell that is already current does not raise currentCellChanged, so clicks
        // are handled as well.
        connect(StringGrid1, &QTableWidget::cellClicked, this, [this] { StringGrid1Click(); });
        connect(BitBtn1, &QPushButton::clicked, this, [this] {
            const QString output = QuickTableOutput(columns(), rows());
            if (WriteOutput(output, int(output.size())))
                accept();
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        StringGrid1->setCurrentCell(0, 0);
        // Called directly so that the button has its "1x1" text from the start, whether or not
        // setting the cell raised a signal.
        StringGrid1Click();
    }

private:
    // Turns the position into a count: current column 2 means 3 columns, and no current cell means
    // 1.
    int columns() const { return std::max(StringGrid1->currentColumn(), 0) + 1; }
    int rows() const { return std::max(StringGrid1->currentRow(), 0) + 1; }

    // The block from the top-left cell to the current one, and its size on the button.
    void StringGrid1Click()
    {
        // setRangeSelected only adds to the selection, so without clearing first a smaller block
        // would leave the earlier, larger one marked.
        StringGrid1->clearSelection();
        // The range includes its last row and column, hence the -1. With the current cell at
        // column 3, row 1 it covers rows 0 to 1 and columns 0 to 3, and the button reads "4x2".
        StringGrid1->setRangeSelected(QTableWidgetSelectionRange(0, 0, rows() - 1, columns() - 1), true);
        BitBtn1->setText(QStringLiteral("%1x%2").arg(columns()).arg(rows()));
    }

    QTableWidget *StringGrid1;
    QPushButton *BitBtn1;
};

} // namespace

// The dialog class is local to this source, so callers work with it through TWizardDialog alone.
TWizardDialog *CreateTableEditor(QWidget *owner)
{
    return new TTableEditor(owner);
}

TWizardDialog *CreateQuickTable(QWidget *owner)
{
    return new TQuickTable(owner);
}

} // namespace orv
