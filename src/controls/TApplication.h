#pragma once
// The application object. An exception that escapes any event handler is shown in a
// message box with its text, and the program keeps running.

#include <QApplication>
#include <QTranslator>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own Korean texts for its dialogs and standard buttons, whatever the system's
    // language: the window speaks Korean, so its dialogs do too. Korean also becomes the
    // default locale, for the dates and sizes the file dialogs show. False when the
    // translation is not installed; the dialogs then keep Qt's English.
    bool LoadQtTranslation();

    // The message box title: the program file's name, as no title of its own is set.
    static QString Title();
    // Shows text in a modal box with one OK button, under the arrow pointer even while a
    // busy cursor is up.
    static void ShowMessage(const QString& text);

private:
    QTranslator FQtTranslator;
};
