// Shows a virtual list box of 100,000 drawn rows for a look under a virtual screen:
//
//   probe [MS]   presses End, then Page Up, prints where the selection and the
//                bar stand, waits MS milliseconds (default 4000: screenshot time)
//                and ends
#include "platform/virtual_list_box.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int wait = argc > 1 ? QByteArray(argv[1]).toInt() : 4000;
    orv::TVirtualListBox box;
    box.setWindowTitle(QStringLiteral("Virtual list box: 100,000 rows"));
    int draws = 0;
    box.OnDrawItem = [&draws](orv::TCustomVirtualListBox &sender, int index, orv::TOwnerDrawState, const QRect &rect) {
        ++draws;
        QPainter &canvas = *sender.Canvas();
        canvas.drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter,
                        QStringLiteral("Row %1 of 100,000").arg(index + 1));
    };
    box.SetItemCount(100000);
    box.resize(420, 330);
    box.move(40, 40);
    box.show();
    QTimer::singleShot(1000, [&] {
        box.activateWindow();
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClick(&box, Qt::Key_PageUp);
        draws = 0;
        box.viewport()->repaint();
        const QScrollBar *bar = box.verticalScrollBar();
        std::printf("ItemIndex=%d TopIndex=%d bar=%d/%d rows drawn by one repaint=%d\n", box.ItemIndex(),
                    box.TopIndex(), bar->value(), bar->maximum(), draws);
        std::fflush(stdout);
        QTimer::singleShot(wait, [] { QCoreApplication::exit(0); });
    });
    return app.exec();
}
