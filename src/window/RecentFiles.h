#pragma once
// TRecentFiles: the File menu's "최근 파일", the last eight files opened or saved, newest
// first, kept in the user's settings so that the next start lists them too.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

class TRecentFiles : public QObject {
public:
    // menu is the submenu the files are listed in; open is called with a file chosen there
    // that still exists.
    TRecentFiles(QMenu* menu, std::function<void(const QString&)> open, QObject* parent);

    // Newest first, at most eight.
    QStringList Files() const;
    // Puts fileName first and rebuilds the submenu.
    void Add(const QString& fileName);
    // Rebuilds the submenu from the settings.
    void Update();

private:
    // A chosen file that is gone is reported and leaves the list.
    void Open(const QString& fileName);

    QMenu* FMenu;
    std::function<void(const QString&)> FOpen;
};
