// The options dialog's frame (the copy and its way back), its Options and
// Highlighting pages and its texts. The list pages are in options_dialog_lists.cpp.
#include "editor/control/options_dialog.h"

#include "editor/control/key_assign_dialog.h"
#include "editor/control/syntax_editor_messages.h"
#include "platform/message_dlg.h"
#include "platform/scope_exit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>

#include <map>

using namespace orv;

// Lets a user edit a colour scheme's settings on a private copy and writes them back on OK alone.
// Execute clones the settings into FCopy, hooks the sample editors to that copy and has fillDialog
// load the widgets from both. From then on each page's handlers push an edit into the sample, the
// copy or both, and read back what was accepted. Two flags keep programmatic changes from looking
// like user edits: FFilling for options, numbers and fonts, FUpdating for the element controls.
// Outside Execute there is no copy, so handlers that need it return early.
QString OptionsDialogText(int id)
{
    static const std::map<int, const char *> texts = {
        {4296, "Editor Options"},
        {4297, "Options"},
        {4298, "Highlighting"},
        {4299, "Key assignments"},
        {4300, "Print Options"},
        {4301, "Wrap long lines"},
        {4302, "Line numbers"},
        {4303, "Title in header"},
        {4304, "Date in header"},
        {4305, "Page numbers"},
        {4306, "General options"},
        {4307, "Line numbers in gutter"},
        {4308, "Syntax highlight"},
        {4309, "Word wrap"},
        {4310, "Auto indent"},
        {4311, "Smart tab"},
        {4312, "Override wrapping"},
        {4313, "Block indent step size"},
        {4314, "Word wrap column"},
        {4315, "Word select"},
        {4316, "Visible right margin"},
        {4317, "Right margin"},
        {4318, "Gutter width"},
        {4319, "Current language style"},
        {4320, "Element"},
        {4322, "Foreground"},
        {4324, "Background"},
        {4328, "Text attributes"},
        {4329, "Bold"},
        {4330, "Italic"},
        {4331, "Underline"},
        {4333, "Press the first key combination until the correct key sequence appears then press the NEXT "
               "button"},
        {4334, "If the key sequence requires a 2nd key press then enter the key now. Press the FINISH button to "
               "accept changes"},
        {4335, "Visible gutter"},
        {4336, "Show word-wrap column"},
        {4337, "Tab Columns"},
        {4338, "Tab stop"},
        {4339, "Auto correct"},
        {4340, "Code templates"},
        {4341, "Size"},
        {4342, "Code template"},
        {4343, "Title as filename"},
        {4344, "Block cursor for Overwrite"},
        {4345, "Mark wrapped lines"},
        {4346, "Use tab character"},
        {4347, "Use defaults for"},
        {4348, "Commands"},
        {4349, "Uses keys"},
        {4350, "Add"},
        {4351, "Delete"},
        {4352, "Replace"},
        {4353, "With"},
        {4354, "Act key(s)"},
        {4355, "Hotkey"},
        {4356, "Name"},
        {4357, "Description"},
        {4358, "OK"},
        {4359, "Cancel"},
        {4360, "Selected text"},
        {4361, "Left margin"},
        {4362, "Gutter"},
        {4364, "Font"},
        {4365, "Smart fill"},
        {4366, "Show all chars"},
        {4367, "Step"},
        {4368, "Edit"},
        {4369, "Cursor beyond EOL"},
    };
    const auto found = texts.find(id);
    return found == texts.end() ? QString() : QString::fromUtf8(found->second);
}

namespace {

QString T(int id) { return OptionsDialogText(id); }

// Pseudo elements listed after the real styles. They share the item data with style indexes, so
// the handlers tell them apart by comparing with kSelectedText: anything below it is a style
// index, which therefore must stay under 0x4000.
constexpr int kSelectedText = 0x4000;
constexpr int kLeftMargin = 0x4001;
constexpr int kGutter = 0x4002;

// One check box of the Options page: its text id, the option bit it switches, and whether it
// belongs to the print group or the general one.
struct TOptionBox {
    int Text;
    quint32 Bit;
    bool Print;
};
// The order here is the order on screen within each group. updateSmartTab and updateCaretAfterEol
// look their boxes up by bit and use the result unchecked, so the entries for smoTabToColumn and
// smoCaretAfterEOL must stay.
const TOptionBox kOptionBoxes[] = {
    {4307, smoLineNumbers, false},        {4308, smoSyntaxHighlight, false},
    {4301, smoPrintWrap, true},           {4302, smoPrintLineNos, true},
    {4303, smoPrintFilename, true},       {4304, smoPrintDate, true},
    {4305, smoPrintPageNos, true},        {4309, smoWordWrap, false},
    {4310, smoAutoIndent, false},         {4311, smoTabToColumn, false},
    {4312, smoWrapOverride, false},       {4315, smoWordSelect, false},
    {4316, smoShowRMargin, false},        {4335, smoShowGutter, false},
    {4336, smoShowWrapColumn, false},     {4343, smoTitleAsFilename, false},
    {4344, smoBlockOverwriteCursor, false}, {4345, smoShowWrapGlyph, false},
    {4346, smoUseTAB, false},             {4365, smoSmartFill, false},
    {4366, smoShowAllChars, false},       {4369, smoCaretAfterEOL, false},
};

// fillDialog finds the stored size by its text in this list. A size that isn't here, such as 13,
// leaves the box without a selection and the copy's size as it was.
const char *const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "30"};

// Lets through only the keys a number box takes; the dialog's own keys pass.
class TKeyFilter : public QObject {
public:
    // The filter is made with the edit as its parent, so it lives as long as the edit it watches.
    TKeyFilter(QObject *parent, std::vector<int> keys) : QObject(parent), FKeys(std::move(keys)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Key presses alone are judged. Text that arrives another way, such as from the context
        // menu's paste, isn't stopped here, so the handlers still have to parse what they read.
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        // Digits pass with no modifier, or with one such as the keypad's, but not with Ctrl or Alt
        // held.
        if (k >= Qt::Key_0 && k <= Qt::Key_9 && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // These must get through whatever the list says, or the user could neither leave the box
        // by keyboard nor close the dialog from it.
        switch (k) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return false;
        default:
            break;
        }
        for (int allowed : FKeys) {
            if (k == allowed)
                return false;
        }
        // Returning true swallows the key. Letters and the minus sign end here, and so do Ctrl
        // shortcuts such as Ctrl+C, because their key is a letter outside the list.
        return true;
    }

private:
    std::vector<int> FKeys;
};

// Hands both buttons back through the reference parameters for the caller to connect; the returned
// box owns them.
QWidget *spinPair(QWidget *parent, QToolButton *&up, QToolButton *&down)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up = new QToolButton(box);
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(box);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up, down}) {
        b->setFixedSize(16, 11);
        // A button held down keeps sending clicked, so the number runs on without further presses.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    return box;
}

// Blanks around the number are accepted: " 12 " gives 12. Empty text, letters or a number too
// large for int return false and leave value at 0, so callers must test the result before using
// it.
bool IsNumber(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// ---- colour button ------------------------------------------------------------------

TColorButton::TColorButton(QWidget *parent) : QPushButton(parent)
{
    setFixedWidth(124);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(ColorToQColor(FColor), this);
        // A cancelled colour dialog returns an invalid colour. Without this test cancelling would
        // store it as a choice and report a change.
        if (chosen.isValid())
            ChooseColor(QColorToColor(chosen));
    });
}

// Changes the swatch without a signal. ShowElement relies on this to load an element's colours
// without colorChanged writing them back.
void TColorButton::SetColor(TColor value)
{
    FColor = value;
    update();
}

// The path for a choice by the user: same as SetColor, but it also emits ColorChanged, which the
// dialog takes as an edit.
void TColorButton::ChooseColor(TColor value)
{
    SetColor(value);
    emit ColorChanged();
}

void TColorButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(5, 5, -5, -5);
    // A disabled button shows the window colour in place of its own, so a colour that is
    // overridden by a default isn't presented as the one in use. FColor itself is kept.
    painter.fillRect(swatch, isEnabled() ? ColorToQColor(FColor) : palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
    // drawRect with a one pixel pen covers one pixel more than the rectangle's width and height,
    // hence the shrinking by one to keep the frame on the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

// ---- character sets and fonts ---------------------------------------------------------

const std::vector<TCharsetEntry> &CharsetEntries()
{
    // Built and sorted once, at the first call. The order is by name, not by number, so code must
    // find an entry by its Value and not by a fixed position.
    static const std::vector<TCharsetEntry> entries = [] {
        std::vector<TCharsetEntry> list = {
            {0, "ANSI"},       {1, "Default"},     {2, "Symbol"},   {77, "MAC"},      {128, "SHIFTJIS"},
            {129, "Hangeul"},  {130, "Johab"},     {134, "GB2312"}, {238, "East Europe"}, {136, "Chinese Big5"},
            {161, "Greek"},    {162, "Turkish"},   {177, "Hebrew"}, {178, "Arabic"},  {186, "Baltic"},
            {204, "Russian"},  {222, "Thai"},      {255, "OEM"},
        };
        std::sort(list.begin(), list.end(), [](const TCharsetEntry &a, const TCharsetEntry &b) {
            return QString::fromLatin1(a.Name).compare(QString::fromLatin1(b.Name), Qt::CaseInsensitive) < 0;
        });
        return list;
    }();
    return entries;
}

// Maps a Windows character set number to the writing system Qt can filter by. The match is coarse:
// Turkish, Baltic and East Europe all become Latin. Numbers without a case, such as 0, 1, 77 and
// 255, become Any, which doesn't narrow the list of families.
static QFontDatabase::WritingSystem WritingSystemOf(int charset)
{
    switch (charset) {
    case 2: return QFontDatabase::Symbol;
    case 128: return QFontDatabase::Japanese;
    case 129:
    case 130: return QFontDatabase::Korean;
    case 134: return QFontDatabase::SimplifiedChinese;
    case 136: return QFontDatabase::TraditionalChinese;
    case 161: return QFontDatabase::Greek;
    case 162:
    case 186:
    case 238: return QFontDatabase::Latin;
    case 177: return QFontDatabase::Hebrew;
    case 178: return QFontDatabase::Arabic;
    case 204: return QFontDatabase::Cyrillic;
    case 222: return QFontDatabase::Thai;
    default: return QFontDatabase::Any;
    }
}

// Returns the families sorted without regard to case, each name once. The sort must come first, as
// the loop compares a name only with the last one kept: of "Arial" and "ARIAL" standing side by
// side the first stays and the second is dropped.
QStringList FontsOfCharset(int charset)
{
    QStringList families = QFontDatabase::families(WritingSystemOf(charset));
    std::sort(families.begin(), families.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList names;
    for (const QString &family : families) {
        if (!names.isEmpty() && names.last().compare(family, Qt::CaseInsensitive) == 0)
            continue;
        names.append(family);
    }
    return names;
}

// ---- the dialog ------------------------------------------------------------------------

TOptionsDialog::TOptionsDialog(QWidget *parent) : QDialog(parent)
{
    // The page handlers report bad input through this function object and don't open a message box
    // themselves.
    ShowError = [](const QString &text) { ShowMessageDlg(text, mtError, mbOK); };
    // The two shortcuts are passed by reference, so the key dialog writes its result straight into
    // the caller's variables; the return value is the one its Execute gives.
    RunKeyDialog = [this](TShortCut &key1, TShortCut &key2, int mode, const QString &step2, const QString &step1,
                          const QString &command) {
        TKeyAssignDialog dialog(this);
        return dialog.Execute(key1, key2, mode, step2, step1, command);
    };
    setWindowTitle(T(4296));
    Pages = new QTabWidget(this);
    buildOptionsPage();
    buildHighlightingPage();
    buildKeysPage();
    buildAutoCorrectPage();
    buildTemplatesPage();

    OkButton = new QPushButton(T(4358), this);
    CancelButton = new QPushButton(T(4359), this);
    // With autoDefault off neither button becomes the dialog's default button, so Enter typed in a
    // number box ends that edit and doesn't confirm the whole dialog.
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    connect(OkButton, &QPushButton::clicked, this, &TOptionsDialog::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addLayout(buttons);
    resize(640, 500);
    EditorMsg::SettingsChanged(*Sample);
}

// The samples are child widgets and are destroyed by the base class, after this class's members.
// They must let go of the settings and the scheme here, while those still exist.
TOptionsDialog::~TOptionsDialog()
{
    releaseSamples();
}

// Runs at the end of each Execute and again in the destructor. A second run is harmless, since it
// only sets null again.
void TOptionsDialog::releaseSamples()
{
    // Off the copy and the scheme before the copy goes.
    for (TSyntaxEditor *sample : {Sample, TemplateEditor}) {
        if (!sample)
            continue;
        sample->SetParser1(nullptr);
        sample->AttachSettings(nullptr);
    }
}

// Builds the check boxes from kOptionBoxes and the number boxes by hand. It runs once, from the
// constructor, before there is a copy; the values arrive later in fillDialog.
void TOptionsDialog::buildOptionsPage()
{
    OptionsPage = new QWidget;
    Pages->addTab(OptionsPage, T(4297));
    auto *general = new QGroupBox(T(4306), OptionsPage);
    auto *print = new QGroupBox(T(4300), OptionsPage);
    auto *generalGrid = new QGridLayout(general);
    auto *printLayout = new QVBoxLayout(print);
    int generalCount = 0;
    for (const TOptionBox &option : kOptionBoxes) {
        auto *box = new QCheckBox(T(option.Text), option.Print ? print : general);
        // The box carries its option bit as a property. fillDialog, optionToggled and BoxOfBit
        // read it from there, so no handler depends on a box's position in the list.
        box->setProperty("bit", option.Bit);
        if (option.Print) {
            printLayout->addWidget(box);
        } else {
            // Fills the grid downwards, nine boxes to a column: box 8 lands in row 8 of column 0,
            // box 9 in row 0 of column 1.
            generalGrid->addWidget(box, generalCount % 9, generalCount / 9);
            ++generalCount;
        }
        OptionBoxes.push_back(box);
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) { optionToggled(box, on); });
    }
    printLayout->addStretch(1);

    // A maxLength of 0 means no limit, and an empty key list means no filter, so that box takes
    // any text and leaves the checking to its handler.
    auto makeEdit = [this](int maxLength, std::vector<int> keys) {
        auto *edit = new QLineEdit(OptionsPage);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        edit->setFixedWidth(60);
        if (!keys.empty())
            edit->installEventFilter(new TKeyFilter(edit, std::move(keys)));
        return edit;
    };
    const std::vector<int> marginKeys = {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Insert,
                                         Qt::Key_Delete};
    const std::vector<int> wrapKeys = {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_End,    Qt::Key_Home,
                                       Qt::Key_Left,      Qt::Key_Right, Qt::Key_Delete};
    GutterWidthEdit = makeEdit(3, marginKeys);
    RightMarginEdit = makeEdit(3, marginKeys);
    WrapColumnEdit = makeEdit(0, wrapKeys);
    IndentStepEdit = makeEdit(0, wrapKeys);
    // Made without makeEdit because it holds a list of columns, not one number: it needs neither
    // the digit filter nor the narrow width.
    TabColumnsEdit = new QLineEdit(OptionsPage);
    TabDefaultEdit = makeEdit(0, {});

    auto *numbers = new QGridLayout;
    // Puts a label in column 0 and the edit, with its spin buttons if there are any, in column 1.
    // The stretch keeps them together at the left when the page widens.
    auto addRow = [&](int row, int text, QLineEdit *edit, QWidget *spin) {
        numbers->addWidget(new QLabel(T(text), OptionsPage), row, 0);
        auto *line = new QHBoxLayout;
        line->setSpacing(2);
        line->addWidget(edit);
        if (spin)
            line->addWidget(spin);
        line->addStretch(1);
        numbers->addLayout(line, row, 1);
    };
    addRow(0, 4318, GutterWidthEdit, spinPair(OptionsPage, GutterUp, GutterDown));
    addRow(1, 4317, RightMarginEdit, spinPair(OptionsPage, MarginUp, MarginDown));
    addRow(2, 4314, WrapColumnEdit, nullptr);
    addRow(3, 4313, IndentStepEdit, nullptr);
    addRow(4, 4337, TabColumnsEdit, nullptr);
    addRow(5, 4338, TabDefaultEdit, nullptr);
    TabColumnsEdit->setFixedWidth(200);

    // The gutter and right margin act on every change of the text, so the sample follows while the
    // user types or spins.
    connect(GutterWidthEdit, &QLineEdit::textChanged, this, [this] { numberChanged(GutterWidthEdit, true); });
    connect(RightMarginEdit, &QLineEdit::textChanged, this, [this] { numberChanged(RightMarginEdit, false); });
    connect(GutterUp, &QToolButton::clicked, this, [this] { spin(GutterWidthEdit, 1); });
    connect(GutterDown, &QToolButton::clicked, this, [this] { spin(GutterWidthEdit, -1); });
    connect(MarginUp, &QToolButton::clicked, this, [this] { spin(RightMarginEdit, 1); });
    connect(MarginDown, &QToolButton::clicked, this, [this] { spin(RightMarginEdit, -1); });
    // These four wait until the edit is finished with Enter or loses the focus. A half typed
    // value, such as the 8 of 80, is therefore never applied or reported as an error.
    connect(WrapColumnEdit, &QLineEdit::editingFinished, this, [this] { wrapOrIndentLeft(WrapColumnEdit, true); });
    connect(IndentStepEdit, &QLineEdit::editingFinished, this, [this] { wrapOrIndentLeft(IndentStepEdit, false); });
    connect(TabColumnsEdit, &QLineEdit::editingFinished, this, &TOptionsDialog::tabColumnsLeft);
    connect(TabDefaultEdit, &QLineEdit::editingFinished, this, &TOptionsDialog::tabDefaultLeft);

    auto *layout = new QGridLayout(OptionsPage);
    layout->addWidget(general, 0, 0, 2, 1);
    layout->addWidget(print, 0, 1);
    layout->addLayout(numbers, 1, 1);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 1);
}

void TOptionsDialog::buildHighlightingPage()
{
    HighlightingPage = new QWidget;
    Pages->addTab(HighlightingPage, T(4298));
    QWidget *page = HighlightingPage;
    LanguageLabel = new QLabel(T(4319), page);
    LanguageEdit = new QLineEdit(page);
    // Display only: the language name is shown but can't be edited here.
    LanguageEdit->setEnabled(false);
    auto *elementLabel = new QLabel(T(4320), page);
    ElementList = new QListWidget(page);
    ElementList->setMinimumWidth(150);

    auto *attributes = new QGroupBox(T(4328), page);
    auto *attributeLayout = new QVBoxLayout(attributes);
    BoldBox = new QCheckBox(T(4329), attributes);
    ItalicBox = new QCheckBox(T(4330), attributes);
    UnderlineBox = new QCheckBox(T(4331), attributes);
    int number = 1;
    for (QCheckBox *box : {BoldBox, ItalicBox, UnderlineBox}) {
        attributeLayout->addWidget(box);
        // A copy for each box, because number has moved on by the time the lambda runs. Bold is 1,
        // italic 2, underline 3; attributeToggled turns these into bits.
        const int n = number++;
        connect(box, &QCheckBox::toggled, this, [this, n](bool on) { attributeToggled(n, on); });
    }

    auto *defaults = new QGroupBox(T(4347), page);
    auto *defaultsLayout = new QVBoxLayout(defaults);
    DefaultForeBox = new QCheckBox(T(4322), defaults);
    DefaultBackBox = new QCheckBox(T(4324), defaults);
    defaultsLayout->addWidget(DefaultForeBox);
    defaultsLayout->addWidget(DefaultBackBox);
    // Both boxes share one handler, which reads the two states itself and so needn't know which
    // one was clicked.
    connect(DefaultForeBox, &QCheckBox::toggled, this, &TOptionsDialog::defaultsToggled);
    connect(DefaultBackBox, &QCheckBox::toggled, this, &TOptionsDialog::defaultsToggled);

    ForeLabel = new QLabel(T(4322), page);
    BackLabel = new QLabel(T(4324), page);
    ForeButton = new TColorButton(page);
    BackButton = new TColorButton(page);
    connect(ForeButton, &TColorButton::ColorChanged, this, &TOptionsDialog::colorChanged);
    connect(BackButton, &TColorButton::ColorChanged, this, &TOptionsDialog::colorChanged);

    FontLabel = new QLabel(T(4364), page);
    FontBox = new QComboBox(page);
    CharsetLabel = new QLabel(QStringLiteral("Charset"), page);
    CharsetBox = new QComboBox(page);
    SizeLabel = new QLabel(T(4341), page);
    SizeBox = new QComboBox(page);
    // The sizes go in before the signal is connected, so the selection of the first item on
    // filling isn't taken for a choice.
    for (const char *size : kSizes)
        SizeBox->addItem(QString::fromLatin1(size));
    FontBox->setMinimumWidth(180);
    connect(FontBox, &QComboBox::currentIndexChanged, this, &TOptionsDialog::fontNameChanged);
    connect(SizeBox, &QComboBox::currentIndexChanged, this, &TOptionsDialog::fontSizeChanged);
    connect(CharsetBox, &QComboBox::currentIndexChanged, this, &TOptionsDialog::CharsetChanged);

    Sample = new TSyntaxEditor(page);
    Sample->ReadOnly = true;
    Sample->setMinimumHeight(150);
    // A press in the sample selects the element under the mouse in the list, so a user can point
    // at a colour and needn't know its name.
    Sample->OnMouseDown = [this](TCustomSyntaxEditor &, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        SampleMouseDown(QPoint(x, y));
    };
    // While the flag is set the list is being filled or an element is being shown, and the code
    // doing that calls ShowElement itself.
    connect(ElementList, &QListWidget::currentRowChanged, this, [this] {
        if (!FUpdating)
            ShowElement();
    });

    auto *colours = new QGridLayout;
    colours->setVerticalSpacing(4);
    colours->addWidget(ForeLabel, 0, 0);
    colours->addWidget(ForeButton, 1, 0);
    colours->addWidget(BackLabel, 0, 1);
    colours->addWidget(BackButton, 1, 1);

    auto *fonts = new QGridLayout;
    fonts->addWidget(FontLabel, 0, 0);
    fonts->addWidget(FontBox, 1, 0);
    fonts->addWidget(CharsetLabel, 0, 1);
    fonts->addWidget(CharsetBox, 1, 1);
    fonts->addWidget(SizeLabel, 0, 2);
    fonts->addWidget(SizeBox, 1, 2);

    auto *right = new QVBoxLayout;
    auto *language = new QHBoxLayout;
    language->addWidget(LanguageLabel);
    language->addWidget(LanguageEdit, 1);
    right->addLayout(language);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(attributes);
    boxes->addWidget(defaults);
    right->addLayout(boxes);
    right->addLayout(colours);
    right->addLayout(fonts);
    right->addStretch(1);

    auto *left = new QVBoxLayout;
    left->addWidget(elementLabel);
    left->addWidget(ElementList, 1);

    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(Sample, 1);
}

// Runs the dialog modally for the pages named by the bit mask and returns true only if it was
// confirmed. Parser must be set first; the scheme stays the caller's and must outlive the call.
bool TOptionsDialog::Execute(int pages)
{
    // A scheme with this tag gets a reduced Highlighting page, without the font and language
    // controls, and its own window title. The controls are only hidden: they are still filled and
    // still take part in the code below.
    if (Tag == 999) {
        for (QWidget *w : std::initializer_list<QWidget *>{FontBox, CharsetBox, SizeBox, FontLabel, CharsetLabel,
                                                           SizeLabel, LanguageEdit, LanguageLabel})
            w->hide();
        setWindowTitle(QStringLiteral("Colors/styles in article bodies"));
    }
    // A mask with none of its low five bits set, or no scheme, ends here with false, before the
    // copy is made and before the scheme is touched.
    if ((pages & 31) == 0 || !Parser)
        return false;
    bool confirmed = false;
    {
        // Whatever ends the dialog, the samples leave the copy before it goes.
        const TScopeExit cleanup([this] {
            releaseSamples();
            FWords.clear();
            FNames.clear();
            FFonts.clear();
            FCopy.reset();
            FCommands.clear();
        });
        // All edits go to this copy, so Cancel needs no undo: the copy is simply dropped.
        FCopy = std::make_unique<TSM_Settings>();
        FCopy->Assign(Parser->Settings());
        FCopy->RefreshFonts();
        // The samples tokenize with the scheme but paint with the copy; the
        // scheme's settings and editor list stay as they are.
        for (TSyntaxEditor *sample : {Sample, TemplateEditor}) {
            sample->AttachSettings(FCopy.get());
            sample->SetParser1(Parser);
            sample->SetActiveParser(1);
        }
        // Must follow the attaching of the samples, because many values are read through Sample
        // and not from the copy.
        fillDialog();
        // The order decides which page opens in front, and it differs from the order of the tabs:
        // with both Highlighting and Options asked for, Highlighting is current although its tab
        // is second.
        const struct {
            QWidget *Page;
            int Bit;
            int Text;
        } order[] = {{HighlightingPage, ppHIGHLIGHTING, 4298}, {OptionsPage, ppOPTIONS, 4297},
                     {KeysPage, ppKEYS, 4299},                 {AutoCorrectPage, ppAUTOCORRECT, 4339},
                     {TemplatesPage, ppTEMPLATES, 4340}};
        for (const auto &entry : order)
            Pages->setTabVisible(Pages->indexOf(entry.Page), (pages & entry.Bit) != 0);
        for (const auto &entry : order) {
            if (pages & entry.Bit) {
                Pages->setCurrentWidget(entry.Page);
                break;
            }
        }
        confirmed = exec() == QDialog::Accepted;
        // The only place where the scheme's settings take over the edits. It stands inside the
        // block because FCopy is gone once the cleanup has run.
        if (confirmed) {
            Parser->Settings().FreeFonts();
            Parser->Settings().Assign(*FCopy);
        }
    }
    // Runs after OK and after Cancel alike, when the samples are already detached and the copy is
    // released.
    Parser->Settings().RefreshFonts();
    return confirmed;
}

// Loads the copy into the widgets of all pages. Both flags are up while it works, since setText,
// setChecked and the like emit the same signals as a user's edit and would write half loaded
// values back.
void TOptionsDialog::fillDialog()
{
    FFilling = true;
    FUpdating = true;
    // Lowers both flags on every way out; if they stayed up, the handlers would ignore the user.
    const TScopeExit done([this] {
        FFilling = false;
        FUpdating = false;
    });
    TSM_Settings &copy = *FCopy;
    LanguageEdit->setText(copy.LanguageName);
    GutterWidthEdit->setText(QString::number(copy.GutterWidth));
    RightMarginEdit->setText(QString::number(copy.RightMargin));

    EditorMsg::SetOptions(*Sample, copy.Options);
    Sample->SetTextMessage(&copy.ExampleText);
    Sample->SetSelection(0, 0);

    ElementList->clear();
    for (int n = 1; n <= TSM_Settings::EditableStyleCount; ++n) {
        const TEditableStyle style = copy.GetEditableStyle(n);
        // The first unnamed style ends the list; entries after it are not shown even if they have
        // a name.
        if (style.Name.isEmpty())
            break;
        auto *item = new QListWidgetItem(style.Name, ElementList);
        // The row keeps the style's index, not its own number n. Both currentElement and
        // SampleMouseDown work with this value, so rows and style indexes may differ freely.
        item->setData(Qt::UserRole, int(style.StyleIndex));
    }
    for (const auto &[text, number] : {std::pair{4360, kSelectedText}, {4361, kLeftMargin}, {4362, kGutter}}) {
        auto *item = new QListWidgetItem(T(text), ElementList);
        item->setData(Qt::UserRole, number);
    }

    // Read back from the sample, which was given the copy's options above, so the boxes show what
    // the editor reports.
    const quint32 options = EditorMsg::GetOptions(*Sample);
    for (QCheckBox *box : OptionBoxes)
        box->setChecked((options & box->property("bit").toUInt()) != 0);
    updateSmartTab();
    updateCaretAfterEol();
    // The texts last accepted are remembered. The handlers compare with them to see whether the
    // user changed anything, and return to them after bad input.
    FIndentShown = QString::number(Sample->IndentStep());
    FWrapShown = QString::number(Sample->WrapAtColumn());
    IndentStepEdit->setText(FIndentShown);
    WrapColumnEdit->setText(FWrapShown);

    // FUpdating is still up, so the list's signal does nothing here and the explicit call loads
    // the first element.
    ElementList->setCurrentRow(0);
    ShowElement();
    FUpdating = true;
    Sample->Redraw();
    EditorMsg::SettingsChanged(*Sample);

    FFonts = FontsOfCharset(DEFAULT_CHARSET);
    CharsetBox->clear();
    for (const TCharsetEntry &entry : CharsetEntries())
        CharsetBox->addItem(QString::fromLatin1(entry.Name), entry.Value);
    {
        const QSignalBlocker quiet(CharsetBox);
        // A character set number that isn't in the list gives index -1, and CharsetChanged then
        // falls back to DEFAULT_CHARSET.
        CharsetBox->setCurrentIndex(CharsetBox->findData(int(copy.FontCharSet)));
    }
    // The charset's handler loads its fonts, also when the entry was already current.
    FFilling = false;
    FUpdating = false;
    CharsetChanged();
    FUpdating = true;
    FFilling = true;
    // This comes after CharsetChanged because only then does the box hold the families. The flag
    // is up again, so selecting the stored font isn't written back as an edit. The match ignores
    // case.
    FontBox->setCurrentIndex(FontBox->findText(copy.FontName, Qt::MatchFixedString));
    SizeBox->setCurrentIndex(SizeBox->findText(QString::number(copy.FontSize)));

    FTabColumnsShown = Sample->TabColumns();
    FTabDefaultShown = QString::number(Sample->TabDefault());
    TabColumnsEdit->setText(FTabColumnsShown);
    TabDefaultEdit->setText(FTabDefaultShown);
    fillListPages();
}

// ---- Options page --------------------------------------------------------------------------

void TOptionsDialog::optionToggled(QCheckBox *box, bool on)
{
    // Skips the toggles fillDialog causes, which would otherwise store a set of options while the
    // boxes are only partly loaded.
    if (FFilling)
        return;
    const quint32 bit = box->property("bit").toUInt();
    quint32 options = EditorMsg::GetOptions(*Sample);
    // Changes the one bit and leaves the others. With options 5, turning bit 2 on gives 7, and
    // turning bit 4 off then gives 3.
    options = on ? options | bit : options & ~bit;
    EditorMsg::SetOptions(*Sample, options);
    FCopy->Options = options;
    // The toggled option may have been word wrap, on which the smart tab box depends.
    updateSmartTab();
}

// Returns null when no box has the bit. The callers use the result directly, so they may ask only
// for bits that kOptionBoxes contains.
static QCheckBox *BoxOfBit(const std::vector<QCheckBox *> &boxes, quint32 bit)
{
    for (QCheckBox *box : boxes) {
        if (box->property("bit").toUInt() == bit)
            return box;
    }
    return nullptr;
}

void TOptionsDialog::updateSmartTab()
{
    // Smart tab can be chosen only while word wrap is off. The box is just greyed: its tick and
    // the option bit stay as they are.
    BoxOfBit(OptionBoxes, smoTabToColumn)->setEnabled((EditorMsg::GetOptions(*Sample) & smoWordWrap) == 0);
}

void TOptionsDialog::updateCaretAfterEol()
{
    // Offered for fixed pitch fonts only. QFontInfo describes the font actually in use, which may
    // be a substitute for the one asked for, so this is called again after each change of font
    // name or size.
    BoxOfBit(OptionBoxes, smoCaretAfterEOL)->setEnabled(QFontInfo(Sample->font()).fixedPitch());
}

// Applies a gutter width or right margin as it is typed. Text that isn't a number from 0 to 199
// counts as 1, so "250" is passed on as 1, and so is an emptied box.
void TOptionsDialog::numberChanged(QLineEdit *edit, bool gutter)
{
    if (FFilling || !FCopy)
        return;
    int value = 0;
    if (!IsNumber(edit->text(), value) || value < 0 || value > 199)
        value = 1;
    if (gutter)
        Sample->SetGutter(value);
    else
        Sample->SetRightMargin(value);
    // The box shows what the sample took, after its own limits.
    const QString shown = QString::number(gutter ? Sample->Gutter() : Sample->RightMargin());
    if (edit->text() != shown) {
        // Without the blocker, setText would emit textChanged and enter this method again.
        const QSignalBlocker quiet(edit);
        edit->setText(shown);
    }
}

// Only changes the text; the resulting textChanged signal makes numberChanged apply it. The result
// is held to 0 to 199, so a step up from 199 stays there and emits nothing. A box without a number
// starts at 1.
void TOptionsDialog::spin(QLineEdit *edit, int step)
{
    int value = 0;
    if (!IsNumber(edit->text(), value)) {
        edit->setText(QStringLiteral("1"));
        return;
    }
    edit->setText(QString::number(std::clamp(value + step, 0, 199)));
}

void TOptionsDialog::wrapOrIndentLeft(QLineEdit *edit, bool wrap)
{
    if (!FCopy)
        return;
    // A reference to the member, so the assignments below update the remembered text itself.
    QString &shown = wrap ? FWrapShown : FIndentShown;
    // editingFinished can come for Enter and again when the focus leaves; unchanged text has
    // nothing to apply.
    if (edit->text() == shown)
        return;
    int value = 0;
    if (!IsNumber(edit->text(), value)) {
        const QString bad = edit->text();
        // The old text goes back before the message is shown. The message box takes the focus,
        // which can fire editingFinished again, and the comparison above then finds nothing
        // changed, so the error appears once. The rejected text is saved first for the message.
        edit->setText(shown);
        ShowError(QStringLiteral("'%1' is not a valid integer value").arg(bad));
        return;
    }
    if (wrap) {
        Sample->SetWrapAtColumn(value);
        // The copy and the box both take the value the sample reports after setting it, not the
        // number typed, so any limit the editor applies is kept in all three.
        FCopy->WrapColumn = Sample->WrapAtColumn();
        shown = QString::number(Sample->WrapAtColumn());
    } else {
        Sample->SetIndentStep(value);
        FCopy->IndentStep = Sample->IndentStep();
        shown = QString::number(Sample->IndentStep());
    }
    edit->setText(shown);
}

void TOptionsDialog::tabColumnsLeft()
{
    if (!FCopy || TabColumnsEdit->text() == FTabColumnsShown)
        return;
    // SetTabColumns may refuse the text by throwing. The remembered text is then not updated, so
    // the last line of the method puts the previous list back in the box; after success the same
    // line shows the editor's own form of it.
    try {
        Sample->SetTabColumns(TabColumnsEdit->text());
        FTabColumnsShown = Sample->TabColumns();
    } catch (const std::exception &error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    TabColumnsEdit->setText(FTabColumnsShown);
}

void TOptionsDialog::tabDefaultLeft()
{
    if (!FCopy || TabDefaultEdit->text() == FTabDefaultShown)
        return;
    int value = 0;
    try {
        if (!IsNumber(TabDefaultEdit->text(), value))
            throw std::runtime_error(
                QStringLiteral("'%1' is not a valid integer value").arg(TabDefaultEdit->text()).toStdString());
        Sample->SetTabDefault(value);
        FTabDefaultShown = QString::number(Sample->TabDefault());
    } catch (const std::exception &error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    TabDefaultEdit->setText(FTabDefaultShown);
}

// ---- Highlighting page ----------------------------------------------------------------------

int TOptionsDialog::currentElement() const
{
    const QListWidgetItem *item = ElementList->currentItem();
    // Gives a style index, one of the pseudo element numbers, or -1 when no row is selected, as
    // after the list is cleared.
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Loads the selected element's colours and attributes into the controls. It only reads the copy.
void TOptionsDialog::ShowElement()
{
    const int element = currentElement();
    if (element < 0 || !FCopy)
        return;
    // The earlier state is restored, not simply cleared, because fillDialog calls this with the
    // flag already up and still has work to do under it.
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    const TScopeExit done([this, wasUpdating] { FUpdating = wasUpdating; });
    const TSM_Settings &copy = *FCopy;
    auto set = [](QCheckBox *box, bool enabled, bool checked) {
        box->setEnabled(enabled);
        box->setChecked(checked);
    };
    if (element < kSelectedText) {
        const TStyleRecord style = copy.GetStyle(element);
        // The low three bits of FontStyle are bold, italic and underline: a value of 5 ticks bold
        // and underline.
        BoldBox->setChecked(style.FontStyle & 1);
        ItalicBox->setChecked(style.FontStyle & 2);
        UnderlineBox->setChecked(style.FontStyle & 4);
        set(DefaultForeBox, true, style.DefaultForeground);
        set(DefaultBackBox, true, style.DefaultBackground);
        // While an element uses the default colour its own colour can't be picked, though the
        // button still receives the stored one and shows it once enabled.
        ForeButton->setEnabled(!style.DefaultForeground);
        ForeButton->SetColor(style.Foreground);
        BackButton->setEnabled(!style.DefaultBackground);
        BackButton->SetColor(style.Background);
    } else if (element == kSelectedText) {
        set(DefaultForeBox, true, copy.SelTextDefault);
        set(DefaultBackBox, true, copy.SelBackDefault);
        ForeButton->setEnabled(!copy.SelTextDefault);
        ForeButton->SetColor(copy.SelTextColor);
        BackButton->setEnabled(!copy.SelBackDefault);
        BackButton->SetColor(copy.SelTextBack);
    } else {
        // The left margin and the gutter have a background only, so the foreground box and button
        // are disabled. The box keeps whatever tick it had, which has no meaning here.
        const bool margin = element == kLeftMargin;
        const bool isDefault = margin ? copy.MarginDefault : copy.GutterDefault;
        set(DefaultForeBox, false, DefaultForeBox->isChecked());
        set(DefaultBackBox, true, isDefault);
        ForeButton->setEnabled(false);
        BackButton->setEnabled(!isDefault);
        BackButton->SetColor(margin ? copy.MarginColor : copy.GutterColor);
    }
}

// Called after a change to the copy to make the sample take it over and repaint, with an empty
// selection at the start of the text.
void TOptionsDialog::settingsToSample()
{
    EditorMsg::SettingsChanged(*Sample);
    Sample->SetSelection(0, 0);
    Sample->Redraw();
}

void TOptionsDialog::attributeToggled(int number, bool on)
{
    const int element = currentElement();
    // The pseudo elements have no font attributes, so the boxes do nothing while one of them is
    // selected.
    if (FUpdating || !FCopy || element < 0 || element >= kSelectedText)
        return;
    // Box numbers 1, 2 and 3 become the bits 1, 2 and 4 that ShowElement reads.
    const quint8 bit = quint8(1 << (number - 1));
    updateStyle(element, [&](TStyleRecord &style) {
        style.FontStyle = on ? style.FontStyle | bit : style.FontStyle & ~bit;
    });
    settingsToSample();
}

// Reads the style into a local record, lets the caller change it and stores it whole, so fields
// the caller doesn't touch survive. The record is marked as defined whatever the change was.
void TOptionsDialog::updateStyle(int element, const std::function<void(TStyleRecord &style)> &change)
{
    TStyleRecord style = FCopy->GetStyle(element);
    change(style);
    style.Defined = 1;
    FCopy->SetStyle(element, style);
}

// Serves both colour buttons, so it stores each colour that isn't on default, whichever button was
// used. A colour on default is skipped and keeps its stored value for when the default is switched
// off.
void TOptionsDialog::colorChanged()
{
    const int element = currentElement();
    if (FUpdating || !FCopy || element < 0)
        return;
    TSM_Settings &copy = *FCopy;
    if (element < kSelectedText) {
        updateStyle(element, [this](TStyleRecord &style) {
            if (!style.DefaultForeground)
                style.Foreground = ForeButton->Color();
            if (!style.DefaultBackground)
                style.Background = BackButton->Color();
        });
    } else if (element == kSelectedText) {
        if (!copy.SelBackDefault)
            copy.SelTextBack = BackButton->Color();
        if (!copy.SelTextDefault)
            copy.SelTextColor = ForeButton->Color();
    } else if (element == kLeftMargin) {
        if (!copy.MarginDefault)
            copy.MarginColor = BackButton->Color();
    } else if (!copy.GutterDefault) {
        copy.GutterColor = BackButton->Color();
    }
    settingsToSample();
}

void TOptionsDialog::defaultsToggled()
{
    const int element = currentElement();
    if (FUpdating || !FCopy || element < 0)
        return;
    TSM_Settings &copy = *FCopy;
    if (element < kSelectedText) {
        updateStyle(element, [this](TStyleRecord &style) {
            style.DefaultForeground = DefaultForeBox->isChecked();
            style.DefaultBackground = DefaultBackBox->isChecked();
        });
    } else if (element == kSelectedText) {
        copy.SelTextDefault = DefaultForeBox->isChecked();
        copy.SelBackDefault = DefaultBackBox->isChecked();
    } else if (element == kLeftMargin) {
        copy.MarginDefault = DefaultBackBox->isChecked();
    } else {
        // For the margin and the gutter only the background box counts, as the foreground one is
        // disabled.
        copy.GutterDefault = DefaultBackBox->isChecked();
    }
    settingsToSample();
    // Enables or disables the colour buttons to match the new defaults. It runs after the copy is
    // updated, since it reads the state from there.
    ShowElement();
}

void TOptionsDialog::fontNameChanged()
{
    // An index of -1 means no family is selected, which happens when the stored font isn't in the
    // current character set; the copy then keeps its font.
    if (FFilling || !FCopy || FontBox->currentIndex() < 0)
        return;
    // Starts from the sample's present font, so the size and other traits stay when only the
    // family changes.
    QFont font = Sample->EditorFont();
    font.setFamily(FontBox->currentText());
    Sample->SetEditorFont(font);
    FCopy->FontName = FontBox->currentText();
    updateCaretAfterEol();
}

void TOptionsDialog::fontSizeChanged()
{
    if (FFilling || !FCopy || SizeBox->currentIndex() < 0)
        return;
    const int size = SizeBox->currentText().toInt();
    QFont font = Sample->EditorFont();
    font.setPointSize(size);
    Sample->SetEditorFont(font);
    FCopy->FontSize = size;
    updateCaretAfterEol();
}

// Reloads the font list for the chosen character set and selects the current font in it if it is
// there. fillDialog also calls it directly, to load the first list.
void TOptionsDialog::CharsetChanged()
{
    if (FFilling || !FCopy)
        return;
    const int charset = CharsetBox->currentIndex() < 0 ? DEFAULT_CHARSET : CharsetBox->currentData().toInt();
    FFonts = FontsOfCharset(charset);
    {
        // Filling an empty box selects its first item. Unblocked, that would reach fontNameChanged
        // and replace the user's font with the first family of the list.
        const QSignalBlocker quiet(FontBox);
        FontBox->clear();
        FontBox->addItems(FFonts);
        const int at = FontBox->findText(FCopy->FontName, Qt::MatchFixedString);
        FontBox->setCurrentIndex(at);
        // The character set is stored only if the current font is among its families. Otherwise
        // the font box stays without a selection and the copy keeps its old pair of font and
        // character set.
        if (at >= 0 && CharsetBox->currentIndex() >= 0)
            FCopy->FontCharSet = quint8(charset);
    }
}

void TOptionsDialog::SampleMouseDown(QPoint point)
{
    if (!Sample->viewport()->rect().contains(point))
        return;
    // A press within 5 pixels of the last handled one in both directions is ignored. After (100,
    // 40), a press at (104, 45) does nothing, while (106, 40) is handled.
    if (std::abs(point.x() - FLastMouse.x()) <= 5 && std::abs(point.y() - FLastMouse.y()) < 6)
        return;
    FLastMouse = point;
    // The style under the mouse is read at the last mouse position: the press is
    // a position too.
    QMouseEvent move(QEvent::MouseMove, QPointF(point), Sample->viewport()->mapToGlobal(QPointF(point)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent returns only after the editor has handled the move, so the style asked for below
    // belongs to this point. A posted event would arrive too late.
    QCoreApplication::sendEvent(Sample->viewport(), &move);
    const qint64 offset = Sample->PointToOffset(point);
    Sample->SetSelection(offset, offset);
    const quint8 token = Sample->GetStyleAtMouse();
    // 255 is taken as no token under the mouse, and the selected element stays.
    if (token == 255 || !FCopy)
        return;
    // The list holds style indexes, so the token has to be mapped to its style before the search.
    // If that style has no row, the selection doesn't change.
    const int style = FCopy->GetTokenStyle(token);
    for (int row = 0; row < ElementList->count(); ++row) {
        if (ElementList->item(row)->data(Qt::UserRole).toInt() == style) {
            ElementList->setCurrentRow(row);
            // Called directly because setCurrentRow emits no signal when the row is already the
            // current one.
            ShowElement();
            return;
        }
    }
}

// Runs the dialog for one scheme. Tag and Parser must be set before Execute, which reads both at
// its start; the scheme is only pointed to, not owned.
bool ExecuteOptionsDialog(TSyntaxEditorParser &scheme, int pages)
{
    TOptionsDialog dialog;
    dialog.Tag = scheme.Tag;
    dialog.Parser = &scheme;
    return dialog.Execute(pages);
}
