#pragma once
// Shared set-up for benchmarks that need widgets (the run's main() makes the application
// object): the shown editor with a canvas of a given size, and timing in thread CPU time or,
// for work spread over threads, in elapsed time.

#include "views/ImageLayerList.h"
#include "window/Tessaro_Main.h"

#include <QApplication>
#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

inline double Median(std::vector<double> values) {
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Thread CPU time: the machine is shared, and waiting for a core is not the work's cost.
inline double ThreadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

template <typename Action> double MicrosecondsOf(Action&& action) {
    const double start = ThreadMicroseconds();
    action();
    return ThreadMicroseconds() - start;
}

// Elapsed time, for work that other threads share: their time is not the calling thread's.
inline double ElapsedMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

template <typename Action> double ElapsedMicrosecondsOf(Action&& action) {
    const double start = ElapsedMicroseconds();
    action();
    return ElapsedMicroseconds() - start;
}

// Grows or shrinks the shown window until its canvas is width x height.
inline bool SizeCanvas(TMain& window, int width, int height) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (window.LayerList->width() == width && window.LayerList->height() == height)
            return true;
        window.resize(window.width() + width - window.LayerList->width(),
                      window.height() + height - window.LayerList->height());
        QCoreApplication::processEvents();
    }
    return window.LayerList->width() == width && window.LayerList->height() == height;
}

// Gives a stack with a width x height canvas `layers` visible layers, each holding an opaque
// band, the current one in the middle of the stack.
inline void PaintBands(TLayerStack& stack, int width, int height, int layers) {
    while (stack.Count() < layers)
        stack.AddLayer();
    for (int i = 0; i < layers; ++i) {
        TTileCanvas& canvas = stack.GetLayer(i)->GetCanvas();
        canvas.Brush.SetColor(RGB(std::uint8_t(i * 30), 90, 180));
        canvas.FillRect({0, i * (height / layers), width, (i + 2) * (height / layers)});
    }
    stack.SetItemIndex(layers / 2);
}

// Shows window and gives it a width x height canvas with the layers PaintBands makes.
inline bool PrepareEditor(TMain& window, int width, int height, int layers) {
    window.show();
    if (!SizeCanvas(window, width, height))
        return false;
    PaintBands(window.Document.Stack(), width, height, layers);
    window.UpdateLayerList();
    return true;
}

struct TEditorSlot {
    std::unique_ptr<TMain> Window;
    int Width = 0, Height = 0, Layers = 0;
};

inline TEditorSlot& EditorSlot() {
    static TEditorSlot slot;
    return slot;
}

// The benchmarks' shared editor, prepared as PrepareEditor says. One exists at a time;
// asking for another size or count makes a new one. The run's main() releases it while
// the application object still exists.
inline TMain* Editor(int width, int height, int layers) {
    TEditorSlot& slot = EditorSlot();
    if (slot.Window && slot.Width == width && slot.Height == height && slot.Layers == layers)
        return slot.Window.get();
    slot.Window.reset();
    slot.Window = std::make_unique<TMain>();
    slot.Width = width;
    slot.Height = height;
    slot.Layers = layers;
    return PrepareEditor(*slot.Window, width, height, layers) ? slot.Window.get() : nullptr;
}

inline void ReleaseEditor() {
    EditorSlot().Window.reset();
}
