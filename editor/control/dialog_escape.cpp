/*
 * Lets Escape reject a dialog from inside a control, through an event filter that sees the
 * control's key presses before the control does.
 */
#include "editor/control/dialog_escape.h"

#include <QDialog>
#include <QKeyEvent>

namespace orv {

namespace {

class TEscapeFilter : public QObject {
public:
    TEscapeFilter(QDialog &dialog) : QObject(&dialog), FDialog(dialog) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // Returning true afterwards keeps the key from the control.
                FDialog.reject();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog &FDialog;
};

} // namespace

void RejectOnEscape(QDialog &dialog, QWidget &control)
{
    // The dialog is the filter's QObject parent, so it deletes the filter and the reference to it
    // stays valid until then.
    control.installEventFilter(new TEscapeFilter(dialog));
}

} // namespace orv
