// The one message-box routine: translated caption and buttons, plain-text message,
// and the numeric dialog types, button sets and results the program stores and tests.
#pragma once

#include <QFont>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

// Dialog types.
enum : int { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button set bits.
enum : int {
    mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64,
    mbAll = 128, mbNoToAll = 256, mbYesToAll = 512,
    mbYesNo = mbYes | mbNo,
    mbYesNoCancel = mbYes | mbNo | mbCancel,
};

// Modal results.
enum : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

// Shows the text (never interpreted as markup) in a modal box over the active
// window and returns the result of the pressed button. Callers translate the
// text; the caption and the button captions are translated here. Escape and the
// close box give Cancel when the set has it, else No, else OK. An empty set shows OK.
// F1 asks the help handler for the help context when one is given and a handler is set.
// A position places the box's top-left corner there; a font is the message's own.
int ShowMessageDlg(const QString &text, int dialogType, int buttons, int helpContext = 0,
                   const std::optional<QPoint> &position = std::nullopt,
                   const std::optional<QFont> &font = std::nullopt);

// As ShowMessageDlg, with the button of defaultResult as the default one: a
// question whose safe answer is No has No take Enter.
int ShowMessageDlgDefault(const QString &text, int dialogType, int buttons, int defaultResult);

void SetMessageDlgHelpHandler(std::function<void(int helpContext)> handler);

// The caption of boxes without a type of their own: the program's title. It is kept
// here, not as the application's display name, which the window system would append
// to every window title.
void SetMessageDlgTitle(const QString &title);

} // namespace orv
