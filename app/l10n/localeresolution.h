#pragma once
// Which catalogue language a locale selects. Only the language code counts:
// country, script and encoding parts of a locale name are ignored.
#include <QString>
#include <QStringList>
#include <optional>

namespace localeresolution {

// The catalogue languages, in order of preference when matching.
const QStringList &supportedLanguages();

// The language code of a locale name or tag ("pt_BR", "zh-Hant-TW",
// "de_DE.UTF-8"), lower-cased, with a deprecated ISO 639 code replaced by its
// current one ("iw" -> "he", "in" -> "id", "mo" -> "ro", ...). "" for "".
QString canonicalLanguageCode(const QString &locale);

// True when the canonical language code of `locale` has a catalogue.
bool isSupportedLocale(const QString &locale);

// The catalogue language for the user's choice: the preferred locale when one
// is set and not empty (a language without a catalogue gives English), otherwise the first of
// the system's preferred languages that has a catalogue, otherwise English.
QString resolveLanguage(const std::optional<QString> &preferred, const QStringList &systemLanguages);

} // namespace localeresolution
