// Peak memory of the editor holding 16 visible layers of 1920 x 1080: the window is grown
// to that canvas, the layers are added and drawn on, a brush stroke is made, and the
// process's peak resident size is set against the layers' raw bytes. Then a recovery file
// is written on another thread after the window's thread has drawn on every layer since the
// snapshot, so that every layer has copied its pixels away from it: the peak during that
// write, over the resident size before it, is set against the layers' raw bytes once more.
// Last, OpenRaster saves of a mostly drawn 4096 x 4096 x 16 picture and of a mostly empty
// 8192 x 8192 x 16 one: the peak during each save, over the resident size before it, is set
// against the picture's layers' bytes.

#include "BenchSupport.h"
#include "OpenRasterContent.h"
#include "controls/TSpeedButton.h"
#include "document/RecoveryFile.h"
#include "pictures/OpenRasterFile.h"
#include "platform/FileReplace.h"
#include "platform/PictureLimits.h"
#include "platform/Stream.h"

#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

// The process's peak resident set size in bytes, from /proc.
long long StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(field.size())) * 1024;
    return -1;
}

long long PeakResidentBytes() {
    return StatusBytes("VmHWM:");
}

// Starts the peak resident size anew at the resident size now; false where the system
// does not allow it.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

// The recovery write of the editor's document at its worst: every layer drawn on after the
// snapshot and before the write, so that each one has copied its pixels away from it. The
// peak resident size until the write has ended, over the resident size before, or -1.
double RecoveryWriteBytes(TMain& main, int layers) {
    const QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("work.tsr")).toStdString();
    if (!ResetPeak())
        return -1;
    const double before = double(StatusBytes("VmRSS:"));
    TRecoveryState snapshot = SnapshotDocument(main.Document.Stack());
    main.PenBtnClick(main.SpeedButton2);
    for (int i = 0; i < layers; ++i) {
        main.Document.Stack().SetItemIndex(i);
        main.ImageMouseDown(main.LayerList, mbLeft, Qt::NoModifier, 20, 20 + 4 * i);
        main.ImageMouseUp(main.LayerList, mbLeft, Qt::NoModifier, 300, 20 + 4 * i);
    }
    std::thread writer([&snapshot, &file] {
        ReplaceFile(file, false,
                    [&snapshot](TStream& stream) { WriteTiledRecoveryFile(stream, snapshot); });
    });
    writer.join();
    return double(PeakResidentBytes()) - before;
}

// The peak resident size during an OpenRaster save of picture, over the resident size
// before it, or -1.
double OpenRasterSaveBytes(const TOpenRasterPicture& picture) {
    const QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("picture.ora"));
    if (!ResetPeak())
        return -1;
    const double before = double(StatusBytes("VmRSS:"));
    WriteOpenRaster(file, picture.Layers, picture.Width, picture.Height);
    return double(PeakResidentBytes()) - before;
}

void ReportOpenRasterSave(const char* what, TOpenRasterPicture (*make)()) {
    const TOpenRasterPicture picture = make();
    const double bytes =
        double(picture.Layers.size()) *
        double(LayerBytes(std::uint64_t(picture.Width), std::uint64_t(picture.Height)));
    const double save = OpenRasterSaveBytes(picture);
    if (save < 0) {
        std::printf("OpenRaster save: the peak cannot be reset here\n");
        return;
    }
    const double bound = bytes + 64.0 * 1024 * 1024;
    std::printf("OpenRaster save of %s: %.1f MB over the size before, the picture %.1f MB "
                "(%.2f of it); bound picture + 64 MB = %.1f MB; peak / bound = %.2f\n",
                what, save / 1e6, bytes / 1e6, save / bytes, bound / 1e6, save / bound);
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
    main->ImageMouseDown(main->LayerList, mbLeft, Qt::NoModifier, 10, 10);
    for (int i = 0; i < 100; ++i)
        main->ImageMouseMove(main->LayerList, Qt::NoModifier, 10 + 15 * i, 10 + 8 * i);
    main->ImageMouseUp(main->LayerList, mbLeft, Qt::NoModifier, 1500, 800);

    const double raw = double(Layers) * W * H * 3;
    const double peak = double(PeakResidentBytes());
    const double bound = 1.25 * raw + 64.0 * 1024 * 1024;
    std::printf("layers' raw bytes  %8.1f MB\n", raw / 1e6);
    std::printf("peak resident size %8.1f MB\n", peak / 1e6);
    std::printf("bound 1.25 x raw + 64 MB = %.1f MB; peak / bound = %.2f\n", bound / 1e6,
                peak / bound);

    const double write = RecoveryWriteBytes(*main, Layers);
    const double writeBound = raw + 64.0 * 1024 * 1024;
    if (write < 0) {
        std::printf("recovery write: the peak cannot be reset here\n");
        return 0;
    }
    std::printf("recovery write, every layer drawn on since the snapshot: %.1f MB over the size "
                "before\n",
                write / 1e6);
    std::printf("bound raw + 64 MB = %.1f MB; peak / bound = %.2f\n", writeBound / 1e6,
                write / writeBound);
    ReportOpenRasterSave("4096 x 4096 x 16, mostly drawn", DenseOpenRasterPicture);
    ReportOpenRasterSave("8192 x 8192 x 16, a 256 x 256 drawing a layer", SparseOpenRasterPicture);
    return 0;
}
