/*
 * Builds the option pages of the script generators into a stack the caller owns, animates two
 * sample texts on them and turns what the user entered into script text. The constructor makes the
 * widgets, wires the rules between them and starts both timers; from then on the timer ticks and
 * the toggle buttons work on two counters and the preview fields. Generate reads the widgets at
 * the moment of the call and hands their values to the script functions. The fade page is the
 * exception: it gives only its start colour and speed, and the caller builds that script. Page
 * numbers are positions in the stack, so the build order matters.
 */
#include "aids/snippets/generator_pages.h"

#include "platform/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// Milliseconds between two ticks. A ticker round takes 40 ticks, so 40 * 150 ms makes it last 6
// seconds.
constexpr int TickerInterval = 150;
// Milliseconds too; the 99 positions of a marquee round take 99 * 200 ms, nearly 20 seconds.
constexpr int MarqueeInterval = 200;
// The rows the grid starts with, not a limit: GrowWhenFull adds more.
constexpr int UrlGridRows = 7;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The texts name tags, which must not render as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A page with its caption on top; the caller fills the layout.
QVBoxLayout *addPage(QStackedWidget &stack, const QString &name, const QString &caption)
{
    // The layout is installed on the page, so a caller that gets only the layout back reaches the
    // page through parentWidget().
    auto *page = new QWidget(&stack);
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    QLabel *title = plainLabel(caption, page);
    QFont font = title->font();
    font.setBold(true);
    // Relative to the label's own font, so a 10 point font gives a 12 point caption.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    layout->addWidget(title);
    // addWidget appends, so the order of the addPage calls decides the index that Generate and the
    // caller use for a page.
    stack.addWidget(page);
    return layout;
}

// The range is set before the value because QSpinBox clamps a value to the range in force, which
// is 0 to 99 until changed.
QSpinBox *spin(QWidget *parent, int low, int high, int value)
{
    auto *box = new QSpinBox(parent);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// A field that shows running text but takes no typing and no focus, so the Tab key passes it by.
QLineEdit *preview(QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    // Changing text, not one of the window's captions.
    field->setProperty("orvNoTranslate", true);
    return field;
}

// The English text has 39 characters, which is just what the 39 showing ticks of a round in
// tickerTick can uncover.
QString tickerSample() { return Translate(QStringLiteral("This is what the ticker will look like.")); }

// 57 blanks, 40 characters of English text and 3 blanks make 100 characters. The leading blanks
// let the text come in from the right, and the trailing ones let it leave fully before marqueeTick
// starts over.
QString marqueeSample()
{
    return Translate(QString(57, u' ') + QStringLiteral("This is what the marquee will look like.") + QString(3, u' '));
}

} // namespace

TUrlGrid::TUrlGrid(QWidget *parent) : QTableWidget(UrlGridRows, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("URL")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
}

// Gives one entry per grid row, blank rows included. A cell that was never filled has no item, so
// a null item counts as empty text.
QList<TUrlRow> TUrlGrid::Rows() const
{
    QList<TUrlRow> rows;
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem *description = item(r, 0), *url = item(r, 1);
        rows << TUrlRow{description ? description->text() : QString(), url ? url->text() : QString()};
    }
    return rows;
}

// Looks at the last row alone; gaps further up do not matter. With the 7 starting rows, filling
// both cells of row index 6 adds an eighth. A grid without rows gets its first one.
void TUrlGrid::GrowWhenFull()
{
    const int last = rowCount() - 1;
    if (last < 0) {
        insertRow(0);
        return;
    }
    const QTableWidgetItem *description = item(last, 0), *url = item(last, 1);
    if (description && url && !description->text().isEmpty() && !url->text().isEmpty())
        insertRow(rowCount());
}

// The base class opens the editor first, and its result is passed on unchanged. Growing then
// appends at the bottom, so the index being edited stays valid.
bool TUrlGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool editing = QTableWidget::edit(index, trigger, event);
    if (editing)
        GrowWhenFull();
    return editing;
}

void TUrlGrid::focusOutEvent(QFocusEvent *event)
{
    GrowWhenFull();
    QTableWidget::focusOutEvent(event);
}

// The row is added before the key is handled, so that a Down key in a full last row already has a
// new row to move to.
void TUrlGrid::keyPressEvent(QKeyEvent *event)
{
    GrowWhenFull();
    QTableWidget::keyPressEvent(event);
}

void TUrlGrid::mousePressEvent(QMouseEvent *event)
{
    GrowWhenFull();
    QTableWidget::mousePressEvent(event);
}

// The stack is the parent of this object and of the pages, so all of them go with the stack. The
// blocks below must keep the order of the page numbers that Generate switches on.
TGeneratorPages::TGeneratorPages(QStackedWidget &stack) : QObject(&stack)
{
    // URL selector
    {
        QVBoxLayout *layout = addPage(stack, QStringLiteral("UrlSelectorPage"), QStringLiteral("URL Selector"));
        QWidget *page = layout->parentWidget();
        layout->addWidget(plainLabel(QStringLiteral("This script adds a URL combobox at the current cursor position."), page));
        UrlGrid = new TUrlGrid(page);
        UrlGrid->setObjectName(QStringLiteral("UrlGrid"));
        layout->addWidget(UrlGrid, 1);
    }
    // Scrolling text in the status bar
    {
        QVBoxLayout *layout = addPage(stack, QStringLiteral("ScrollerPage"), QStringLiteral("Scrolling Statusbar"));
        QWidget *page = layout->parentWidget();
        auto *form = new QFormLayout;
        ScrollText = new QLineEdit(page);
        ScrollText->setObjectName(QStringLiteral("ScrollText"));
        form->addRow(QStringLiteral("Scrolling text:"), ScrollText);
        ScrollSpeed = new QComboBox(page);
        ScrollSpeed->setObjectName(QStringLiteral("ScrollSpeed"));
        // Generate passes the index and not the words, so the order from slowest to fastest is
        // part of what ScrollerScript receives; index 2 is "medium".
        ScrollSpeed->addItems({QStringLiteral("very slow"), QStringLiteral("slow"), QStringLiteral("medium"),
                               QStringLiteral("fast"), QStringLiteral("very fast")});
        ScrollSpeed->setCurrentIndex(2);
        form->addRow(QStringLiteral("Speed:"), ScrollSpeed);
        layout->addLayout(form);
        layout->addWidget(
            plainLabel(QStringLiteral("Most likely you will have to adjust the position value in the script manually."), page));
        layout->addStretch();
    }
    // Ticker
    {
        QVBoxLayout *layout = addPage(stack, QStringLiteral("TickerPage"), QStringLiteral("Ticker"));
        QWidget *page = layout->parentWidget();
        layout->addWidget(
            plainLabel(QStringLiteral("This JavaScript will add a text ticker at the current cursor position."), page));
        layout->addWidget(plainLabel(QStringLiteral("Ticker Text:"), page));
        TickerText = new QPlainTextEdit(page);
        TickerText->setObjectName(QStringLiteral("TickerText"));
        // Without wrapping, the lines on the screen are the lines whose length sets the width
        // below.
        TickerText->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(TickerText, 1);
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(QStringLiteral("Width:"), page));
        TickerWidth = spin(page, 0, 9999, 0);
        TickerWidth->setObjectName(QStringLiteral("TickerWidth"));
        row->addWidget(TickerWidth);
        Autosize = new QCheckBox(QStringLiteral("Autosize"), page);
        Autosize->setObjectName(QStringLiteral("Autosize"));
        Autosize->setChecked(true);
        row->addWidget(Autosize);
        row->addStretch();
        layout->addLayout(row);
        layout->addWidget(plainLabel(QStringLiteral("Note: You shouldn't use more than 70 characters per line."), page));
        auto *previewRow = new QHBoxLayout;
        TickerPreview = preview(page);
        TickerPreview->setObjectName(QStringLiteral("TickerPreview"));
        previewRow->addWidget(TickerPreview, 1);
        TickerToggle = new QPushButton(QStringLiteral("Stop it"), page);
        TickerToggle->setObjectName(QStringLiteral("TickerToggle"));
        previewRow->addWidget(TickerToggle);
        layout->addLayout(previewRow);

        // While Autosize is on, each change of the text sets the width to its longest line, cut to
        // 9999 by the spin box. Setting it from code does not switch Autosize off, because that
        // happens on mouse events alone.
        connect(TickerText, &QPlainTextEdit::textChanged, this, [this] {
            if (Autosize->isChecked())
                TickerWidth->setValue(LongestLineLength(TickerText->toPlainText()));
        });
        // A click anywhere on the width, its arrows included, means the user sets it.
        TickerWidth->installEventFilter(this);
        // The number field inside the spin box is a widget of its own and takes its clicks itself,
        // so a filter on the spin box alone would miss them.
        for (QObject *child : TickerWidth->children())
            if (child->isWidgetType())
                child->installEventFilter(this);
    }
    // Marquee
    {
        QVBoxLayout *layout = addPage(stack, QStringLiteral("MarqueePage"), QStringLiteral("Marquee"));
        QWidget *page = layout->parentWidget();
        layout->addWidget(plainLabel(
            QStringLiteral(
                "This script adds a marquee, a textbox with scrolling text in it, at the current cursor position."),
            page));
        auto *form = new QFormLayout;
        MarqueeText = new QLineEdit(page);
        MarqueeText->setObjectName(QStringLiteral("MarqueeText"));
        form->addRow(QStringLiteral("Scrolling text:"), MarqueeText);
        MarqueeWidth = spin(page, 1, 9999, 60);
        MarqueeWidth->setObjectName(QStringLiteral("MarqueeWidth"));
        form->addRow(QStringLiteral("Width:"), MarqueeWidth);
        layout->addLayout(form);
        auto *previewRow = new QHBoxLayout;
        MarqueePreview = preview(page);
        MarqueePreview->setObjectName(QStringLiteral("MarqueePreview"));
        previewRow->addWidget(MarqueePreview, 1);
        MarqueeToggle = new QPushButton(QStringLiteral("Stop it"), page);
        MarqueeToggle->setObjectName(QStringLiteral("MarqueeToggle"));
        previewRow->addWidget(MarqueeToggle);
        layout->addLayout(previewRow);
        layout->addStretch();
    }
    // Fade in/out
    {
        QVBoxLayout *layout = addPage(stack, QStringLiteral("FadePage"), QStringLiteral("Fade in/out"));
        QWidget *page = layout->parentWidget();
        layout->addWidget(plainLabel(
            QStringLiteral("Use this script AFTER you made the final decision for the background color of the "
                           "page: it fades to the color of the BGCOLOR attribute of the <BODY> tag."),
            page));
        layout->addWidget(plainLabel(QStringLiteral("Fade in from"), page));
        // The three buttons exclude each other because they share the page as parent; a further
        // radio button on this page would join the same group.
        FadeBlack = new QRadioButton(QStringLiteral("Black"), page);
        FadeWhite = new QRadioButton(QStringLiteral("White"), page);
        FadeGray = new QRadioButton(QStringLiteral("Gray"), page);
        FadeBlack->setObjectName(QStringLiteral("FadeBlack"));
        FadeWhite->setObjectName(QStringLiteral("FadeWhite"));
        FadeGray->setObjectName(QStringLiteral("FadeGray"));
        FadeBlack->setChecked(true);
        auto *colours = new QHBoxLayout;
        for (QRadioButton *b : {FadeBlack, FadeWhite, FadeGray})
            colours->addWidget(b);
        colours->addStretch();
        layout->addLayout(colours);
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(QStringLiteral("Speed:"), page));
        FadeSpeed = spin(page, 2, 255, 64);
        FadeSpeed->setObjectName(QStringLiteral("FadeSpeed"));
        row->addWidget(FadeSpeed);
        row->addWidget(plainLabel(QStringLiteral("2 is fastest"), page));
        row->addWidget(plainLabel(QStringLiteral("255 is slowest"), page));
        row->addStretch();
        layout->addLayout(row);
        layout->addStretch();
    }
    // Time/Date
    {
        QVBoxLayout *layout = addPage(stack, QStringLiteral("TimeDatePage"), QStringLiteral("Time/Date"));
        QWidget *page = layout->parentWidget();
        layout->addWidget(plainLabel(QStringLiteral("This Java script will add a running clock at the current  "
                                                    "cursor position in the following format:"),
                                     page));
        // A fixed sample of the format, not a clock. It is kept out of translation because the
        // script's output is not translated either way by this page.
        TimeSample = new QLineEdit(QStringLiteral("Sun Jun 16 13:08:14 DST"), page);
        TimeSample->setObjectName(QStringLiteral("TimeSample"));
        TimeSample->setReadOnly(true);
        TimeSample->setProperty("orvNoTranslate", true);
        layout->addWidget(TimeSample);
        layout->addStretch();
    }
    // Text effects
    {
        QVBoxLayout *layout = addPage(stack, QStringLiteral("TextEffectsPage"), QStringLiteral("Text Effects"));
        QWidget *page = layout->parentWidget();
        auto *form = new QFormLayout;
        EffectText = new QLineEdit(page);
        EffectText->setObjectName(QStringLiteral("EffectText"));
        form->addRow(QStringLiteral("Text:"), EffectText);
        layout->addLayout(form);
        ColorVariation = new QRadioButton(QStringLiteral("Color variation"), page);
        SizeVariation = new QRadioButton(QStringLiteral("Size variation"), page);
        ColorVariation->setObjectName(QStringLiteral("ColorVariation"));
        SizeVariation->setObjectName(QStringLiteral("SizeVariation"));
        ColorVariation->setChecked(true);
        layout->addWidget(ColorVariation);
        layout->addWidget(SizeVariation);
        auto *row = new QHBoxLayout;
        row->addWidget(plainLabel(QStringLiteral("Vary font size between:"), page));
        // The lower bound stops at 6 and the upper one starts at 2, so that low + 1 and high - 1
        // below stay within the other box's range.
        SizeLow = spin(page, 1, 6, 1);
        SizeHigh = spin(page, 2, 7, 7);
        SizeLow->setObjectName(QStringLiteral("SizeLow"));
        SizeHigh->setObjectName(QStringLiteral("SizeHigh"));
        row->addWidget(SizeLow);
        row->addWidget(plainLabel(QStringLiteral("and"), page));
        row->addWidget(SizeHigh);
        row->addStretch();
        layout->addLayout(row);
        layout->addStretch();
        // The two bounds stay apart; the ranges leave room for either move.
        connect(SizeLow, &QSpinBox::valueChanged, this, [this](int low) {
            // With 4 and 5 set, raising the lower bound to 5 pushes the upper one to 6. That fires
            // the other handler, which finds 6 above 5 and stops, so the two do not chase each
            // other.
            if (low >= SizeHigh->value())
                SizeHigh->setValue(low + 1);
        });
        // The mirror case: with 4 and 5 set, lowering the upper bound to 4 pulls the lower one
        // down to 3.
        connect(SizeHigh, &QSpinBox::valueChanged, this, [this](int high) {
            if (high <= SizeLow->value())
                SizeLow->setValue(high - 1);
        });
    }

    TickerTimer.setInterval(TickerInterval);
    MarqueeTimer.setInterval(MarqueeInterval);
    connect(&TickerTimer, &QTimer::timeout, this, [this] { tickerTick(); });
    connect(&MarqueeTimer, &QTimer::timeout, this, [this] { marqueeTick(); });
    connect(TickerToggle, &QPushButton::clicked, this, [this] { toggle(TickerTimer, TickerToggle); });
    connect(MarqueeToggle, &QPushButton::clicked, this, [this] {
        // Reset on every click, so a marquee that is started again begins at its first position.
        // The ticker has no such reset and goes on where it stopped.
        FMarqueeCounter = 0;
        toggle(MarqueeTimer, MarqueeToggle);
    });
    // Both run from construction on, which is the state the "Stop it" captions stand for.
    TickerTimer.start();
    MarqueeTimer.start();
}

// Only these two values are reset; the other entries stay from the last showing, and a preview the
// user stopped remains stopped.
void TGeneratorPages::FormShow()
{
    FTickerCounter = 0;
    ScrollSpeed->setCurrentIndex(2);
}

// The filter is installed on the width box and its child widgets alone, so the watched object
// needs no test. The event is passed on, and the click still does its work in the box.
bool TGeneratorPages::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        Autosize->setChecked(false);
    return QObject::eventFilter(watched, event);
}

// Tick 1 shows "T_", tick 39 the first 39 characters with the cursor behind them, and tick 40
// empties the field and sets the count back to 0.
void TGeneratorPages::tickerTick()
{
    ++FTickerCounter;
    if (FTickerCounter >= 40) {
        TickerPreview->clear();
        FTickerCounter = 0;
        return;
    }
    TickerPreview->setText(tickerSample().left(FTickerCounter) + u'_');
}

// The count runs from 1 to 99 and back to 1, so the text is cut at offsets 0 to 98. At 99 only the
// last two blanks of the English sample are left.
void TGeneratorPages::marqueeTick()
{
    FMarqueeCounter = FMarqueeCounter >= 99 ? 1 : FMarqueeCounter + 1;
    MarqueePreview->setText(marqueeSample().mid(FMarqueeCounter - 1));
}

// The timer itself is the only record of the state, and the caption names what the next click
// does. It is translated here because it is set long after the window was built.
void TGeneratorPages::toggle(QTimer &timer, QPushButton *button)
{
    if (timer.isActive()) {
        timer.stop();
        button->setText(Translate(QStringLiteral("Start")));
    } else {
        timer.start();
        button->setText(Translate(QStringLiteral("Stop it")));
    }
}

// The fade page and unknown numbers end in the default and give an empty script. RunGenerator in
// the library window therefore builds the fade script itself.
TGeneratedScript TGeneratorPages::Generate(int page) const
{
    switch (page) {
    case gpUrlSelector:
        return UrlSelectorScript(UrlGrid->Rows());
    case gpScroller:
        return ScrollerScript(ScrollText->text(), ScrollSpeed->currentIndex());
    case gpTicker:
        return TickerScript(TickerText->toPlainText(), TickerWidth->value());
    case gpMarquee:
        return MarqueeScript(MarqueeText->text(), MarqueeWidth->value());
    case gpTimeDate:
        return TimeDateScript();
    case gpTextEffects:
        return TextEffectsScript(EffectText->text(), ColorVariation->isChecked(), SizeLow->value(), SizeHigh->value());
    default:
        return {};
    }
}

// Black is the answer when neither white nor gray is checked.
int TGeneratorPages::FadeStart() const { return FadeWhite->isChecked() ? 1 : FadeGray->isChecked() ? 2 : 0; }

// The text of the box and not its value, since the caller passes it to FadeScript as text.
QString TGeneratorPages::FadeSpeedText() const { return FadeSpeed->text(); }

} // namespace orv
