#pragma once
// The language the window speaks. Korean is the window's own: its texts are the source
// texts, so Korean needs no translation. English is chosen when the system names a language
// that is not Korean; a C or POSIX locale, or none, keeps Korean.

#include <QString>

enum class TUiLanguage { Korean, English };

// Where the choice comes from, strongest first: TESSARO_LANG, the editor's "언어" setting,
// then the system: GNU's LANGUAGE list (read only under a locale that is not C) and the
// locale, the first set of LC_ALL, LC_MESSAGES and LANG.
struct TLanguageSources {
    QString Override;
    QString Setting;
    QString LanguageList;
    QString Locale;
};

// The sources as this process sees them, with setting from the editor's settings.
TLanguageSources SystemLanguageSources(const QString& setting);
TUiLanguage ChooseUiLanguage(const TLanguageSources& sources);
// "ko" or "en": the suffix of the translation's file and the setting's value.
QString LanguageCode(TUiLanguage language);
