// A tag bar: a strip of square command buttons with a scroll arrow at each end.
//
// The bar stores no buttons. It asks its owner for each button's picture or
// caption and its state, and reports clicks by button number. Every button is
// an H by H square (H the bar's height); button i lies at x = (i - first) * H + 10,
// between a left arrow zone of 10 pixels and a right one of 10.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QPainter;
class QTimer;

namespace orv {

// What the owner says of one button. An ImageIndex of TBtnPanel::StateOnly on
// the way in asks for Down and Disabled alone.
struct TBtnInfo {
    bool Disabled = false;
    bool Down = false;
    QString Caption;
    int ImageIndex = -1;
};

// The face a caption asks for, before it is resolved to an installed family:
// a single character is drawn larger, so that special characters stay legible.
struct TCaptionFont {
    QString Family;
    int PointSize = 0;
    bool operator==(const TCaptionFont &) const = default;
};
TCaptionFont ButtonCaptionFont(const QString &caption);

class TBtnPanel : public QWidget {
    Q_OBJECT
public:
    // Hit codes besides button numbers.
    static constexpr int LeftArrow = -2, RightArrow = -1, NoButton = -10;
    static constexpr int StateOnly = -1000;
    static constexpr int ArrowZone = 10;
    static constexpr int ScrollStep = 3;
    static constexpr int RepeatInterval = 120; // ms between steps while an arrow is held

    explicit TBtnPanel(int panel, QWidget *parent = nullptr);

    // The owner's number for the bar, which its handlers map to commands.
    int Panel() const { return FPanel; }
    void SetPanel(int panel);
    int NumButs() const { return FNumButs; }
    // A count too small for the scroll position brings the last buttons into view.
    void SetNumButs(int count);
    const QList<QIcon> &Images() const { return FImages; }
    void SetImages(const QList<QIcon> &images, QSize size);

    int FirstButton() const { return FFirst; }
    int VisibleButtons() const;
    int HoveredButton() const { return FHovered; }
    int PressedButton() const { return FPressed; }
    // The hit code of a point of the bar.
    int ButtonAt(int x, int y) const;
    // The square of a button, or the zone of an arrow.
    QRect ItemRect(int index) const;

    // Repaints one button or arrow.
    void DrawButton(int index);
    // Draws one button or arrow with the painter.
    void DrawButton(int index, QPainter &painter);
    // Back to the first button.
    void ResetScroll();
    // Asks the owner for every button again.
    void Refresh();

    std::function<void(TBtnPanel *, int index, TBtnInfo &info)> OnGetButtonInfo;
    std::function<QString(TBtnPanel *, int index)> OnGetButtonHint;
    std::function<void(TBtnPanel *, int index)> OnClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TBtnInfo queryState(int index) const;
    void hover(int hit);
    // The largest first button that still fills the bar.
    int lastFirst() const;
    // One step of a held arrow; false once the limit is reached.
    bool scrollStep();
    void repeatStep();
    void drawArrow(int index, QPainter &painter);
    void drawFrame(QPainter &painter, const QRect &rect, bool sunken) const;
    const QPixmap &checker();

    int FPanel;
    int FNumButs = 0;
    QList<QIcon> FImages;
    QSize FImageSize{20, 20};
    int FFirst = 0;
    int FPressed = NoButton;
    int FHovered = NoButton;
    bool FHoverDisabled = false;
    QPixmap FChecker;
    QTimer *FRepeat;
};

} // namespace orv
