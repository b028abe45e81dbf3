#include "window/EditorSettings.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace {

const QString WindowKey = QStringLiteral("Window/Geometry");
const QString FolderGroup = QStringLiteral("DialogFolders/");
const QString LanguageKey = QStringLiteral("Language");

} // namespace

QSettings EditorSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                     QStringLiteral("Tessaro"));
}

// Qt's geometry record holds the normal size and place, the maximised state and the screen
// they were on; restoring it moves a window whose screen is gone onto one there is.
void RestoreWindowPlacement(QWidget& window) {
    const QByteArray kept = EditorSettings().value(WindowKey).toByteArray();
    if (!kept.isEmpty())
        window.restoreGeometry(kept);
}

void StoreWindowPlacement(const QWidget& window) {
    EditorSettings().setValue(WindowKey, window.saveGeometry());
}

void RememberDialogFolder(QFileDialog& dialog, const QString& name) {
    const QString key = FolderGroup + name;
    const QString folder = EditorSettings().value(key).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.setDirectory(folder);
    QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog, [key](const QString& file) {
        EditorSettings().setValue(key, QFileInfo(file).absolutePath());
    });
}

QString LanguageSetting() {
    return EditorSettings().value(LanguageKey).toString();
}

void StoreLanguageSetting(const QString& code) {
    if (code.isEmpty())
        EditorSettings().remove(LanguageKey);
    else
        EditorSettings().setValue(LanguageKey, code);
}
