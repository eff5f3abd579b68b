// A tag bar: a row of command buttons whose look its owner supplies.
//
// A small stand-in until the full button bar is built: the owner answers
// OnGetButtonInfo and OnGetButtonHint for each button, OnClick runs one.
// Buttons that do not fit the bar's width wrap to a further row, so no bar
// holds the window wider than its other parts need.
#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QToolButton;

namespace orv {

struct TBtnInfo {
    bool Disabled = false;
    bool Down = false;
    QString Caption;
    int ImageIndex = -1;
};

class TBtnPanel : public QWidget {
    Q_OBJECT
public:
    TBtnPanel(int panel, QWidget *parent = nullptr);

    int Panel() const { return FPanel; }
    void SetPanel(int panel);
    int NumButs() const { return FNumButs; }
    void SetNumButs(int count);
    // Asks the owner for every button again.
    void Refresh();
    void DrawButton(int index);
    void SetImages(const QList<QIcon> &images, QSize size);

    std::function<void(TBtnPanel *, int index, TBtnInfo &info)> OnGetButtonInfo;
    std::function<QString(TBtnPanel *, int index)> OnGetButtonHint;
    std::function<void(TBtnPanel *, int index)> OnClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the buttons in rows of the width; returns the height they take.
    int placeButtons(int width);
    void relayout();

    int FPanel;
    int FNumButs = 0;
    QList<QIcon> FImages;
    QSize FImageSize{20, 20};
    QList<QToolButton *> FButtons;
};

} // namespace orv
