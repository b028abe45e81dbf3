#pragma once
// Shared set-up for benchmarks that need widgets: one application object for the run.

#include <QApplication>

// The run's QApplication on the offscreen platform, created on first use.
inline QApplication& BenchApp() {
    static int argc = 1;
    static char name[] = "tessaro_bench";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    (void)offscreen;
    return app;
}
