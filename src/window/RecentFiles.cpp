// The File menu's "최근 파일": the last eight files opened or saved, newest first, kept in the
// user's settings so that the next start lists them too.

#include "window/Tessaro_Main.h"

#include "controls/TApplication.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

constexpr int MaxRecentFiles = 8;
const QString RecentFilesKey = QStringLiteral("RecentFiles");

// The editor's settings: $XDG_CONFIG_HOME/Tessaro/Tessaro.conf (~/.config unless set).
QSettings Settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                     QStringLiteral("Tessaro"));
}

void StoreRecentFiles(const QStringList& files) {
    QSettings settings = Settings();
    settings.setValue(RecentFilesKey, files);
}

} // namespace

QStringList TMain::RecentFiles() const {
    QStringList files = Settings().value(RecentFilesKey).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, MaxRecentFiles);
}

void TMain::AddRecentFile(const QString& fileName) {
    QStringList files = RecentFiles();
    files.removeAll(fileName);
    files.prepend(fileName);
    StoreRecentFiles(files.mid(0, MaxRecentFiles));
    UpdateRecentMenu();
}

// One item a file, "&1 name" up to "&8 name", the full path as its tip; without files the
// submenu is disabled.
void TMain::UpdateRecentMenu() {
    M_Recent->clear();
    const QStringList files = RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        QString name = QFileInfo(file).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = M_Recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        item->setToolTip(file);
        item->setStatusTip(file);
        item->setData(file);
        // Once the menu has closed: opening the file rebuilds the menu, item and all.
        connect(
            item, &QAction::triggered, this, [this, file] { OpenRecentFile(file); },
            Qt::QueuedConnection);
    }
    M_Recent->setToolTipsVisible(true);
    M_Recent->setEnabled(!files.isEmpty());
}

void TMain::OpenRecentFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) {
        QStringList files = RecentFiles();
        files.removeAll(fileName);
        StoreRecentFiles(files);
        UpdateRecentMenu();
        TApplication::ShowMessage(fileName + QStringLiteral(" 파일을 불러올 수 없습니다."));
        return;
    }
    OpenFile(fileName);
}
