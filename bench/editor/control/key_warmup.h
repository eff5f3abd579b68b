// The first key event a process sends through Qt sets up what Qt builds on
// first use (about 100 us of the main thread's time here, whatever the text).
// The key benchmarks type it once into a small editor of their own before they
// measure, and report its time (process_first_key_us), so that the first key
// of a round measures the line it is typed into.
#pragma once

#include "editor/control/syntax_editor.h"

#include <QTest>

#include <time.h>

inline double FirstKeyOfProcess()
{
    static const double us = [] {
        TSyntaxEditor editor;
        editor.SetLines({QStringLiteral("<p>x</p>")});
        timespec from{}, to{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &from);
        QTest::keyClick(&editor, Qt::Key_E);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &to);
        return double(to.tv_sec - from.tv_sec) * 1e6 + double(to.tv_nsec - from.tv_nsec) * 1e-3;
    }();
    return us;
}
