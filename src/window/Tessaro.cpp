// The program's main block: the application object in the language chosen, the one window,
// the file the command line names, the message loop.

#include "controls/TApplication.h"
#include "controls/UiLanguage.h"
#include "window/EditorSettings.h"
#include "window/Tessaro_Main.h"

int main(int argc, char* argv[]) {
    TApplication app(argc, argv);
    app.LoadTranslations(ChooseUiLanguage(SystemLanguageSources(LanguageSetting())),
                         TApplication::TranslationFolders());
    TMain Main;
    Main.show();
    Main.StartRecovery();
    Main.OpenCommandLine(QCoreApplication::arguments());
    return app.exec();
}
