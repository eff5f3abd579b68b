// The Code Quick popup's frame.
#include "aids/codequick/cq_form.h"

#include "platform/virtual_list_box.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv {

TCQForm::TCQForm() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CQForm"));
    // The document's editor keeps the keyboard; the window forwards the list's keys.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CQHint = new QLabel(this);
    CQHint->setObjectName(QStringLiteral("CQHint"));
    CQHint->setTextFormat(Qt::PlainText);
    CQHint->setFrameShape(QFrame::Box);
    CQHint->setAutoFillBackground(true);
    CQHint->setBackgroundRole(QPalette::ToolTipBase);
    CQHint->setForegroundRole(QPalette::ToolTipText);
    QFont hintFont(QStringLiteral("Times New Roman"));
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
    layout->addWidget(CQ, 1);
}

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

} // namespace orv
