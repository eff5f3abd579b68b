// The real main window and its hidden "props" item, for a look at the editor options
// dialog under a virtual screen while keys and clicks come from outside (xdotool):
//
//   probe PROGRAMDIR FILE   opens the file, then the options dialog through the
//                           item; prints the screen places of the controls a
//                           script clicks, the key fields' texts as they change,
//                           and the result; ends after 150 s or when the window closes
#include "editor/control/key_assign_dialog.h"
#include "editor/control/options_dialog.h"
#include "shell/window/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

// The rectangle is in the widget's own coordinates, and its centre is mapped to the screen, so a
// script can pass the two numbers straight to a click. Nothing is flushed here; the caller does
// that after a group of lines.
void Place(const char *name, QWidget *widget, QRect rect)
{
    const QPoint centre = widget->mapToGlobal(rect.center());
    std::printf("place %s %d %d\n", name, centre.x(), centre.y());
}

void Place(const char *name, QWidget *widget) { Place(name, widget, widget->rect()); }

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 5;
    orv::TMainFormSetup setup;
    setup.ProgramDir = QString::fromLocal8Bit(argv[1]);
    setup.SystemDataDir = QStringLiteral(ORV_PROBE_DATA_DIR);
    setup.Params = {QString::fromLocal8Bit(argv[2])};
    orv::TMainForm form(setup);
    form.resize(1000, 700);
    form.move(0, 0);
    form.show();
    // The delay lets the event loop start and the window come up first. The lines after trigger()
    // count on it returning once the dialog has closed; meanwhile the dialog's own event loop
    // keeps the watch timer running.
    QTimer::singleShot(1500, [&] {
        form.activateWindow();
        auto *props = form.findChild<QAction *>(QStringLiteral("props1"));
        std::printf("props item %s\n", props ? "found" : "missing");
        std::fflush(stdout);
        if (props)
            props->trigger();
        const TSM_Settings &settings = form.HTMLParser.Scheme().Settings();
        // Editable styles are numbered from 1, so the upper bound belongs to the range.
        for (int n = 1; n <= TSM_Settings::EditableStyleCount; ++n) {
            const TEditableStyle style = settings.GetEditableStyle(n);
            if (style.Name == QLatin1String("JavaScript Keywords"))
                std::printf("dialog closed; keyword colour now %06x\n",
                            unsigned(settings.GetStyle(style.StyleIndex).Foreground));
        }
        std::fflush(stdout);
    });

    // The dialog whose places were printed last, kept just for comparison and never dereferenced,
    // so it may outlive that dialog.
    QWidget *placed = nullptr;
    int placedPage = -1;
    QString lastKeys;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Places are printed again after a change of page, and also on return from a colour or key
        // dialog, because placed then points to that other dialog.
        if (auto *d = qobject_cast<TOptionsDialog *>(modal); d && (placed != d || placedPage != d->Pages->currentIndex())) {
            if (placed != d)
                d->move(20, 20);
            placed = d;
            placedPage = d->Pages->currentIndex();
            // Lets the move and the new page's layout take effect before screen positions are read
            // from the controls.
            QApplication::processEvents();
            for (int n = 0; n < d->Pages->count(); ++n)
                Place(qPrintable(QStringLiteral("tab%1").arg(n)), d->Pages->tabBar(),
                      d->Pages->tabBar()->tabRect(n));
            for (int row = 0; row < d->ElementList->count(); ++row) {
                // Item rectangles are relative to the list's viewport, not to the list with its
                // frame, so the viewport does the mapping.
                if (d->ElementList->item(row)->text() == QLatin1String("JavaScript Keywords"))
                    Place("element", d->ElementList->viewport(), d->ElementList->visualItemRect(d->ElementList->item(row)));
            }
            Place("fore", d->ForeButton);
            Place("defaultfore", d->DefaultForeBox);
            Place("ok", d->OkButton);
            Place("addpair", d->AddPairButton);
            std::fflush(stdout);
        }
        if (auto *c = qobject_cast<QColorDialog *>(modal); c && placed != c) {
            placed = c;
            // QColorDialog gives no access to its inner fields, so the one with the colour's name
            // is told by its leading #, and the button below by its label without the mnemonic
            // sign.
            for (QLineEdit *edit : c->findChildren<QLineEdit *>())
                if (edit->text().startsWith(u'#'))
                    Place("html", edit);
            for (QPushButton *button : c->findChildren<QPushButton *>())
                if (button->text().remove(u'&') == QLatin1String("OK"))
                    Place("colourok", button);
            std::fflush(stdout);
        }
        if (auto *k = qobject_cast<TKeyAssignDialog *>(modal)) {
            if (placed != k) {
                placed = k;
                Place("next", k->NextButton);
                std::fflush(stdout);
            }
            // The fields are polled, so a text that comes and goes between two ticks of 200 ms is
            // not printed. The button's label is part of the comparison, so a change of it alone
            // prints a line too.
            const QString keys = k->Key1Field->text() + QLatin1Char('|') + k->Key2Field->text() + QLatin1Char('|') +
                                 k->NextButton->text();
            if (keys != lastKeys) {
                lastKeys = keys;
                std::printf("keys %s\n", qPrintable(keys));
                std::fflush(stdout);
            }
        }
    });
    watch.start(200);
    QTimer::singleShot(150000, [] { QCoreApplication::exit(0); });
    return app.exec();
}
