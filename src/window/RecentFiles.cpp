/*
 * Keeps a list of file names in the editor's settings and mirrors it in a submenu. The settings
 * hold the only copy: each reader goes through Files, and a change is stored first and then shown
 * by Update. A chosen item leads to Open, which either passes the name to the callback or drops it
 * from the list.
 */
#include "window/RecentFiles.h"

#include "controls/TApplication.h"
#include "window/EditorSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <utility>

namespace {

constexpr int MaxRecentFiles = 8;
const QString RecentFilesKey = QStringLiteral("RecentFiles");

void StoreRecentFiles(const QStringList& files) {
    QSettings settings = EditorSettings();
    settings.setValue(RecentFilesKey, files);
}

} // namespace

TRecentFiles::TRecentFiles(QMenu* menu, std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), FMenu(menu), FOpen(std::move(open)) {}

// Cleans the stored list before cutting it, so that empty or repeated entries do not use up any of
// the eight places.
QStringList TRecentFiles::Files() const {
    QStringList files = EditorSettings().value(RecentFilesKey).toStringList();
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, MaxRecentFiles);
}

void TRecentFiles::Add(const QString& fileName) {
    QStringList files = Files();
    // Taking the name out first moves a listed file instead of repeating it: A, B, C with C added
    // becomes C, A, B.
    files.removeAll(fileName);
    files.prepend(fileName);
    StoreRecentFiles(files.mid(0, MaxRecentFiles));
    Update();
}

// One item a file, "&1 name" up to "&8 name", the full path as its tip; without files the
// submenu is disabled.
void TRecentFiles::Update() {
    FMenu->clear();
    const QStringList files = Files();
    for (int i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        QString name = QFileInfo(file).fileName();
        // A single & would mark a shortcut key, so "R&D.png" in first place becomes "&1 R&&D.png".
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The name is filled in last, so a "%1" within it stays as it is.
        QAction* item = FMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        item->setToolTip(file);
        item->setStatusTip(file);
        item->setData(file);
        // Once the menu has closed: opening the file rebuilds the menu, item and all.
        connect(
            item, &QAction::triggered, this, [this, file] { Open(file); }, Qt::QueuedConnection);
    }
    FMenu->setToolTipsVisible(true);
    FMenu->setEnabled(!files.isEmpty());
}

void TRecentFiles::Open(const QString& fileName) {
    // Also false for a folder of that name.
    if (!QFileInfo(fileName).isFile()) {
        QStringList files = Files();
        files.removeAll(fileName);
        StoreRecentFiles(files);
        Update();
        TApplication::ShowMessage(
            QCoreApplication::translate("TMain", "%1 파일을 불러올 수 없습니다.").arg(fileName));
        return;
    }
    FOpen(fileName);
}
