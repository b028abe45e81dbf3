// Another program on the editor's X display, for the end-to-end clipboard test.
//
//   clipboard_peer put PICTURE     puts PICTURE on the clipboard, prints "ready" once it owns
//                                  the clipboard, and serves it until another program takes
//                                  the clipboard over (or ten minutes have passed)
//   clipboard_peer expect PICTURE  exits 0 when the clipboard holds a picture with exactly
//                                  PICTURE's pixels, a pixel whose alpha is below 128 counted
//                                  as the key colour (1, 0, 0); otherwise says where they
//                                  differ and exits 1

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <cstdio>

namespace {

int Put(QGuiApplication& app, const QString& file) {
    const QImage picture(file);
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return 2;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(picture);
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard, &app] {
        if (!clipboard->ownsClipboard())
            app.quit();
    });
    QTimer::singleShot(600000, &app, &QCoreApplication::quit);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

QRgb AsImported(QRgb pixel) {
    return qAlpha(pixel) < 128 ? qRgb(1, 0, 0) : qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

int Expect(const QString& file) {
    const QImage expected = QImage(file).convertToFormat(QImage::Format_ARGB32);
    const QImage actual =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    if (actual.isNull()) {
        std::fprintf(stderr, "the clipboard holds no picture\n");
        return 1;
    }
    if (actual.size() != expected.size()) {
        std::fprintf(stderr, "the clipboard's picture is %d x %d instead of %d x %d\n",
                     actual.width(), actual.height(), expected.width(), expected.height());
        return 1;
    }
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (AsImported(actual.pixel(x, y)) != AsImported(expected.pixel(x, y))) {
                std::fprintf(stderr, "colour difference at %d, %d: %08x instead of %08x\n", x, y,
                             actual.pixel(x, y), expected.pixel(x, y));
                return 1;
            }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("put"))
        return Put(app, arguments[2]);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("expect"))
        return Expect(arguments[2]);
    std::fprintf(stderr, "usage: clipboard_peer put|expect PICTURE\n");
    return 2;
}
