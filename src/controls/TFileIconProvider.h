#pragma once
// Icons and type names for the file dialogs that never open the file they describe. The
// default lookup reads a file's first bytes to tell its type, and a read of some special
// files never returns: kernel logs in /proc, FIFOs without a writer, devices. Here a file's
// type comes from its name alone, and only regular files get one.

#include <QFileIconProvider>

class TFileIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
