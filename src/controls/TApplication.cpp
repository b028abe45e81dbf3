#include "controls/TApplication.h"

#include "controls/ErrorMessage.h"
#include "controls/TBusyCursor.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <exception>
#include <optional>

// The desktop entry names the window's program for the desktop; the icon comes from the
// theme, where an installed editor put it.
TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setDesktopFileName(QStringLiteral("org.tessaro.Tessaro"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tessaro.Tessaro")));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowMessage(ErrorMessage(error));
    } catch (...) {
        ShowMessage(UnknownErrorMessage());
    }
    return true;
}

bool TApplication::LoadQtTranslation() {
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
    // Debian's qt6-translations-l10n puts qtbase_ko.qm among Qt's own translations.
    if (!FQtTranslator.load(korean, QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return installTranslator(&FQtTranslator);
}

bool TApplication::LoadTranslations(TUiLanguage language, const QStringList& folders) {
    // The translations loaded before go first, so a second call switches the language.
    removeTranslator(&FTranslator);
    removeTranslator(&FQtTranslator);
    if (language == TUiLanguage::Korean)
        return LoadQtTranslation();
    const QLocale system = QLocale::system();
    QLocale::setDefault(system.language() == QLocale::English
                            ? system
                            : QLocale(QLocale::English, QLocale::UnitedStates));
    const QString name = QStringLiteral("tessaro_") + LanguageCode(language);
    for (const QString& folder : folders)
        if (FTranslator.load(name, folder))
            return installTranslator(&FTranslator);
    LoadQtTranslation();
    return false;
}

QStringList TApplication::TranslationFolders() {
    const QString program = applicationDirPath();
    return {program + QStringLiteral("/../share/tessaro/translations"),
            program + QStringLiteral("/translations")};
}

QString TApplication::Title() {
    return QStringLiteral("Tessaro");
}

void TApplication::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // A file name is shown as it is spelt, even one that looks like markup.
    box.setTextFormat(Qt::PlainText);
    std::optional<TOverrideCursor> arrow;
    if (QApplication::overrideCursor() != nullptr)
        arrow.emplace(Qt::ArrowCursor);
    box.exec();
}
