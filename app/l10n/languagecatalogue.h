#pragma once
// The messages of one language, independent of the language the UI shows.
// Messages a language lacks come from English; a key English lacks too comes
// back as the key itself, so a missing text is visible rather than blank.
#include "l10n.h"

#include <QString>
#include <memory>

class QTranslator;

class LanguageCatalogue
{
public:
    // Loads qrc:/i18n/varnex_<code>.qm; `code` is a supported language code.
    // `fallback` is the English catalogue (none for English itself).
    LanguageCatalogue(const QString &code, std::shared_ptr<const LanguageCatalogue> fallback);
    ~LanguageCatalogue();
    LanguageCatalogue(const LanguageCatalogue &) = delete;
    LanguageCatalogue &operator=(const LanguageCatalogue &) = delete;

    // The canonical locale name: the language code ("fr").
    const QString &localeName() const { return m_code; }

    // The message `key` filled with `args`.
    QString text(const char *key, const l10n::Args &args = {}) const;
    // The plural message `key` for `count` (its form by this language's rules,
    // %n replaced by the count) filled with `args`.
    QString plural(const char *key, int count, const l10n::Args &args = {}) const;

    // The translator behind it, for installing it into the application.
    QTranslator *translator() const { return m_translator.get(); }

private:
    QString lookup(const char *key, int count) const;

    QString m_code;
    std::unique_ptr<QTranslator> m_translator;
    std::shared_ptr<const LanguageCatalogue> m_fallback;
};
