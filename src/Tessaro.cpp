// The program's main block: the application object, the one window, the message loop.

#include "Tessaro_Main.h"
#include "controls/TApplication.h"

int main(int argc, char* argv[]) {
    TApplication app(argc, argv);
    TMain Main;
    Main.show();
    return app.exec();
}
