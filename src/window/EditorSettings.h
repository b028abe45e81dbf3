#pragma once
// The editor's settings file, $XDG_CONFIG_HOME/Tessaro/Tessaro.conf (~/.config unless set),
// and what the window keeps there besides the recent files: its size, position and maximised
// state, the folder each file dialog was last confirmed in, and the language chosen in "언어".

#include <QSettings>
#include <QString>

class QFileDialog;
class QWidget;

QSettings EditorSettings();

// Gives window the size, position and maximised state kept at its last close; a window
// never kept, or kept where no screen shows it now, stays as it is.
void RestoreWindowPlacement(QWidget& window);
// Keeps window's size, position and maximised state for the next start.
void StoreWindowPlacement(const QWidget& window);

// Starts dialog in the folder kept under name when that is still a folder, and keeps the
// folder of every file confirmed in it from now on.
void RememberDialogFolder(QFileDialog& dialog, const QString& name);

// "ko" or "en" as chosen in "언어", empty to follow the system.
QString LanguageSetting();
void StoreLanguageSetting(const QString& code);
