// The gradient panel.
#include "wizards/gradient_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orv {

namespace {

// Paints a panel's background, caption and bevels, and lets the user drag it or size it by its
// edges. The generated setters store a value and go through changed(), while paintEvent reads the
// fields afresh and lays the parts down in a fixed order, later ones covering earlier ones. The
// mouse handlers share the drag fields: a press records the edges, pointer and geometry, moves
// work from that record, and the release ends it.
constexpr int kBands = 100;

QImage defaultBitmap()
{
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 0));
    // An outline drawn with a pen reaches one pixel past the given size, so 49 puts the border on
    // pixels 0 to 49.
    painter.drawRect(0, 0, 49, 49);
    return image;
}

// width lines inside rect, top and left in one colour, bottom and right in the other.
void frame3D(QPainter &painter, QRect &rect, const QColor &topLeft, const QColor &bottomRight, int width)
{
    // The loop also stops once rect is used up, so a width too large for the panel draws no
    // inverted lines.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        // Drawn second, so this colour owns the two corners both pairs of lines share.
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        // The caller's rect shrinks too, which is how the next bevel knows where to start.
        rect.adjust(1, 1, -1, -1);
    }
}

void bevel(QPainter &painter, QRect &rect, TGradPan::TBevelCut cut, int width)
{
    // No bevel takes no room: rect stays as it was.
    if (cut == TGradPan::bvNone)
        return;
    const QColor light(Qt::white), dark(0x80, 0x80, 0x80);
    if (cut == TGradPan::bvRaised)
        frame3D(painter, rect, light, dark, width);
    else
        frame3D(painter, rect, dark, light, width);
}

} // namespace

TGradPan::TGradPan(QWidget *parent) : QFrame(parent), FBitmap(defaultBitmap())
{
    setFrameShape(QFrame::NoFrame);
    GradientTable(FColorStart, FColorEnd, FTable);
}

// Hidden panels need nothing here, as they are painted when shown. Because repaint() paints
// immediately, setters must not be called from painting code.
void TGradPan::changed()
{
    // Repainted at once, so a setter's effect is on screen when it returns.
    if (isVisible())
        repaint();
}

void TGradPan::SetBitmap(const QImage &bitmap)
{
    // A deep copy keeps the picture independent of the pixel buffer the caller's image uses.
    FBitmap = bitmap.copy();
    if (FBackGroundEffect == bdStretchImage || FBackGroundEffect == bdTileImage)
        changed();
}

// Colour setters need not rebuild FTable, since paintBackground fills it before drawing a
// gradient.
#define ORV_GRADPAN_SETTER(Name, Type)                                                                            \
    void TGradPan::Set##Name(Type value)                                                                           \
    {                                                                                                              \
        F##Name = value;                                                                                           \
        changed();                                                                                                 \
    }
ORV_GRADPAN_SETTER(BackGroundEffect, TDirection)
ORV_GRADPAN_SETTER(ColorEnd, TColor)
ORV_GRADPAN_SETTER(ColorShadow, TColor)
ORV_GRADPAN_SETTER(ColorStart, TColor)
ORV_GRADPAN_SETTER(Ctl3D, bool)
ORV_GRADPAN_SETTER(TextEffect, TTextEffect)
ORV_GRADPAN_SETTER(TextRotation, TTextRotation)
ORV_GRADPAN_SETTER(VertAlign, TVertAlign)
ORV_GRADPAN_SETTER(Color, TColor)
ORV_GRADPAN_SETTER(Caption, const QString &)
ORV_GRADPAN_SETTER(Alignment, Qt::Alignment)
ORV_GRADPAN_SETTER(BevelOuter, TBevelCut)
ORV_GRADPAN_SETTER(BevelInner, TBevelCut)
ORV_GRADPAN_SETTER(BevelWidth, int)
ORV_GRADPAN_SETTER(BorderWidth, int)
#undef ORV_GRADPAN_SETTER

void TGradPan::SetMoveable(bool value)
{
    FMoveable = value;
    // Without tracking, moves arrive only while a button is held, and the hover cursor in
    // mouseMoveEvent would not change.
    setMouseTracking(value);
    if (!value)
        unsetCursor();
}

void TGradPan::GradientTable(TColor first, TColor second, QColor (&table)[100])
{
    const QColor a = ColorToQColor(first), b = ColorToQColor(second);
    // Worked in whole numbers, so a half rounds up however the division falls.
    auto channel = [](int from, int to, int i) {
        // Values are held times 100 until the final division. From 0 to 255, entry 50 is 12750,
        // which rounds to 128, and entry 99 is 25245, giving 252: the table starts on the first
        // colour but stops one step short of the second.
        const int scaled = from * kBands + (to - from) * i;
        return scaled >= 0 ? (scaled + kBands / 2) / kBands : -((-scaled + kBands / 2) / kBands);
    };
    for (int i = 0; i < kBands; ++i)
        table[i] = QColor(channel(a.red(), b.red(), i), channel(a.green(), b.green(), i),
                          channel(a.blue(), b.blue(), i));
}

void TGradPan::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    // The whole panel is filled first because the picture effects can leave margins uncovered.
    painter.fillRect(rect(), ColorToQColor(FColor, palette()));
    paintBackground(painter);
    paintCaption(painter);
    paintBevels(painter);
}

void TGradPan::paintBackground(QPainter &painter)
{
    const int w = width(), h = height();
    const QColor start = ColorToQColor(FColorStart, palette());
    switch (FBackGroundEffect) {
    case bdFlat:
        painter.fillRect(rect(), start);
        return;
    case bdStretchImage:
    case bdTileImage: {
        // Besides falling back to the flat colour, this keeps the tile divisions below from
        // dividing by zero.
        if (FBitmap.isNull()) {
            painter.fillRect(rect(), start);
            return;
        }
        // Room for both bevels is counted whether or not each is drawn; without Ctl3D the picture
        // runs under them.
        const int inset = FCtl3D ? FBevelWidth * 2 + FBorderWidth : 0;
        if (FBackGroundEffect == bdStretchImage) {
            painter.drawImage(QRect(inset, inset, w - 2 * inset - 1, h - 2 * inset - 1), FBitmap);
            return;
        }
        const int bw = FBitmap.width(), bh = FBitmap.height();
        // Division truncates towards zero, so a slightly negative space would still give column 0
        // and draw a tile.
        if (w - 2 * inset < 0 || h - 2 * inset < 0)
            return;
        const int columns = (w - 2 * inset) / bw, rows = (h - 2 * inset) / bh;
        // The inclusive bounds add the partly visible tile: a width of 120 with 50-pixel tiles
        // gives 2 columns, drawn at 0, 50 and 100.
        for (int row = 0; row <= rows; ++row)
            for (int column = 0; column <= columns; ++column)
                painter.drawImage(QPoint(inset + column * bw, inset + row * bh), FBitmap);
        return;
    }
    default:
        break;
    }
    const bool forward = FBackGroundEffect == bdUp || FBackGroundEffect == bdLeft ||
                         FBackGroundEffect == bdHorzIn || FBackGroundEffect == bdVertIn;
    if (forward)
        GradientTable(FColorStart, FColorEnd, FTable);
    else
        GradientTable(FColorEnd, FColorStart, FTable);
    const bool horizontalBands = FBackGroundEffect == bdUp || FBackGroundEffect == bdDown ||
                                 FBackGroundEffect == bdHorzIn || FBackGroundEffect == bdHorzOut;
    // Relies on the enum order: the four mirrored directions must stay last, starting with
    // bdHorzIn.
    const bool mirrored = FBackGroundEffect >= bdHorzIn;
    const int size = horizontalBands ? h : w;
    for (int band = 0; band < kBands; ++band) {
        // Each band ends where the next begins, so rounding leaves no gaps. At size 250 the first
        // bands cover 0 to 2 and 2 to 5; at size 30 some bands are empty.
        const int from = band * size / kBands, to = (band + 1) * size / kBands;
        // Mirrored bands climb the odd entries and return on the even ones: band 0 takes 1, 49
        // takes 99, 50 takes 98 and 99 takes 0.
        const int entry = !mirrored ? band : band < kBands / 2 ? 2 * band + 1 : 2 * (kBands - 1 - band);
        const QRect area = horizontalBands ? QRect(0, from, w, to - from) : QRect(from, 0, to - from, h);
        painter.fillRect(area, FTable[entry]);
    }
}

void TGradPan::paintCaption(QPainter &painter)
{
    if (FCaption.isEmpty())
        return;
    const QFontMetrics metrics(font());
    // The height comes from a fixed sample, so captions with different letters line up alike.
    const int along = metrics.horizontalAdvance(FCaption), across = metrics.boundingRect(QStringLiteral("^_")).height();
    const bool rotated = FTextRotation != trNone;
    const int boxWidth = rotated ? across : along, boxHeight = rotated ? along : across;
    // Only bevels that are drawn count here. With the default settings this is 0 + 1 + 0 + 2 = 3.
    const int near = FBorderWidth + (FBevelOuter != bvNone ? FBevelWidth : 0) +
                     (FBevelInner != bvNone ? FBevelWidth : 0) + 2;
    int x = (width() - boxWidth) / 2;
    if (FAlignment & Qt::AlignLeft)
        x = near;
    else if (FAlignment & Qt::AlignRight)
        x = width() - near - boxWidth;
    int y = (height() - boxHeight) / 2;
    if (FVertAlign == vlTop)
        y = near;
    else if (FVertAlign == VlBottom)
        y = height() - near - boxHeight;

    auto draw = [&](int dx, int dy, const QColor &color) {
        // Saving and restoring keeps the shift and rotation of one copy out of the next.
        painter.save();
        if (FTextRotation == TrUp) {
            // Text turned by -90 degrees runs upwards, so it starts from the bottom left of the
            // box.
            painter.translate(x + dx, y + dy + boxHeight);
            painter.rotate(-90);
        } else if (FTextRotation == TrDown) {
            // Text turned by 90 degrees runs downwards with its top to the right, so it starts
            // from the top right.
            painter.translate(x + dx + boxWidth, y + dy);
            painter.rotate(90);
        } else {
            painter.translate(x + dx, y + dy);
        }
        painter.setPen(color);
        painter.drawText(QPoint(0, metrics.ascent()), FCaption);
        painter.restore();
    };
    const QColor shadow = ColorToQColor(FColorShadow, palette()), black(Qt::black);
    switch (FTextEffect) {
    case tenone:
        break;
    case teShadow:
        draw(1, 1, shadow);
        break;
    case teRaised:
        draw(-1, -1, shadow);
        draw(1, 1, black);
        break;
    case teLowered:
        draw(-1, -1, black);
        draw(1, 1, shadow);
        break;
    case teEmbossed:
        draw(-1, -1, shadow);
        draw(1, 1, black);
        draw(1, 0, black);
        break;
    }
    // The caption proper goes last, on top of its offset copies.
    draw(0, 0, palette().color(QPalette::WindowText));
}

void TGradPan::paintBevels(QPainter &painter)
{
    QRect area = rect();
    bevel(painter, area, FBevelOuter, FBevelWidth);
    // With Ctl3D and an inner bevel the border is repainted in the panel colour, hiding the
    // background there; otherwise it is only skipped. Both ways shrink area equally.
    if (FCtl3D && FBevelInner != bvNone) {
        const QColor color = ColorToQColor(FColor, palette());
        frame3D(painter, area, color, color, FBorderWidth);
    } else {
        area.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    }
    bevel(painter, area, FBevelInner, FBevelWidth);
}

Qt::Edges TGradPan::edgesAt(const QPoint &point) const
{
    Qt::Edges edges;
    // With a margin of 6 and a width of 100, x from 0 to 5 is left and from 94 is right. Left and
    // top win if the margins overlap, and a corner yields two flags.
    if (point.x() < FMarge)
        edges |= Qt::LeftEdge;
    else if (point.x() >= width() - FMarge)
        edges |= Qt::RightEdge;
    if (point.y() < FMarge)
        edges |= Qt::TopEdge;
    else if (point.y() >= height() - FMarge)
        edges |= Qt::BottomEdge;
    return edges;
}

void TGradPan::moveEvent(QMoveEvent *event)
{
    // Calling an empty std::function throws, hence the test.
    if (OnPanelMove)
        OnPanelMove();
    QFrame::moveEvent(event);
}

void TGradPan::mousePressEvent(QMouseEvent *event)
{
    if (!FMoveable || event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    FDragging = true;
    FDragEdges = edgesAt(event->position().toPoint());
    // Global coordinates are needed because the panel moves under the pointer, which would shift
    // local ones.
    FDragStart = event->globalPosition().toPoint();
    FDragGeometry = geometry();
    event->accept();
}

void TGradPan::mouseMoveEvent(QMouseEvent *event)
{
    if (!FMoveable) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    if (!FDragging) {
        const Qt::Edges edges = edgesAt(event->position().toPoint());
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge), vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical)
            setCursor(edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)
                          ? Qt::SizeFDiagCursor
                          : Qt::SizeBDiagCursor);
        else if (horizontal)
            setCursor(Qt::SizeHorCursor);
        else if (vertical)
            setCursor(Qt::SizeVerCursor);
        else
            setCursor(Qt::SizeAllCursor);
        return;
    }
    // Each move is measured from the press, not the previous move, so clamping and rounding never
    // build up.
    const QPoint delta = event->globalPosition().toPoint() - FDragStart;
    QRect target = FDragGeometry;
    if (!FDragEdges) {
        target.translate(delta);
    } else {
        // QRect's right and bottom are inclusive, so a margin of 6 gives a minimum of 13 and a
        // smallest size of 14 pixels. The clamp moves only the dragged edge; the opposite one
        // stays put.
        const int minimum = 2 * FMarge + 1;
        if (FDragEdges & Qt::LeftEdge)
            target.setLeft(std::min(target.left() + delta.x(), target.right() - minimum));
        if (FDragEdges & Qt::RightEdge)
            target.setRight(std::max(target.right() + delta.x(), target.left() + minimum));
        if (FDragEdges & Qt::TopEdge)
            target.setTop(std::min(target.top() + delta.y(), target.bottom() - minimum));
        if (FDragEdges & Qt::BottomEdge)
            target.setBottom(std::max(target.bottom() + delta.y(), target.top() + minimum));
    }
    // When the position changes, this leads to moveEvent, so OnPanelMove also runs during a drag.
    setGeometry(target);
    event->accept();
}

void TGradPan::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button leaves the drag running.
    if (FDragging && event->button() == Qt::LeftButton) {
        FDragging = false;
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

} // namespace orv
