#pragma once
// The application object. An exception that escapes any event handler is shown in a
// message box, a line in the window's language saying what it means over its own text
// (ErrorMessage), and the program keeps running.

#include "controls/UiLanguage.h"

#include <QApplication>
#include <QStringList>
#include <QTranslator>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own Korean texts for its dialogs and standard buttons, for a window that speaks
    // Korean, whatever the system's language. Korean also becomes the default locale, for the dates
    // and sizes the file dialogs show. False when the translation is not installed; the dialogs
    // then keep Qt's English.
    bool LoadQtTranslation();
    // The window's texts in language: Korean as they are written, with Qt's Korean
    // (LoadQtTranslation); English from tessaro_en.qm, the first found in folders, with Qt's
    // own English and an English default locale. False when the translation is not found;
    // the window then speaks Korean. It replaces what an earlier call loaded; widgets made
    // before keep their texts.
    bool LoadTranslations(TUiLanguage language, const QStringList& folders);
    // Where an installed editor keeps its translations, and where a build puts them.
    static QStringList TranslationFolders();

    // The message boxes' title, the program's name whatever its file is called.
    static QString Title();
    // Shows text, plain and line by line, in a modal box with one OK button, under the arrow
    // pointer even while a busy cursor is up.
    static void ShowMessage(const QString& text);

private:
    QTranslator FQtTranslator;
    QTranslator FTranslator;
};
