// A panel that paints its background as a flat colour, a stretched or tiled
// picture, or a colour gradient, and its caption with a text effect. The body
// wizard previews the page on one.
#pragma once

#include "platform/win_colors.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QString>

#include <functional>

namespace orv {

class TGradPan : public QFrame {
public:
    enum TDirection {
        bdFlat,
        bdStretchImage,
        bdTileImage,
        bdUp,
        bdDown,
        bdLeft,
        bdRight,
        bdHorzIn,
        bdHorzOut,
        bdVertIn,
        bdVertOut
    };
    enum TVertAlign { vlTop, vlCenter, VlBottom };
    enum TTextEffect { tenone, teShadow, teRaised, teLowered, teEmbossed };
    enum TTextRotation { trNone, TrUp, TrDown };
    enum TBevelCut { bvNone, bvLowered, bvRaised };

    explicit TGradPan(QWidget *parent = nullptr);

    // The picture is copied; a change repaints only when a picture is shown.
    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &bitmap);

    TDirection BackGroundEffect() const { return FBackGroundEffect; }
    void SetBackGroundEffect(TDirection value);
    TColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(TColor value);
    TColor ColorShadow() const { return FColorShadow; }
    void SetColorShadow(TColor value);
    TColor ColorStart() const { return FColorStart; }
    void SetColorStart(TColor value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    TTextEffect TextEffect() const { return FTextEffect; }
    void SetTextEffect(TTextEffect value);
    TTextRotation TextRotation() const { return FTextRotation; }
    void SetTextRotation(TTextRotation value);
    TVertAlign VertAlign() const { return FVertAlign; }
    void SetVertAlign(TVertAlign value);
    int Marge() const { return FMarge; }
    void SetMarge(int value) { FMarge = value; }
    bool Moveable() const { return FMoveable; }
    void SetMoveable(bool value);
    // Called whenever the panel moves.
    std::function<void()> OnPanelMove;

    // The plain panel's own properties.
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    // Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);

    // The 100 colours of a gradient from first to second.
    static void GradientTable(TColor first, TColor second, QColor (&table)[100]);

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void changed();
    void paintBackground(QPainter &painter);
    void paintCaption(QPainter &painter);
    void paintBevels(QPainter &painter);
    // Which edges of the panel the point is on: Qt::Edges, none inside.
    Qt::Edges edgesAt(const QPoint &point) const;

    QImage FBitmap;
    TDirection FBackGroundEffect = bdVertIn;
    TColor FColorEnd = 0xFFFFFF;
    TColor FColorShadow = 0x808080;
    TColor FColorStart = 0x808000;
    bool FCtl3D = false;
    TTextEffect FTextEffect = teShadow;
    TTextRotation FTextRotation = trNone;
    TVertAlign FVertAlign = vlCenter;
    int FMarge = 6;
    bool FMoveable = false;
    QColor FTable[100];

    TColor FColor = clBtnFace;
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
    TBevelCut FBevelOuter = bvRaised, FBevelInner = bvNone;
    int FBevelWidth = 1, FBorderWidth = 0;

    // A drag in progress: the edges it sizes (none: a move), where it started.
    bool FDragging = false;
    Qt::Edges FDragEdges;
    QPoint FDragStart;
    QRect FDragGeometry;
};

} // namespace orv
