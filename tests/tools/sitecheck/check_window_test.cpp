#include "../../shell/modal_answer.h"
#include "tools/sitecheck/check_window.h"

#include <QDialog>
#include <QScreen>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::testing;

namespace {

TEST(CheckWindow, StaysTransparentUntilItsRunCentresIt)
{
    QDialog window;
    window.resize(300, 100);
    QList<double> opacity;
    QPoint centred;
    TModalAnswer<QDialog> answer([&](QDialog &shown) {
        opacity << shown.windowOpacity();
        CenterValidateForm(shown);
        opacity << shown.windowOpacity();
        centred = shown.pos();
        shown.accept();
    });
    EXPECT_EQ(ExecCheckWindow(window), int(QDialog::Accepted));
    ASSERT_EQ(answer.Count, 1);
    EXPECT_EQ(opacity, (QList<double>{0.0, 1.0}));
    const QRect screen = window.screen()->geometry();
    EXPECT_EQ(centred, QPoint(screen.x() + (screen.width() - 300) / 2, screen.y() + (screen.height() - 100) / 2));
}

} // namespace
