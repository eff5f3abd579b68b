// The Code Quick popup's frame: a window beside the caret that never takes the
// focus, with the entry list and the hint line across its top.
#pragma once

#include <QWidget>

class QLabel;

namespace orv {

class TVirtualListBox;

class TCQForm : public QWidget {
    Q_OBJECT
public:
    TCQForm();

    TVirtualListBox *CQ = nullptr;
    QLabel *CQHint = nullptr;

    // The list with entries is 250 x 100 with the hint line, when it has text,
    // above it; the hint line alone sizes the window to its text.
    void Arrange(bool listShown, bool hintShown);
};

} // namespace orv
