// A splitter whose handle carries a button that maximises the pane beside it
// (the pane collapses) and restores it; a maximised splitter cannot be dragged.
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

#include <functional>

namespace orv {

class TPaneSplitter;

class TPaneSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    TPaneSplitterHandle(Qt::Orientation orientation, TPaneSplitter *parent);
    // The button's place: 10 percent of the handle's length, centred, or all of it while maximised.
    QRect ButtonRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TPaneSplitter &splitter() const;
    bool FPressedOnButton = false;
};

class TPaneSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TPaneSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

    bool Maximized() const { return FMaximized; }
    // Runs OnMaximize or OnRestore; the owner sets the panes and calls SetMaximized.
    void ToggleMaximized();
    void SetMaximized(bool maximized);
    // Percent of the handle's length the button takes.
    int ButtonWidth() const { return FMaximized ? 100 : 10; }

    std::function<void()> OnMaximize, OnRestore;
    // False refuses a drag of the handle.
    std::function<bool(TPaneSplitter &sender)> OnCanResize;

protected:
    QSplitterHandle *createHandle() override;

private:
    bool FMaximized = false;
};

} // namespace orv
