#pragma once
// The application object. An exception that escapes any event handler is shown in a
// message box, a Korean line saying what it means over its own text (ErrorMessage), and
// the program keeps running.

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

    // The message boxes' title, the program's name whatever its file is called.
    static QString Title();
    // Shows text, plain and line by line, in a modal box with one OK button, under the arrow
    // pointer even while a busy cursor is up.
    static void ShowMessage(const QString& text);

private:
    QTranslator FQtTranslator;
};
