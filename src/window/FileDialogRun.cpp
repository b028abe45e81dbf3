#include "window/FileDialogRun.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QScopeGuard>

QString FilterSuffix(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QString pattern =
        filter.mid(open + 1).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(')'));
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern.indexOf(QLatin1Char('*'), 1) >= 0)
        return {};
    return pattern.mid(2);
}

std::optional<QString> RunFileDialog(QFileDialog* dialog) {
    const QMetaObject::Connection follow = QObject::connect(
        dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
            if (const QString suffix = FilterSuffix(filter); !suffix.isEmpty())
                dialog->setDefaultSuffix(suffix);
        });
    const auto unfollow = qScopeGuard([&follow] { QObject::disconnect(follow); });
    const int result = dialog->exec();
    // The completion list is a popup of its own that can outlive the dialog; left open over
    // the canvas it would swallow the next click. The folder's names keep arriving from the
    // file lister after the dialog closed (the file the command writes among them), and the
    // completer shows the list again for a typed name they match; without a name there is
    // nothing to complete.
    for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
        completer->setCompletionPrefix(QString());
        if (QWidget* popup = completer->popup(); popup && popup->isVisible())
            popup->hide();
    }
    if (result != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}
