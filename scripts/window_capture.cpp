// Writes what the screen shows in a rectangle as a PNG: a window with whatever lies over it
// (an open menu, a dialog).
//
// Usage: window_capture X Y WIDTH HEIGHT out.png (screen coordinates)
// Exits 3, writing nothing, while the rectangle is all one colour: a window mapped but not yet
// painted, which a loaded machine can show for several captures in a row.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

namespace {

bool OneColour(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (row[x] != first)
                return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: window_capture x y width height out.png\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 1;
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    // The root window's pixels: a menu open over the window is part of the picture.
    const QPixmap shot = screen->grabWindow(0, x, y, width, height);
    if (shot.isNull())
        return 1;
    if (OneColour(shot.toImage()))
        return 3;
    return shot.save(QString::fromLocal8Bit(argv[5]), "PNG") ? 0 : 1;
}
