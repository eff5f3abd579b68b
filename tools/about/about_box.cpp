/*
 * Builds a fixed-size dialog from labels and two buttons, centres it on the primary screen and
 * runs it modally over the main window. ShowAboutBox holds the dialog on the stack, so it lives
 * only as long as its event loop. Its update button hands the check to the shell context, which
 * may outlast the dialog, so the callback given with the request must cope with a dialog that is
 * gone.
 */
#include "tools/about/about_box.h"

#include "platform/font_names.h"
#include "platform/message_dlg.h"
#include "platform/translation.h"
#include "shell/common/shell_context.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace orv {

namespace {

// Used both for the fixed size and for centring, so the two cannot drift apart. The labels and
// buttons are placed in pixels to fit it.
constexpr QSize kBoxSize(321, 269);

// The parent owns the label and deletes it. The rectangle is fixed, so a longer translation can
// only wrap within it.
QLabel *makeLabel(QWidget *parent, const QString &text, int pointSize, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    QFont font(ResolveFontFamily(QStringLiteral("Times New Roman")));
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setGeometry(place);
    return label;
}

} // namespace

QString ProgramVersionText()
{
    // ORV_PROGRAM_VERSION has to be a quoted string literal, since QStringLiteral accepts nothing
    // else.
    return QStringLiteral("Version ") + QStringLiteral(ORV_PROGRAM_VERSION);
}

TAboutBox::TAboutBox(TShellContext &mainForm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), MainForm(mainForm)
{
    setObjectName(QStringLiteral("AboutBox"));
    setFixedSize(kBoxSize);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0, 0, 49));
    colours.setColor(QPalette::WindowText, QColor(253, 251, 239));
    // Child widgets inherit this palette, which is how the labels get their light text.
    setPalette(colours);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setGeometry(8, 8, 48, 48);
    const QIcon icon = mainForm.MainWindow().windowIcon();
    if (!icon.isNull())
        Image1->setPixmap(icon.pixmap(48, 48));

    ProductName = makeLabel(this, QStringLiteral("Orvane HTML"), 20, QRect(60, 20, 200, 40));
    Version = makeLabel(this, Translate(ProgramVersionText()), 12, QRect(20, 80, 281, 24));
    Copyright = makeLabel(this, Translate(QStringLiteral("Free software for editing the source of web sites.")), 10,
                          QRect(20, 115, 281, 60));

    Button1 = new QPushButton(Translate(QStringLiteral("Check for update")), this);
    Button1->setGeometry(40, 215, 130, 28);
    OKButton = new QPushButton(Translate(QStringLiteral("Close")), this);
    OKButton->setGeometry(190, 215, 90, 28);
    // A dark frame keeps the buttons in the desktop's own look.
    for (QPushButton *button : {Button1, OKButton})
        button->setPalette(QGuiApplication::palette());
    OKButton->setDefault(true);
    // Push buttons in a QDialog are auto-default, so this one would take Enter whenever it had the
    // focus. Switched off, Enter stays with Close.
    Button1->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &TAboutBox::Button1Click);

    // The available area leaves out panels and docks. With 1920 x 1080 free at the origin, the
    // centre is (959, 539) and the box goes to (799, 405). Without a screen it is not moved.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), kBoxSize);
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    OKButton->setFocus();
}

void TAboutBox::Button1Click()
{
    // The box stays where it is when no check can start.
    if (MainForm.UpdateCheckRunning()) {
        MainForm.MessageDlg(Translate(QStringLiteral("Please try again later.")), mtError, mbOK);
        return;
    }
    // The check belongs to the main window, so the box may close while it asks;
    // the box makes way only once the service is asked.
    const QPointer<TAboutBox> self(this);
    // The callback holds a guarded pointer, which turns null once the box is destroyed; a plain
    // "this" would dangle if the answer came after closing. A false return means no check was
    // started, and the user is told.
    if (!MainForm.CheckForUpdate([self] {
            if (self)
                self->move(10, 10);
        }))
        MainForm.MessageDlg(Translate(QStringLiteral("Please try again later.")), mtError, mbOK);
}

void TAboutTools::ShowAboutBox()
{
    TAboutBox box(FMainForm, &FMainForm.MainWindow());
    box.exec();
}

} // namespace orv
