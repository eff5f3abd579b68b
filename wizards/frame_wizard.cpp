// The Frame wizard's window over its layout model.
#include "wizards/frame_wizard.h"

#include "platform/file_filters.h"
#include "platform/ini_file.h"
#include "platform/message_dlg.h"
#include "platform/window_placement.h"
#include "wizards/frame_model.h"
#include "wizards/wizard_routines.h"
#include "wizards/wizard_widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

const QColor kCurrentFrame(0, 0, 128); // navy

// The 81 shapes of the preview, painted from the model: record [a][b] is shape
// (b - 1) * 9 + a, and a later shape lies over an earlier one.
class TFramePreview : public QWidget {
public:
    // The preview keeps a reference to the wizard's model and no sizes of its own, so after a
    // change in the model an update() is all it needs.
    TFramePreview(TFrameModel &model, QWidget *parent) : QWidget(parent), FModel(model)
    {
        setObjectName(QStringLiteral("FramePreview"));
        setFixedSize(kPreviewWidth + 1, kPreviewHeight + 1);
    }

    // Called with the record's indices when a frame is pressed; it may be left unset.
    std::function<void(int a, int b)> OnPress;

    // Painting and hit testing both use this rectangle, so a press finds what is seen. A negative
    // size is held at 0, which gives an empty rectangle that contains no point.
    QRect ShapeRect(int a, int b) const
    {
        const TFrameProperties &frame = FModel.At(a, b);
        return QRect(FModel.CellPosition(a, b), QSize(std::max(frame.width, 0), std::max(frame.height, 0)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int n = 1; n <= kFrameLines * kFrameLines; ++n) {
            // Shape 11 is a = 10 % 9 + 1 = 2 and b = 10 / 9 + 1 = 2. Counting upwards paints later
            // shapes over earlier ones.
            const int a = (n - 1) % kFrameLines + 1, b = (n - 1) / kFrameLines + 1;
            if (FModel.At(a, b).number == 0)
                continue;
            const bool current = a == FModel.CurrentA && b == FModel.CurrentB;
            painter.setPen(Qt::black);
            painter.setBrush(current ? kCurrentFrame : QColor(Qt::white));
            const QRect r = ShapeRect(a, b);
            // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle
            // given, so it is made smaller by one to stay within its cell.
            if (r.width() > 0 && r.height() > 0)
                painter.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // The search runs against the painting order, so where shapes overlap the one on top is
        // found first.
        for (int n = kFrameLines * kFrameLines; n >= 1; --n) {
            const int a = (n - 1) % kFrameLines + 1, b = (n - 1) / kFrameLines + 1;
            if (FModel.At(a, b).number != 0 && ShapeRect(a, b).contains(event->position().toPoint())) {
                if (OnPress)
                    OnPress(a, b);
                return;
            }
        }
    }

private:
    TFrameModel &FModel;
};

// The field's text signals are taken from the line edit inside it. Handlers are connected to that
// edit, and a QSignalBlocker has to be set on it as well; one on the field would not silence them.
QLineEdit *editOf(TSpinField *field)
{
    return field->findChild<QLineEdit *>();
}

QPushButton *button(const char *text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QLatin1String(text), parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default, so Enter could press whichever has the focus.
    // With that off, enterStep alone decides which button answers Enter.
    b->setAutoDefault(false);
    return b;
}

// Returns the widget with its own type, so it can be created, named and assigned in one
// expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QComboBox *editableList(const char *name, const QStringList &entries, QWidget *parent)
{
    auto *combo = named(new QComboBox(parent), name);
    MakeEditableCombo(*combo);
    SetComboEntries(*combo, entries);
    // A combo box makes its first entry current when it is filled. Clearing the text keeps an
    // untouched field empty, which the output takes as an attribute not given.
    combo->setEditText(QString());
    return combo;
}

// Three pages over one TFrameModel, switched by enterStep. Steps 1 and 2 set the layout and the
// counts, and entering step 3 builds the frames from them. There the cell fields write each change
// straight into the model's current record, and loadFrame fills them with signals blocked when
// another frame is chosen. The frameset fields stay in their widgets until Ok, when the model
// turns everything into text.
class TFrameWizard : public TWizardDialog {
public:
    explicit TFrameWizard(QWidget *owner) : TWizardDialog(owner, 0)
    {
        setObjectName(QStringLiteral("TForm4"));
        setWindowTitle(QStringLiteral("Frame wizard"));
        ColorDialog1 = named(new QColorDialog(this), "ColorDialog1");
        auto *layout = new QVBoxLayout(this);
        PageControl1 = named(new QStackedWidget(this), "PageControl1");
        layout->addWidget(PageControl1);
        // All pages are built before any step is entered, because enterStep touches widgets of
        // several pages whichever step it shows.
        buildStep1();
        buildStep2();
        buildStep3();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // Showing the dialog again must not throw the user back to the first step, so the step is
        // entered on the first show only.
        if (!FShown) {
            FShown = true;
            enterStep(0);
        }
        TWizardDialog::showEvent(event);
    }

private:
    void buildStep1()
    {
        auto *page = named(new QWidget, "TabSheet30");
        auto *grid = new QGridLayout(page);
        Edit1a = named(new TSpinField(page), "Edit1a");
        Edit1a->SetRange(2, kFrameLines);
        Edit1a->SetText(QStringLiteral("2"));
        Rows = named(new QRadioButton(QStringLiteral("Rows"), page), "Rows");
        Columns = named(new QRadioButton(QStringLiteral("Columns"), page), "Columns");
        Rows->setChecked(true);
        grid->addWidget(Edit1a, 0, 0);
        grid->addWidget(Rows, 0, 1);
        grid->addWidget(Columns, 1, 1);
        Button1 = button("Next >", "Button1", page);
        auto *cancel = button("Cancel", "Button2", page);
        grid->addWidget(Button1, 0, 2);
        grid->addWidget(cancel, 1, 2);
        connect(Button1, &QPushButton::clicked, this, [this] {
            int count = 0;
            // A text that is no number is reported and the step stays; nothing has been stored by
            // then.
            if (!Edit1a->StrictValue(count)) {
                reportNotANumber(Edit1a->Text());
                return;
            }
            FModel.SetCount(count);
            // The model holds the count within 2 to 9, and the field is set to what was kept: a 20
            // turns into 9. Count and layout must both be stored before enterStep(1), which takes
            // the label and the line range from them.
            Edit1a->SetValue(FModel.Count());
            FModel.Layout = Columns->isChecked() ? TFrameLayout::Columns : TFrameLayout::Rows;
            enterStep(1);
        });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        PageControl1->addWidget(page);
    }

    void buildStep2()
    {
        auto *page = named(new QWidget, "TabSheet31");
        auto *grid = new QGridLayout(page);
        auto *sentence = new QHBoxLayout;
        sentence->addWidget(named(new QLabel(QStringLiteral("How many frames in"), page), "Label1"));
        Label2 = named(new QLabel(QStringLiteral("row"), page), "Label2");
        sentence->addWidget(Label2);
        Edit1B = named(new TSpinField(page), "Edit1B");
        // A provisional range; enterStep sets the upper end to the real number of rows or columns.
        Edit1B->SetRange(1, 2);
        sentence->addWidget(Edit1B);
        sentence->addWidget(named(new QLabel(QStringLiteral("?"), page), "Label3"));
        Edit2B = named(new TSpinField(page), "Edit2B");
        Edit2B->SetRange(1, kFrameLines);
        sentence->addWidget(Edit2B);
        grid->addLayout(sentence, 0, 0, 1, 3);
        auto *back = button("< Back", "Button3", page);
        Button4 = button("Next >", "Button4", page);
        auto *cancel = button("Cancel", "Button5", page);
        grid->addWidget(back, 1, 0);
        grid->addWidget(Button4, 1, 1);
        grid->addWidget(cancel, 1, 2);
        // Both fields act on each change of their text, so the counts are already in the model
        // when Next is pressed and that button has nothing to read.
        connect(editOf(Edit1B), &QLineEdit::textChanged, this, [this] { Edit1BChange(); });
        connect(editOf(Edit2B), &QLineEdit::textChanged, this, [this] { Edit2BChange(); });
        connect(back, &QPushButton::clicked, this, [this] { enterStep(0); });
        connect(Button4, &QPushButton::clicked, this, [this] { enterStep(2); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        PageControl1->addWidget(page);
    }

    void buildStep3()
    {
        auto *page = named(new QWidget, "TabSheet3");
        auto *grid = new QGridLayout(page);
        grid->setContentsMargins(25, 10, 10, 10);
        Preview = new TFramePreview(FModel, page);
        Preview->OnPress = [this](int a, int b) { selectFrame(a, b); };
        grid->addWidget(Preview, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        auto *current = new QHBoxLayout;
        current->addWidget(named(new QLabel(QStringLiteral("Current frame:"), page), "Label4"));
        Edit1 = named(new QLineEdit(page), "Edit1");
        Edit1->setReadOnly(true);
        current->addWidget(Edit1);
        grid->addLayout(current, 1, 0);
        // The field is read-only, yet its text drives the selection: selectFrame writes the number
        // here, and this handler finds the record and loads its attributes into the fields.
        connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (FModel.SelectNumber(text)) {
                Preview->update();
                loadFrame();
            }
        });

        PageControl2 = named(new QTabWidget(page), "PageControl2");
        // Both captions whole: the tabs' width counts for the step's size, with no scroll arrows.
        PageControl2->tabBar()->setUsesScrollButtons(false);
        PageControl2->setElideMode(Qt::ElideNone);
        PageControl2->addTab(buildCellPage(), QStringLiteral("Cell attributes"));
        PageControl2->addTab(buildFramesetPage(), QStringLiteral("Frameset attributes"));
        grid->addWidget(PageControl2, 0, 1, 2, 1);

        auto *buttons = new QHBoxLayout;
        auto *back = button("< Back", "Button6", page);
        auto *ok = button("Ok", "Button7", page);
        auto *cancel = button("Cancel", "Button8", page);
        buttons->addStretch();
        buttons->addWidget(back);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        grid->addLayout(buttons, 2, 0, 1, 2);
        connect(back, &QPushButton::clicked, this, [this] { enterStep(1); });
        connect(ok, &QPushButton::clicked, this, [this] { Button7Click(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        PageControl1->addWidget(page);
    }

    QWidget *buildCellPage()
    {
        auto *page = new QWidget;
        auto *form = new QFormLayout(page);
        // The ranges belong to the spin fields alone. The model judges a typed size by its own
        // rules, whatever range is set here.
        auto spin = [page](const char *name, int minimum, int maximum) {
            auto *field = named(new TSpinField(page), name);
            field->SetRange(minimum, maximum);
            return field;
        };
        Edit2 = spin("Edit2", 1, 100);
        Edit3 = spin("Edit3", 1, 100);
        Edit4 = spin("Edit4", 0, 100);
        Edit5 = spin("Edit5", 0, 100);
        CheckBox1 = named(new QCheckBox(page), "CheckBox1");
        ComboBox2 = editableList("ComboBox2", {QStringLiteral("Auto"), QStringLiteral("Yes"), QStringLiteral("No")}, page);
        ComboBox4 = editableList("ComboBox4", {}, page);
        ComboBox1 = editableList("ComboBox1", {}, page);
        ComboBox5 = editableList("ComboBox5", {QStringLiteral("0"), QStringLiteral("yes"), QStringLiteral("no")}, page);
        FnpComboColor1 = named(new TColorComboBox(page), "FnpComboColor1");
        Edit8 = named(new QLineEdit(page), "Edit8");
        auto withButton = [page](QWidget *field, QPushButton *b) {
            auto *row = new QHBoxLayout;
            row->addWidget(field, 1);
            b->setFixedWidth(28);
            row->addWidget(b);
            return row;
        };
        auto *urlButton = button("...", "Button11", page);
        auto *colorButton = button("...", "Button10", page);
        form->addRow(QStringLiteral("Width [%]:"), Edit2);
        form->addRow(QStringLiteral("Height [%]:"), Edit3);
        form->addRow(QStringLiteral("Marginwidth:"), Edit4);
        form->addRow(QStringLiteral("Marginheight:"), Edit5);
        form->addRow(QStringLiteral("NoResize:"), CheckBox1);
        form->addRow(QStringLiteral("Scrolling:"), ComboBox2);
        form->addRow(QStringLiteral("Name:"), ComboBox4);
        form->addRow(QStringLiteral("URL:"), withButton(ComboBox1, urlButton));
        form->addRow(QStringLiteral("Frameborder:"), ComboBox5);
        form->addRow(QStringLiteral("Bordercolor:"), withButton(FnpComboColor1, colorButton));
        form->addRow(QStringLiteral("Framespacing:"), Edit8);

        // Width and height do not go into the record directly like the fields below, since a
        // change must also be taken from a neighbour and may be refused.
        connect(editOf(Edit2), &QLineEdit::textChanged, this, [this](const QString &text) {
            typeSize(Edit2, FWidthShown, text, &TFrameModel::TypeWidth);
        });
        connect(editOf(Edit3), &QLineEdit::textChanged, this, [this](const QString &text) {
            typeSize(Edit3, FHeightShown, text, &TFrameModel::TypeHeight);
        });
        // From here on each handler stores its text in whichever frame is current at that moment.
        // That is why a change of frame has to fill the fields with their signals blocked.
        connect(editOf(Edit4), &QLineEdit::textChanged, this, [this](const QString &t) { FModel.Current().marginwidth = t; });
        connect(editOf(Edit5), &QLineEdit::textChanged, this, [this](const QString &t) { FModel.Current().marginheight = t; });
        connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { FModel.Current().noresize = on; });
        connect(ComboBox2, &QComboBox::editTextChanged, this, [this](const QString &t) { FModel.Current().scrolling = t; });
        connect(ComboBox4, &QComboBox::editTextChanged, this, [this](const QString &t) { FModel.Current().name = t; });
        connect(ComboBox1, &QComboBox::editTextChanged, this, [this](const QString &t) { FModel.Current().URL = t; });
        connect(ComboBox5, &QComboBox::editTextChanged, this, [this](const QString &t) { FModel.Current().frameborder = t; });
        connect(FnpComboColor1, &QComboBox::currentIndexChanged, this, [this](int index) {
            // Index -1 means that the list shows no entry, as for a frame whose colour is "no";
            // the stored value is then kept.
            if (index >= 0)
                FModel.Current().bordercolor = FnpComboColor1->NameAt(index);
        });
        connect(Edit8, &QLineEdit::textChanged, this, [this](const QString &t) { FModel.Current().framespacing = t; });
        connect(urlButton, &QPushButton::clicked, this, [this] { Button11Click(); });
        connect(colorButton, &QPushButton::clicked, this, [this] { pickColor(*FnpComboColor1); });
        return page;
    }

    QWidget *buildFramesetPage()
    {
        auto *page = new QWidget;
        auto *form = new QFormLayout(page);
        auto *note = new QLabel(
            QStringLiteral("These attributes to the <FRAMESET> tag are Netscape Navigator specific."), page);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        form->addRow(note);
        // These fields have no change handlers. Button7Click reads them, so the border and
        // frameborder texts outlast a trip back to step 2, while enterStep3 resets the colour.
        Edit6 = named(new QLineEdit(page), "Edit6");
        FnpComboColor2 = named(new TColorComboBox(page), "FnpComboColor2");
        ComboBox3 = editableList("ComboBox3", {QStringLiteral("yes"), QStringLiteral("no")}, page);
        auto *colorButton = button("...", "Button12", page);
        colorButton->setFixedWidth(28);
        auto *colorRow = new QHBoxLayout;
        colorRow->addWidget(FnpComboColor2, 1);
        colorRow->addWidget(colorButton);
        form->addRow(QStringLiteral("Border:"), Edit6);
        form->addRow(QStringLiteral("Bordercolor:"), colorRow);
        form->addRow(QStringLiteral("Frameborder:"), ComboBox3);
        connect(colorButton, &QPushButton::clicked, this, [this] { pickColor(*FnpComboColor2); });
        return page;
    }

    void reportNotANumber(const QString &text)
    {
        ShowMessageDlg(TranslateFormat(QStringLiteral("'%s' is not a valid integer value"), {text}), mtError, mbOK);
    }

    // Each step has its own size, centred on the screen that holds the program's window.
    void enterStep(int step)
    {
        PageControl1->setCurrentIndex(step);
        // Only the shown step counts for the window's size.
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->widget(i)->setSizePolicy(i == step ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                                   i == step ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        // In step 3 neither button is the default, so Enter in one of its many fields does not
        // close the wizard.
        Button1->setDefault(step == 0);
        Button4->setDefault(step == 1);
        if (step == 1) {
            Label2->setText(DictTranslate(Dictionary, FModel.Layout == TFrameLayout::Rows ? QStringLiteral("row")
                                                                                          : QStringLiteral("column")));
            Edit1B->SetRange(1, FModel.Count());
            // Without the blocker, Edit1BChange would run as well; the count is loaded explicitly
            // below instead.
            const QSignalBlocker blocker(editOf(Edit1B));
            Edit1B->SetText(QStringLiteral("1"));
            // This must follow the reset of Edit1B. Edit2B's handler stores its count for the line
            // Edit1B shows, so with row 3 still showing, the count of row 1 would be written to
            // row 3. Now it is only written back to where it came from.
            Edit2B->SetValue(FModel.FrameCount(1));
        } else if (step == 2) {
            // Each entry rebuilds the frames, so going back to step 2 and forward again starts
            // with fresh attributes even if no count changed.
            enterStep3();
            // The step's first field, "Current frame:", is read-only: the focus goes to the first that takes typing.
            Edit2->setFocus(Qt::OtherFocusReason);
        }
        const QSize wanted = step == 2 ? QSize(612, 370) : QSize(316, 110);
        // The size policies have just changed, so the layout is recalculated before its minimum
        // size is asked for.
        layout()->activate();
        // The larger of the two is taken for each side: 316 x 110 against a minimum of 400 x 90
        // gives 400 x 110.
        const QSize size = wanted.expandedTo(minimumSizeHint());
        // Shown, the window takes its new size when the window manager says so:
        // centred for the old one it could hang off the screen.
        FCentredSize = isVisible() && this->size() != size ? size : QSize();
        // The resize can deliver its event at once and so run keepCentred, which is why
        // FCentredSize is set before this line.
        resize(size);
        centre();
    }

    // The owner may be a widget inside a window, so its top-level window is taken. Without an
    // owner this is null.
    const QWidget *anchor() const { return parentWidget() ? parentWidget()->window() : nullptr; }
    void centre() { CentreOnScreen(*this, anchor()); }

    // Until the window manager has the window at the step's size in the centre,
    // what it reports of an earlier size or place is answered by centring again.
    void keepCentred()
    {
        // Nothing is done when no centring is pending, when the step's size has not arrived yet,
        // or while the frame and the client area coincide, since the place is worked out for the
        // window with its frame.
        if (!FCentredSize.isValid() || size() != FCentredSize || frameGeometry() == geometry())
            return;
        const QPoint at = CentredFramePlace(*this, anchor());
        // Once the window is in place the pending size is cleared, and from then on the user can
        // move or resize it without being pulled back. Otherwise the move leads to another move
        // event and another check.
        if (frameGeometry().topLeft() == at)
            FCentredSize = QSize();
        else
            move(at);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        TWizardDialog::resizeEvent(event);
        keepCentred();
    }

    void moveEvent(QMoveEvent *event) override
    {
        TWizardDialog::moveEvent(event);
        keepCentred();
    }

    // Step 2's fields are held within their ranges before anything is stored.
    bool readCountField(TSpinField *field, int minimum, int maximum, int &value)
    {
        // An empty field is one being retyped: no message, and nothing is stored.
        if (field->Text().trimmed().isEmpty())
            return false;
        if (!field->StrictValue(value)) {
            reportNotANumber(field->Text());
            return false;
        }
        // With three rows, a typed 7 is held at 3. SetValue changes the text, so the handler runs
        // again inside this call and does the work with 3; returning false keeps the outer run
        // from doing it a second time.
        const int held = std::clamp(value, minimum, maximum);
        if (held != value) {
            value = held;
            field->SetValue(held); // runs the change again, with the held value
            return false;
        }
        return true;
    }

    void Edit1BChange()
    {
        int line = 0;
        // Setting Edit2B runs its handler, which stores the count just read back to the same line,
        // as Edit1B already shows it.
        if (readCountField(Edit1B, 1, FModel.Count(), line))
            Edit2B->SetValue(FModel.FrameCount(line));
    }

    void Edit2BChange()
    {
        int count = 0;
        if (!readCountField(Edit2B, 1, kFrameLines, count))
            return;
        int line = 1;
        // While the line field is empty or holds no number, there is no line to store the count
        // for, so it is dropped without a message.
        if (!Edit1B->StrictValue(line))
            return;
        FModel.SetFrameCount(line, count);
    }

    void enterStep3()
    {
        LoadCustomColors(Call.IniFileName);
        // The list begins with "default", drawn as white. The model writes no colour attribute for
        // that name, so the first entry means none chosen.
        QList<TColorListItem> colors{{QStringLiteral("default"), 0xFFFFFF}};
        colors += LoadColorHistory(Call.IniFileName);
        FUseColorName = TIniFile(Call.IniFileName).ReadBool(QStringLiteral("General"), QStringLiteral("usecolorname"), true);
        {
            // Filling the list can change its index, and the handler would then store a colour in
            // the current record. The frameset's list has no such handler and needs no blocker.
            const QSignalBlocker blocker(FnpComboColor1);
            FnpComboColor1->SetColors(colors);
        }
        FnpComboColor2->SetColors(colors);
        FnpComboColor2->setCurrentIndex(0);
        // The model is rebuilt before anything is shown, as the number and the fields below are
        // read from its new first frame.
        FModel.Rebuild();
        {
            // After a first visit the field may already read 1, and setting the same text sends no
            // signal. So the signal is blocked and loadFrame called directly, which loads the
            // frame exactly once in both cases.
            const QSignalBlocker blocker(Edit1);
            Edit1->setText(QString::number(FModel.Current().number));
        }
        loadFrame();
        Preview->update();
    }

    void selectFrame(int a, int b)
    {
        FModel.CurrentA = a;
        FModel.CurrentB = b;
        Preview->update();
        // The changed number runs Edit1's handler, which loads the fields. Pressing the frame that
        // is already current changes no text, so the fields are left as they are.
        Edit1->setText(QString::number(FModel.Current().number));
    }

    // The current frame into the fields, storing nothing.
    void loadFrame()
    {
        // A copy of the record, so nothing that happens while the fields are filled can alter the
        // values still to be shown.
        const TFrameProperties frame = FModel.Current();
        {
            // Blocked so that filling a field does not count as an edit. The spin fields are
            // blocked at their inner line edits, where the handlers are connected.
            const QSignalBlocker b4(editOf(Edit4)), b5(editOf(Edit5)), b1(CheckBox1), b2(ComboBox2), b3(ComboBox4),
                b6(ComboBox1), b7(ComboBox5), b8(FnpComboColor1), b9(Edit8);
            Edit4->SetText(frame.marginwidth);
            Edit5->SetText(frame.marginheight);
            CheckBox1->setChecked(frame.noresize);
            ComboBox2->setEditText(frame.scrolling);
            ComboBox4->setEditText(frame.name);
            ComboBox1->setEditText(frame.URL);
            ComboBox5->setEditText(frame.frameborder);
            // "no" is not an entry: the list shows no colour and "no" stays stored.
            FnpComboColor1->setCurrentIndex(FnpComboColor1->IndexOfName(frame.bordercolor));
            Edit8->setText(frame.framespacing);
        }
        // Showing a frame's size stores nothing: only the user's own edits move
        // size between neighbours.
        FWidthShown = FModel.WidthText();
        FHeightShown = FModel.HeightText();
        {
            // Unblocked, a frame 100 pixels wide would show 33, and running the rule on 33 would
            // make it 99 and hand a pixel to its neighbour, merely by being selected.
            const QSignalBlocker b2(editOf(Edit2)), b3(editOf(Edit3));
            Edit2->SetText(FWidthShown);
            Edit3->SetText(FHeightShown);
        }
        Preview->update();
    }

    // One handler serves both size fields: the member pointer picks TypeWidth or TypeHeight, and
    // shown is the matching text that was last accepted.
    void typeSize(TSpinField *field, QString &shown, const QString &text,
                  void (TFrameModel::*type)(QString &, const QString &))
    {
        (FModel.*type)(shown, text);
        // The two differ only after a refusal, when shown holds the frame's real size again. The
        // rule has already run for that text, so the field is corrected with its signal blocked.
        if (shown != text) {
            const QSignalBlocker blocker(editOf(field));
            field->SetText(shown);
        }
        Preview->update();
    }

    void pickColor(TColorComboBox &list)
    {
        // The dialog opens on the list's current colour, or on white when no entry is current.
        qint32 color = list.currentIndex() >= 0 ? list.ColorAt(list.currentIndex()) : 0xFFFFFF;
        QString text;
        if (!PickHtmlColor(*ColorDialog1, FUseColorName, color, text))
            return;
        // A colour the list already has under this name is selected, not added a second time.
        if (list.IndexOfName(text) < 0)
            list.InsertColor(17, {text, color});
        // The entry is looked up by name again, so this holds wherever it stands in the list. For
        // the cell's list the index change also stores the name in the current frame; the
        // frameset's list is read at Ok.
        list.setCurrentIndex(list.IndexOfName(text));
    }

    void Button11Click()
    {
        // Qt expects the filters in one string, separated by two semicolons.
        const QString name = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QtFileFilters(BuildOpenDialogFilter(Call.IniFileName)).join(
                                                              QStringLiteral(";;")));
        // The name is empty when the file dialog was cancelled, and the URL then stays as it was.
        if (name.isEmpty())
            return;
        ComboBox1->setEditText(name);
        // The plain file name is stored. It goes through MakeLinkPath only when the output is
        // made, so the field keeps showing the chosen path.
        FModel.Current().URL = name;
    }

    void Button7Click()
    {
        // The three texts are matched by position to Border, BorderColor and FrameBorder of
        // TFramesetAttributes, so their order matters.
        const QString output = FModel.Output(
            {Edit6->text(), FnpComboColor2->currentText(), ComboBox3->currentText()}, [this](const QString &url) {
                return MakeLinkPath(Call.IniFileName, Call.DocumentFileName, url);
            });
        // The split lies at the very end, so the whole frameset comes before it and encloses
        // nothing. If the output is not written, the dialog stays open with all its entries.
        if (WriteOutput(output, int(output.size())))
            accept();
    }

    // Lives as long as the dialog, so counts and layout survive moving back and forth between the
    // steps.
    TFrameModel FModel;
    QStackedWidget *PageControl1;
    TSpinField *Edit1a, *Edit1B, *Edit2B;
    QRadioButton *Rows, *Columns;
    QPushButton *Button1, *Button4;
    QLabel *Label2;
    TFramePreview *Preview;
    QLineEdit *Edit1, *Edit8, *Edit6;
    QTabWidget *PageControl2;
    TSpinField *Edit2, *Edit3, *Edit4, *Edit5;
    QCheckBox *CheckBox1;
    QComboBox *ComboBox2, *ComboBox4, *ComboBox1, *ComboBox5, *ComboBox3;
    TColorComboBox *FnpComboColor1, *FnpComboColor2;
    QColorDialog *ColorDialog1;
    // The size texts last shown or accepted. They must match what the two fields display, because
    // a text equal to them is not treated as an edit.
    QString FWidthShown, FHeightShown;
    // Valid only while a resized window still waits to be centred; an invalid size means nothing
    // is pending.
    QSize FCentredSize;
    // Read from the ini file on entering step 3 and passed to the colour picker by pickColor.
    bool FUseColorName = true;
    bool FShown = false;
};

} // namespace

// The class is local to this file, so a Frame wizard can be made only through here.
TWizardDialog *CreateFrameWizard(QWidget *owner)
{
    return new TFrameWizard(owner);
}

} // namespace orv
