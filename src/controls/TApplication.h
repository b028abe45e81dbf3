#pragma once
// The application object. An exception that escapes any event handler is shown in a
// message box with its text, and the program keeps running.

#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The message box title: the program file's name, as no title of its own is set.
    static QString Title();
    // Shows text in a modal box with one OK button.
    static void ShowMessage(const QString& text);
};
