// A tag bar: a strip of square command buttons with a scroll arrow at each end.
#include "shell/common/tag_bar.h"

#include "platform/font_names.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace orv {

namespace {

// The arrow glyphs: black on white, white drawn as transparent.
QPixmap arrowGlyph(const QString &resource)
{
    QPixmap glyph(resource);
    // A resource that fails to load stays a null pixmap, and no mask is made from it.
    if (!glyph.isNull())
        glyph.setMask(glyph.createMaskFromColor(Qt::white));
    return glyph;
}

const QPixmap &leftGlyph()
{
    // Loaded at the first call rather than at program start, because a QPixmap needs the GUI
    // application to exist.
    static const QPixmap glyph = arrowGlyph(QStringLiteral(":/orv/left.png"));
    return glyph;
}

const QPixmap &rightGlyph()
{
    static const QPixmap glyph = arrowGlyph(QStringLiteral(":/orv/right.png"));
    return glyph;
}

} // namespace

TCaptionFont ButtonCaptionFont(const QString &caption)
{
    if (caption.size() == 1)
        return {QStringLiteral("Arial"), 8};
    return {QStringLiteral("Small Fonts"), 6};
}

TBtnPanel::TBtnPanel(int panel, QWidget *parent) : QWidget(parent), FPanel(panel), FRepeat(new QTimer(this))
{
    resize(150, 25);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without tracking, move events would arrive only while a mouse button is held, and hover()
    // would miss plain movement.
    setMouseTracking(true);
    FRepeat->setObjectName(QStringLiteral("RepeatTimer"));
    FRepeat->setInterval(RepeatInterval);
    connect(FRepeat, &QTimer::timeout, this, &TBtnPanel::repeatStep);
}

QSize TBtnPanel::sizeHint() const
{
    return QSize(150, 25);
}

QSize TBtnPanel::minimumSizeHint() const
{
    // Room for both arrows and one square button at the bar's height of 25.
    return QSize(2 * ArrowZone + 25, 25);
}

void TBtnPanel::SetPanel(int panel)
{
    FPanel = panel;
    update();
}

void TBtnPanel::SetNumButs(int count)
{
    // The count is stored before lastFirst() is asked, as that reads it. With 5 visible places,
    // going from 12 buttons to 8 pulls a first button of 7 back to 3. Hover and press are then
    // dropped if their button is gone.
    FNumButs = std::max(0, count);
    FFirst = std::min(FFirst, lastFirst());
    if (FHovered >= FNumButs)
        FHovered = NoButton;
    if (FPressed >= FNumButs)
        FPressed = NoButton;
    update();
}

void TBtnPanel::SetImages(const QList<QIcon> &images, QSize size)
{
    FImages = images;
    FImageSize = size;
    update();
}

// Buttons are squares as wide as the bar is high, so a width of 130 between the arrows at height
// 25 holds 5 whole buttons. A bar without height, or narrower than its arrows, holds none.
int TBtnPanel::VisibleButtons() const
{
    const int h = height();
    return h > 0 ? std::max(0, (width() - 2 * ArrowZone) / h) : 0;
}

// The highest first button that still fills the bar: 12 buttons with 5 visible give 7, and 0 when
// all fit.
int TBtnPanel::lastFirst() const
{
    return std::max(0, FNumButs - VisibleButtons());
}

// Gives a button index, an arrow or NoButton. The arrow zones answer even when their arrow is not
// drawn, because scrolling that way is no longer possible.
int TBtnPanel::ButtonAt(int x, int y) const
{
    const int h = height();
    if (y < 0 || y > h)
        return NoButton;
    if (x < ArrowZone)
        return LeftArrow;
    if (x >= width() - ArrowZone)
        return RightArrow;
    if (h <= 0)
        return NoButton;
    const int slot = (x - ArrowZone) / h;
    const int button = FFirst + slot;
    // The strip left of the right arrow that is too narrow for a whole button belongs to none, nor
    // do places past the last button.
    if (slot >= VisibleButtons() || button >= FNumButs)
        return NoButton;
    return button;
}

// The reverse of ButtonAt. A button's place depends on FFirst, so a rectangle taken before a
// scroll is stale after it.
QRect TBtnPanel::ItemRect(int index) const
{
    const int h = height();
    if (index == LeftArrow)
        return QRect(0, 0, ArrowZone, h);
    if (index == RightArrow)
        return QRect(width() - ArrowZone, 0, ArrowZone, h);
    return QRect((index - FFirst) * h + ArrowZone, 0, h, h);
}

void TBtnPanel::ResetScroll()
{
    FFirst = 0;
    update();
}

void TBtnPanel::Refresh()
{
    update();
}

void TBtnPanel::DrawButton(int index)
{
    // Callers may pass a stored hover or press index without checking it; NoButton ends here,
    // while the arrows, also negative, go on.
    if (index < 0 && index != LeftArrow && index != RightArrow)
        return;
    // At once, as a state refresh expects; a hidden bar paints when it shows.
    if (isVisible() && updatesEnabled())
        repaint(ItemRect(index));
    else
        update(ItemRect(index));
}

TBtnInfo TBtnPanel::queryState(int index) const
{
    TBtnInfo info;
    // The handler runs only for existing buttons; arrows and NoButton get the default TBtnInfo.
    // ImageIndex is preset to StateOnly here, whereas the painting code hands over an untouched
    // TBtnInfo.
    if (index >= 0 && index < FNumButs && OnGetButtonInfo) {
        info.ImageIndex = StateOnly;
        OnGetButtonInfo(const_cast<TBtnPanel *>(this), index, info);
    }
    return info;
}

const QPixmap &TBtnPanel::checker()
{
    const int side = height() + 1;
    // The pattern is kept between paints and made anew when the bar's height changes, since its
    // side is one pixel more than that.
    if (FChecker.isNull() || FChecker.width() != side) {
        QImage image(side, side, QImage::Format_RGB32);
        const QRgb face = palette().color(QPalette::Button).rgb();
        const QRgb light = palette().color(QPalette::Light).rgb();
        for (int y = 0; y < side; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = (x + y) % 2 == 0 ? light : face;
        }
        FChecker = QPixmap::fromImage(image);
    }
    return FChecker;
}

void TBtnPanel::drawFrame(QPainter &painter, const QRect &rect, bool sunken) const
{
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor topLeft = sunken ? dark : light;
    const QColor bottomRight = sunken ? light : dark;
    // The square less one pixel at right and bottom.
    const int l = rect.left(), t = rect.top(), r = rect.right() - 1, b = rect.bottom() - 1;
    painter.setPen(topLeft);
    painter.drawLine(l, t, r, t);
    painter.drawLine(l, t, l, b);
    painter.setPen(bottomRight);
    painter.drawLine(l, b, r, b);
    painter.drawLine(r, t, r, b);
}

void TBtnPanel::drawArrow(int index, QPainter &painter)
{
    const QRect zone = ItemRect(index);
    painter.fillRect(zone, palette().color(QPalette::Button));
    // An arrow shows only while buttons are hidden on its side. With 12 buttons and 5 visible, the
    // right one shows at first button 3 (8 < 12) and goes at 7 (12 < 12 fails). The zone is filled
    // before this test so that an old arrow is erased.
    const bool shown = index == LeftArrow ? FFirst > 0 : FFirst + VisibleButtons() < FNumButs;
    if (!shown)
        return;
    const bool pressed = FPressed == index;
    int shift = 0;
    if (pressed) {
        painter.drawPixmap(zone.topLeft(), checker(), QRect(QPoint(0, 0), zone.size()));
        shift = 1;
    }
    if (FHovered == index)
        drawFrame(painter, zone, pressed);
    const QPixmap &glyph = index == LeftArrow ? leftGlyph() : rightGlyph();
    const int x = index == LeftArrow ? 2 : width() - 8;
    painter.drawPixmap(x + shift, (height() - 6) / 2 + shift, glyph);
}

void TBtnPanel::DrawButton(int index, QPainter &painter)
{
    if (index == LeftArrow || index == RightArrow) {
        drawArrow(index, painter);
        return;
    }
    if (index < 0)
        return;
    const QRect square = ItemRect(index);
    // Filled before the range check, so that a place whose button has gone is wiped clean.
    painter.fillRect(square, palette().color(QPalette::Button));
    if (index >= FNumButs)
        return;
    TBtnInfo info;
    if (OnGetButtonInfo)
        OnGetButtonInfo(this, index, info);
    const bool pressed = FPressed == index;
    // Pressing inverts the look: a raised button sinks while held, and one that is already down
    // rises until the release.
    const bool sunken = pressed != info.Down;
    const int shift = sunken ? 1 : 0;
    // The clip, font and squeeze below must not reach the frame, which is drawn after the restore.
    painter.save();
    painter.setClipRect(square);
    if (sunken)
        painter.drawPixmap(square.topLeft(), checker(), QRect(QPoint(0, 0), square.size()));
    const QRect content = square.translated(shift, shift);
    // An index outside the image list or an empty icon counts as no picture, which leads to the
    // caption branch.
    const bool hasImage = info.ImageIndex >= 0 && info.ImageIndex < FImages.size() &&
                          !FImages[info.ImageIndex].isNull();
    if (hasImage) {
        const QPixmap image =
            FImages[info.ImageIndex].pixmap(FImageSize, info.Disabled ? QIcon::Disabled : QIcon::Normal);
        const QSize drawn = image.deviceIndependentSize().toSize();
        painter.drawPixmap(content.left() + (content.width() - drawn.width()) / 2,
                           content.top() + (content.height() - drawn.height()) / 2, image);
    } else if (!info.Caption.isEmpty()) {
        // A picture that is missing leaves the caption to say what the button does.
        const TCaptionFont face = ButtonCaptionFont(info.Caption);
        QFont font(ResolveFontFamily(face.Family));
        font.setPointSize(face.PointSize);
        painter.setFont(font);
        painter.setPen(palette().color(info.Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
        // Wider than the square: squeezed, as the narrow face it asks for would be.
        const int room = content.width() - 2;
        const int wide = QFontMetrics(font).horizontalAdvance(info.Caption);
        if (wide > room && room > 0) {
            // The origin moves to the middle of the square first, so that scaling squeezes the
            // text towards its centre. In a 25-pixel square the room is 23; a caption 46 wide is
            // drawn at half width in a rectangle from -24 to 24.
            painter.translate(content.center().x() + 1, 0);
            painter.scale(qreal(room) / wide, 1);
            painter.drawText(QRect(-wide / 2 - 1, content.top(), wide + 2, content.height()), Qt::AlignCenter,
                             info.Caption);
        } else {
            painter.drawText(content, Qt::AlignCenter, info.Caption);
        }
    }
    painter.restore();
    if ((FHovered == index && !info.Disabled) || info.Down)
        drawFrame(painter, square, sunken);
}

void TBtnPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, palette().color(QPalette::Button));
    if (ItemRect(LeftArrow).intersects(dirty))
        DrawButton(LeftArrow, painter);
    // When there are fewer buttons than places, the count ends the loop and the rest keeps the
    // plain background.
    const int last = std::min(FFirst + VisibleButtons(), FNumButs);
    for (int i = FFirst; i < last; ++i)
        if (ItemRect(i).intersects(dirty))
            DrawButton(i, painter);
    if (ItemRect(RightArrow).intersects(dirty))
        DrawButton(RightArrow, painter);
}

void TBtnPanel::hover(int hit)
{
    // Moving onto an empty place changes nothing: the last button keeps its highlight until
    // another one is hit or the mouse leaves the bar.
    if (hit == NoButton || hit == FHovered)
        return;
    const int old = FHovered;
    if (old != NoButton) {
        queryState(old);
        // Cleared before the redraw, because DrawButton reads FHovered to decide on the frame.
        FHovered = NoButton;
        DrawButton(old);
    }
    FHovered = hit;
    // Remembered for mousePressEvent, which refuses a disabled button, and for leaveEvent, which
    // need not redraw one that never got a hover frame.
    FHoverDisabled = queryState(hit).Disabled;
    if (!FHoverDisabled)
        DrawButton(hit);
    // The next hint is the new button's.
    QToolTip::hideText();
}

void TBtnPanel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    hover(ButtonAt(at.x(), at.y()));
}

void TBtnPanel::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    const int old = FHovered;
    FHovered = NoButton;
    if (old != NoButton && !FHoverDisabled)
        DrawButton(old);
    FHoverDisabled = false;
}

void TBtnPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const int hit = ButtonAt(at.x(), at.y());
    // A press without a move before it still knows what it is over.
    hover(hit);
    if (FHoverDisabled)
        return;
    // Set before drawing and scrolling, since both read it: DrawButton for the sunken look,
    // scrollStep for the direction.
    FPressed = hit;
    if (hit >= 0) {
        DrawButton(hit);
    } else if (hit == LeftArrow || hit == RightArrow) {
        // The first step happens at once; the timer starts only if a further step is possible.
        if (scrollStep())
            FRepeat->start();
    }
}

// Moves the first button one step towards the pressed arrow, stopping at either end. The result
// tells whether another step in that direction remains, which decides if the repeat goes on.
bool TBtnPanel::scrollStep()
{
    const int before = FFirst;
    if (FPressed == LeftArrow)
        FFirst = std::max(0, FFirst - ScrollStep);
    else if (FPressed == RightArrow)
        FFirst = std::max(before, std::min(FFirst + ScrollStep, lastFirst()));
    else
        return false;
    if (FFirst != before)
        update();
    return FPressed == LeftArrow ? FFirst > 0 : FFirst < lastFirst();
}

void TBtnPanel::repeatStep()
{
    // Once the end is reached the timer stays off, even with the arrow still held, until a new
    // press starts it.
    if (!scrollStep())
        FRepeat->stop();
}

void TBtnPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Stopped before the command runs, so that no scroll step can fall into an event loop the
    // command may open.
    FRepeat->stop();
    const int pressed = FPressed;
    const QPoint at = event->position().toPoint();
    // A click counts only if the release is over the button that was pressed, so dragging off it
    // cancels. The disabled state is asked again because it may have changed since the press.
    if (OnClick && pressed >= 0 && ButtonAt(at.x(), at.y()) == pressed && !queryState(pressed).Disabled) {
        // The command may rebuild the bars or close the window.
        const QPointer<TBtnPanel> alive(this);
        OnClick(this, pressed);
        if (!alive)
            return;
    }
    // Cleared only after the command, so the button keeps its pressed look while it runs; the
    // redraw then shows the state the command left.
    FPressed = NoButton;
    if (pressed != NoButton)
        DrawButton(pressed);
}

void TBtnPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Wider: the buttons close up from the right instead of leaving a gap.
    FFirst = std::min(FFirst, lastFirst());
}

bool TBtnPanel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The hint follows the hovered button, not the event's position; arrows and NoButton are
        // negative and give an empty hint.
        const QString hint = FHovered >= 0 && FHovered < FNumButs && OnGetButtonHint
                                 ? OnGetButtonHint(this, FHovered)
                                 : QString();
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The rectangle makes Qt hide the hint once the mouse leaves this button.
            QToolTip::showText(help->globalPos(), hint, this, ItemRect(FHovered));
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace orv
