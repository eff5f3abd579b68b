// The one message-box routine.
#include "platform/message_dlg.h"

#include "platform/translation.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

namespace orv {

namespace {

// Read when F1 is pressed, not when a box is built, so a handler set while a box is open is the
// one called.
std::function<void(int)> gHelpHandler;

// One row ties a bit of the caller's button set to the result it returns and to its caption, which
// stays untranslated until a box is built.
struct ButtonKind {
    int bit;
    int result;
    const char *caption;
    QMessageBox::ButtonRole role;
};

// In the order the buttons stand in the box.
constexpr ButtonKind kButtons[] = {
    {mbYes, mrYes, "&Yes", QMessageBox::YesRole},
    {mbNo, mrNo, "&No", QMessageBox::NoRole},
    {mbOK, mrOk, "OK", QMessageBox::AcceptRole},
    {mbCancel, mrCancel, "Cancel", QMessageBox::RejectRole},
    {mbAbort, mrAbort, "&Abort", QMessageBox::RejectRole},
    {mbRetry, mrRetry, "&Retry", QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, "&Ignore", QMessageBox::AcceptRole},
    {mbAll, mrAll, "&All", QMessageBox::YesRole},
    {mbNoToAll, mrNoToAll, "N&o to all", QMessageBox::NoRole},
    {mbYesToAll, mrYesToAll, "Yes to &all", QMessageBox::YesRole},
};

// Built on first use, so it is ready even for a call made while other globals are still being
// constructed.
QString &messageDlgTitle()
{
    static QString title;
    return title;
}

QString captionFor(int type)
{
    switch (type) {
    case mtWarning: return Translate(QStringLiteral("Warning"));
    case mtError: return Translate(QStringLiteral("Error"));
    case mtInformation: return Translate(QStringLiteral("Information"));
    case mtConfirmation: return Translate(QStringLiteral("Confirm"));
    // mtCustom and unknown numbers land here; an empty title falls back to the application name.
    default: return messageDlgTitle().isEmpty() ? QGuiApplication::applicationName() : messageDlgTitle();
    }
}

QMessageBox::Icon iconFor(int type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

void SetMessageDlgTitle(const QString &title)
{
    messageDlgTitle() = title;
}

void SetMessageDlgHelpHandler(std::function<void(int)> handler)
{
    gHelpHandler = std::move(handler);
}

namespace {

// Builds a new box for each call, runs it modally and maps the clicked button back to its result
// number. A defaultResult that matches no shown button, such as mrNone, leaves the choice to the
// fallbacks below.
int showBox(const QString &text, int dialogType, int buttons, int helpContext, const std::optional<QPoint> &position,
            const std::optional<QFont> &font, int defaultResult)
{
    // Unknown bits count for nothing: a set of 1024 alone masks to 0 and shows OK. At least one
    // button is therefore always made, which results.first() below depends on.
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel | mbAbort | mbRetry | mbIgnore | mbAll | mbNoToAll | mbYesToAll)) == 0)
        buttons = mbOK;
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(iconFor(dialogType));
    box.setWindowTitle(captionFor(dialogType));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);

    QList<QPair<QAbstractButton *, int>> results;
    for (const ButtonKind &k : kButtons)
        if (buttons & k.bit) {
            QPushButton *b = box.addButton(Translate(QString::fromLatin1(k.caption)), k.role);
            // The button carries its own result, so the value that exec returns need not be
            // interpreted.
            b->setProperty("orvModalResult", k.result);
            results.append({b, k.result});
        }
    auto buttonFor = [&](int result) -> QAbstractButton * {
        for (const auto &r : results)
            if (r.second == result)
                return r.first;
        return nullptr;
    };
    // Without a match, OK is preferred, then Yes, then the first button in table order: Yes, No
    // and Cancel give Yes, while Abort, Retry and Ignore give Abort.
    if (QAbstractButton *chosen = buttonFor(defaultResult))
        box.setDefaultButton(static_cast<QPushButton *>(chosen));
    else if (QAbstractButton *def = buttonFor(mrOk) ? buttonFor(mrOk) : buttonFor(mrYes))
        box.setDefaultButton(static_cast<QPushButton *>(def));
    else
        box.setDefaultButton(static_cast<QPushButton *>(results.first().first));
    // Stays null for a set without Cancel, No or OK; the box then gets no explicit escape button.
    QAbstractButton *escape = buttonFor(mrCancel);
    if (!escape)
        escape = buttonFor(mrNo);
    if (!escape)
        escape = buttonFor(mrOk);
    if (escape)
        box.setEscapeButton(escape);

    if (helpContext != 0) {
        // An application-wide F1 handler finds the context here; the short-cut serves without one.
        box.setProperty("helpContext", helpContext);
        auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), &box);
        QObject::connect(f1, &QShortcut::activated, &box, [helpContext] {
            if (gHelpHandler)
                gHelpHandler(helpContext);
        });
    }

    // Finds the text label by the object name Qt gives it; if the lookup fails, the font is
    // ignored without an error.
    if (font)
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            label->setFont(*font);
    if (position)
        box.move(*position);

    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // With no clicked button the result is that of the escape button, or mrCancel when there is
    // none, even if the set has no Cancel.
    if (!clicked)
        return escape ? escape->property("orvModalResult").toInt() : mrCancel;
    return clicked->property("orvModalResult").toInt();
}

} // namespace

int ShowMessageDlg(const QString &text, int dialogType, int buttons, int helpContext,
                   const std::optional<QPoint> &position, const std::optional<QFont> &font)
{
    return showBox(text, dialogType, buttons, helpContext, position, font, mrNone);
}

int ShowMessageDlgDefault(const QString &text, int dialogType, int buttons, int defaultResult)
{
    return showBox(text, dialogType, buttons, 0, std::nullopt, std::nullopt, defaultResult);
}

} // namespace orv
