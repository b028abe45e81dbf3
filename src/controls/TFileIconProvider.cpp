#include "controls/TFileIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// The type a regular file's name suggests; the file itself is not touched.
QMimeType TypeByName(const QFileInfo& info) {
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

QIcon TFileIconProvider::icon(IconType type) const {
    return QFileIconProvider::icon(type);
}

// Folders get the plain folder icon: a custom one would be read from inside the folder.
QIcon TFileIconProvider::icon(const QFileInfo& info) const {
    if (info.isDir())
        return icon(Folder);
    if (info.isFile()) {
        const QMimeType mime = TypeByName(info);
        const QIcon themed =
            QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        if (!themed.isNull())
            return themed;
    }
    return icon(File);
}

// Only a regular file's type is looked up by content in the base class, so everything else
// keeps the base class's name for it.
QString TFileIconProvider::type(const QFileInfo& info) const {
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType mime = TypeByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
