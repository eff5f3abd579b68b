// A status bar of fixed-width panels laid out from its left edge, each drawn
// by the bar or by its owner; the last panel takes what is left.
#pragma once

#include <QList>
#include <QStatusBar>
#include <QString>
#include <functional>

class QPainter;

namespace orv {

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbLowered, pbNone };

struct TStatusPanel {
    int Width = 50;
    QString Text;
    TStatusPanelStyle Style = psText;
    TStatusPanelBevel Bevel = pbLowered;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

// Derived from QStatusBar only so that the main window can hold it; it draws
// its panels itself and places no child widget but the size grip.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    void SetPanels(const QList<TStatusPanel> &panels);
    int PanelCount() const { return int(FPanels.size()); }
    const TStatusPanel &Panel(int index) const { return FPanels.at(index); }
    QString PanelText(int index) const;
    // Repaints the panel when the text changed.
    void SetPanelText(int index, const QString &text);
    // Lays the panels out again when the width changed.
    void SetPanelWidth(int index, int width);
    // The panel's whole rectangle, bevel included; the last one reaches the right edge.
    QRect PanelRect(int index) const;
    // The part inside the bevel, which owner drawing gets.
    QRect PanelInnerRect(int index) const;
    void RepaintPanel(int index);

    std::function<void(TStatusBar &sender, int panel, QPainter &painter, const QRect &rect)> OnDrawPanel;
    // x and y in the bar's coordinates.
    std::function<void(TStatusBar &sender, Qt::MouseButton button, int x, int y)> OnMouseDown;
    std::function<void(TStatusBar &sender)> OnDblClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QList<TStatusPanel> FPanels;
};

} // namespace orv
