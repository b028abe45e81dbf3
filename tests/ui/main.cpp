// Test entry for the widget tests: one application object for every test, and settings of
// their own.

#include "controls/TApplication.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The editor's settings (the recent files) go to a folder of this run's own, removed at
    // its end, never to the user's.
    const QTemporaryDir settings;
    if (!settings.isValid())
        return 1;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    TApplication app(argc, argv);
    // As the program does, so the dialogs under test speak Korean.
    app.LoadQtTranslation();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
