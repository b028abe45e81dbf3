// Peak memory of the editor holding 16 visible layers of 1920 x 1080: the window is grown
// to that canvas, the layers are added and drawn on, a brush stroke is made, and the
// process's peak resident size is set against the layers' raw bytes.

#include "BenchSupport.h"
#include "controls/TSpeedButton.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// The process's peak resident set size in bytes, from /proc.
long long PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    constexpr int W = 1920;
    constexpr int H = 1080;
    constexpr int Layers = 16;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TMain window;
    TMain* main = &window;
    if (!PrepareEditor(window, W, H, Layers)) {
        std::fprintf(stderr, "the canvas did not reach %d x %d\n", W, H);
        return 1;
    }
    main->PenBtnClick(main->SpeedButton2);
    main->ImageMouseDown(LayerList, mbLeft, Qt::NoModifier, 10, 10);
    for (int i = 0; i < 100; ++i)
        main->ImageMouseMove(LayerList, Qt::NoModifier, 10 + 15 * i, 10 + 8 * i);
    main->ImageMouseUp(LayerList, mbLeft, Qt::NoModifier, 1500, 800);

    const double raw = double(Layers) * W * H * 3;
    const double peak = double(PeakResidentBytes());
    const double bound = 1.25 * raw + 64.0 * 1024 * 1024;
    std::printf("layers' raw bytes  %8.1f MB\n", raw / 1e6);
    std::printf("peak resident size %8.1f MB\n", peak / 1e6);
    std::printf("bound 1.25 x raw + 64 MB = %.1f MB; peak / bound = %.2f\n", bound / 1e6,
                peak / bound);
    return 0;
}
