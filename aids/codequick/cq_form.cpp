// The Code Quick popup's window and its rows.
#include "aids/codequick/cq_form.h"

#include "aids/codequick/cq_rows.h"
#include "platform/font_names.h"
#include "platform/virtual_list_box.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

// Both children start hidden, so the window shows nothing until Arrange has chosen between them.
// They have this window as parent, so Qt deletes them with it and the raw pointers need no
// cleanup.
TCQForm::TCQForm() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CQForm"));
    // The document's editor keeps the keyboard; the window forwards the list's keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QFont formFont(ResolveFontFamily(QStringLiteral("MS Sans Serif")));
    formFont.setPointSize(8);
    setFont(formFont);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CQHint = new QLabel(this);
    CQHint->setObjectName(QStringLiteral("CQHint"));
    CQHint->setTextFormat(Qt::PlainText);
    CQHint->setFrameShape(QFrame::Box);
    CQHint->setLineWidth(1);
    CQHint->setAutoFillBackground(true);
    CQHint->setBackgroundRole(QPalette::ToolTipBase);
    CQHint->setForegroundRole(QPalette::ToolTipText);
    QFont hintFont(ResolveFontFamily(QStringLiteral("Times New Roman")));
    hintFont.setPixelSize(12);
    hintFont.setItalic(true);
    CQHint->setFont(hintFont);
    CQHint->hide();

    CQ = new TVirtualListBox(this);
    CQ->setObjectName(QStringLiteral("CQ"));
    CQ->setFocusPolicy(Qt::NoFocus);
    CQ->SetItemHeight(16);
    CQ->hide();

    layout->addWidget(CQHint);
    // The stretch gives the list whatever height the hint line leaves.
    layout->addWidget(CQ, 1);
}

// The hint's text has to be set before the call: with the hint alone, the window is fixed at the
// size the text needs at that moment. With both shown, the hint's height comes out of the list's
// 100 pixels.
void TCQForm::Arrange(bool listShown, bool hintShown)
{
    CQHint->setVisible(hintShown);
    CQ->setVisible(listShown);
    if (listShown) {
        setFixedSize(250, 100);
    } else {
        CQHint->adjustSize();
        setFixedSize(CQHint->sizeHint());
    }
}

void TCQForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CQ->raise();
}

void TCQForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // ActivationChange also arrives when the window loses activation, so isActiveWindow picks out
    // the gain; the callback may be unset.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && OnActivate)
        OnActivate();
}

void TCQForm::CQDrawItem(QPainter &canvas, const QRect &rect, const TCQRowLook &row) const
{
    const int left = rect.left(), top = rect.top(), height = rect.height();
    constexpr int kOneLine = Qt::AlignLeft | Qt::TextSingleLine;
    canvas.fillRect(rect, canvas.brush());
    switch (row.Kind) {
    case TCQRowLook::rkColour: {
        // The swatch's pen and brush are undone before the name is drawn, which needs the pen the
        // list set for a plain or selected row. In a 16 pixel row the outline covers top + 2 to
        // top + 13.
        canvas.save();
        canvas.setPen(CQ->palette().color(QPalette::WindowText));
        canvas.setBrush(row.Colour);
        // Outline from (left + 2, top + 2) up to, not with, (left + 24, bottom - 2).
        canvas.drawRect(QRect(left + 2, top + 2, 21, height - 5));
        canvas.restore();
        canvas.drawText(QRect(left + 28, top, rect.width() - 28, height), kOneLine | Qt::AlignVCenter, row.Text);
        return;
    }
    case TCQRowLook::rkImage: {
        if (row.Thumbnail)
            canvas.drawImage(QPoint(left, top), *row.Thumbnail);
        const int textLeft = left + kThumbnailSize + 8;
        canvas.drawText(QRect(textLeft, top, rect.right() - textLeft, height), kOneLine | Qt::AlignVCenter, row.Text);
        return;
    }
    case TCQRowLook::rkPlain:
        canvas.drawText(QRect(left, top, rect.width(), height), kOneLine | Qt::AlignTop, row.Text);
        return;
    // Only definitions go on below the switch; the other kinds have returned.
    case TCQRowLook::rkDefinition:
        break;
    }

    if (row.Support == 0) {
        // Covers the row's own background, so the blue label stands on the list's base colour in a
        // selected row too.
        canvas.fillRect(QRect(left, top, height + 2, height), CQ->palette().color(QPalette::Base));
        canvas.save();
        QFont small(ResolveFontFamily(QStringLiteral("Arial")));
        small.setPointSize(6);
        canvas.setFont(small);
        canvas.setPen(QColor(0, 0, 0xFF));
        canvas.drawText(QRect(left + 2, top + 2 + (height - 14) / 2, height, height), kOneLine | Qt::AlignTop,
                        row.Label);
        canvas.restore();
    } else {
        // The squares' coordinates count from the glyph's own corner, so they are painted on a
        // separate image first; what no fill touches stays transparent and lets the row's
        // background through.
        QImage glyph(height + 2, height, QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        QPainter on(&glyph);
        on.fillRect(QRect(1, 1, height - 1, height - 1), Qt::white);
        for (const TGlyphSquare &square : SupportGlyphSquares(row.Support))
            on.fillRect(square.Rect, square.Color);
        on.end();
        canvas.drawImage(QPoint(left, top - 1 + (height - 14) / 2), glyph);
    }
    // Glyph and label rows share this start, left + 24 in a 16 pixel row, so their texts line up.
    const int textLeft = left + height + 8;
    canvas.drawText(QRect(textLeft, top, rect.right() - textLeft, height), kOneLine | Qt::AlignTop, row.Text);
}

} // namespace orv
