// Answers the modal dialogs of one class that open while it lives: each one is
// handed to the answer as soon as it is the active modal window.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace orv::testing {

template <class TDialog>
class TModalAnswer {
public:
    explicit TModalAnswer(std::function<void(TDialog &)> answer) : FAnswer(std::move(answer))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<TDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialog == FLast)
                return;
            FLast = dialog;
            ++Count;
            FAnswer(*dialog);
        });
        FTimer.start();
    }
    int Count = 0;

private:
    std::function<void(TDialog &)> FAnswer;
    QPointer<TDialog> FLast;
    QTimer FTimer;
};

} // namespace orv::testing
