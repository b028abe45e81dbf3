#include "controls/UiLanguage.h"

#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace {

// A language named by "ko", "en" or a locale such as "en_GB.UTF-8"; nothing for an empty
// name and for C and POSIX, which name no language.
std::optional<TUiLanguage> Named(const QString& name) {
    const QString language = name.trimmed().section(QLatin1Char('.'), 0, 0).section('@', 0, 0);
    if (language.isEmpty() || language == QLatin1String("C") || language == QLatin1String("POSIX"))
        return std::nullopt;
    return language.startsWith(QLatin1String("ko"), Qt::CaseInsensitive) ? TUiLanguage::Korean
                                                                         : TUiLanguage::English;
}

// Only the two languages the editor has are names an override or the setting may give.
std::optional<TUiLanguage> Code(const QString& code) {
    if (code == QLatin1String("ko"))
        return TUiLanguage::Korean;
    if (code == QLatin1String("en"))
        return TUiLanguage::English;
    return std::nullopt;
}

} // namespace

TLanguageSources SystemLanguageSources(const QString& setting) {
    QString locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty())
            break;
    }
    return {qEnvironmentVariable("TESSARO_LANG"), setting, qEnvironmentVariable("LANGUAGE"),
            locale};
}

TUiLanguage ChooseUiLanguage(const TLanguageSources& sources) {
    for (const QString& code : {sources.Override, sources.Setting})
        if (const std::optional<TUiLanguage> chosen = Code(code))
            return *chosen;
    const std::optional<TUiLanguage> locale = Named(sources.Locale);
    if (!locale)
        return TUiLanguage::Korean;
    for (const QString& entry : sources.LanguageList.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const std::optional<TUiLanguage> listed = Named(entry))
            return *listed;
    return *locale;
}

QString LanguageCode(TUiLanguage language) {
    return language == TUiLanguage::English ? QStringLiteral("en") : QStringLiteral("ko");
}
