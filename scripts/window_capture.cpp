// Writes what the screen shows in a rectangle as a PNG: a window with whatever lies over it
// (an open menu, a dialog).
//
// Usage: window_capture X Y WIDTH HEIGHT out.png (screen coordinates)

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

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
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[5]), "PNG"))
        return 1;
    return 0;
}
