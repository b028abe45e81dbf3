// The program's main block: the application object, the one window, the file the command
// line names, the message loop.

#include "controls/TApplication.h"
#include "window/Tessaro_Main.h"

int main(int argc, char* argv[]) {
    TApplication app(argc, argv);
    app.LoadQtTranslation();
    TMain Main;
    Main.show();
    Main.OpenCommandLine(QCoreApplication::arguments());
    return app.exec();
}
