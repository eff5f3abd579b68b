// The option pages of the snippet library's script generators, with their rules
// and the two running previews; each page gives its generator's text.
#pragma once

#include "aids/snippets/script_generators.h"

#include <QObject>
#include <QTableWidget>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace orv {

// The URL grid: a new row as soon as the last one has both cells filled, checked
// when the grid is left, clicked, typed in or a cell starts editing.
class TUrlGrid : public QTableWidget {
public:
    explicit TUrlGrid(QWidget *parent);
    QList<TUrlRow> Rows() const;
    void GrowWhenFull();

    using QTableWidget::edit;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

class TGeneratorPages : public QObject {
    Q_OBJECT

public:
    // Adds the seven pages to the stack, in TGeneratorPage order, and starts the previews.
    explicit TGeneratorPages(QStackedWidget &stack);

    // The window is being shown: the ticker preview starts over and the
    // scroller's speed is "medium".
    void FormShow();

    // The text of the page's generator from its options; the fade page's comes
    // from FadeScript, which needs the document.
    TGeneratedScript Generate(int page) const;
    // 0 black, 1 white, 2 gray.
    int FadeStart() const;
    QString FadeSpeedText() const;

    TUrlGrid *UrlGrid = nullptr;
    QLineEdit *ScrollText = nullptr;
    QComboBox *ScrollSpeed = nullptr;
    QPlainTextEdit *TickerText = nullptr;
    QSpinBox *TickerWidth = nullptr;
    QCheckBox *Autosize = nullptr;
    QLineEdit *TickerPreview = nullptr;
    QPushButton *TickerToggle = nullptr;
    QLineEdit *MarqueeText = nullptr;
    QSpinBox *MarqueeWidth = nullptr;
    QLineEdit *MarqueePreview = nullptr;
    QPushButton *MarqueeToggle = nullptr;
    QRadioButton *FadeBlack = nullptr, *FadeWhite = nullptr, *FadeGray = nullptr;
    QSpinBox *FadeSpeed = nullptr;
    QLineEdit *TimeSample = nullptr;
    QLineEdit *EffectText = nullptr;
    QRadioButton *ColorVariation = nullptr, *SizeVariation = nullptr;
    QSpinBox *SizeLow = nullptr, *SizeHigh = nullptr;

    QTimer TickerTimer, MarqueeTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tickerTick();
    void marqueeTick();
    void toggle(QTimer &timer, QPushButton *button);

    int FTickerCounter = 0;
    int FMarqueeCounter = 0;
};

} // namespace orv
