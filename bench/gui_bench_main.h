// The main of a benchmark that needs an application object for widgets and fonts.
#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

#include <functional>

// beforeQuit runs while the application still exists, to free what needs it.
inline int RunGuiBenchmarks(int argc, char **argv, const std::function<void()> &beforeQuit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeQuit)
        beforeQuit();
    return 0;
}
