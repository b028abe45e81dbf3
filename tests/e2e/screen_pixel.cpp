// The colour the X server shows at one point of the screen, for the end-to-end tests.
//
//   screen_pixel X Y   prints the colour at (X, Y) of the screen as #rrggbb; exits 1 when
//                      the screen cannot be read

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool xOk = false;
    bool yOk = false;
    const int x = arguments.value(1).toInt(&xOk);
    const int y = arguments.value(2).toInt(&yOk);
    if (arguments.size() != 3 || !xOk || !yOk) {
        std::fprintf(stderr, "usage: screen_pixel X Y\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shot = screen ? screen->grabWindow(0, x, y, 1, 1).toImage() : QImage();
    if (shot.isNull()) {
        std::fprintf(stderr, "the screen cannot be read\n");
        return 1;
    }
    std::printf("%s\n", qPrintable(shot.pixelColor(0, 0).name()));
    return 0;
}
