// The Code Quick popup: a window beside the caret that never takes the focus,
// with the entry list, the hint line across its top, and the drawing of a row
// by its kind (colour swatch, thumbnail, support glyph or label).
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QImage;
class QLabel;
class QPainter;

namespace orv {

class TVirtualListBox;

// What one row shows.
struct TCQRowLook {
    enum TKind {
        rkColour,     // a swatch and the colour's name
        rkPlain,      // a font name or a link
        rkImage,      // a thumbnail, when there is one, and the link
        rkDefinition, // a tag, attribute or value with its support glyph or label
    };
    TKind Kind = rkPlain;
    QString Text;
    QColor Colour;
    const QImage *Thumbnail = nullptr;
    int Support = 0;
    // Shown instead of the glyph when no support bit is set.
    QString Label;
};

class TCQForm : public QWidget {
    Q_OBJECT
public:
    TCQForm();

    TVirtualListBox *CQ = nullptr;
    QLabel *CQHint = nullptr;

    // The list with entries is 250 x 100 with the hint line, when it has text,
    // above it; the hint line alone sizes the window to its text.
    void Arrange(bool listShown, bool hintShown);

    // Draws a row on the list's canvas, whose brush and pen the list set for a
    // plain or a selected row.
    void CQDrawItem(QPainter &canvas, const QRect &rect, const TCQRowLook &row) const;

    // Run when the window is activated after all: the focus goes back to the editor.
    std::function<void()> OnActivate;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace orv
