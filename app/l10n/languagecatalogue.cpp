/*
 * Holds one language's translator and answers lookups from it directly, without installing it in
 * the application. text() and plural() share lookup(), which walks to the fallback catalogue and
 * finally to the key, and then fill in the arguments.
 */
#include "languagecatalogue.h"

#include "base/logging/debugline.h"

#include <QTranslator>

LanguageCatalogue::LanguageCatalogue(const QString &code, std::shared_ptr<const LanguageCatalogue> fallback)
    : m_code(code), m_translator(std::make_unique<QTranslator>()), m_fallback(std::move(fallback))
{
    // A failed load is only logged; the object stays usable and its lookups go on to the fallback.
    if (!m_translator->load(QStringLiteral(":/i18n/varnex_%1.qm").arg(code)))
        debugLine(QStringLiteral("[L10n] Message catalogue \"%1\" is missing from the resources").arg(code));
}

LanguageCatalogue::~LanguageCatalogue() = default;

QString LanguageCatalogue::text(const char *key, const l10n::Args &args) const
{
    return l10n::fill(lookup(key, -1), args);
}

QString LanguageCatalogue::plural(const char *key, int count, const l10n::Args &args) const
{
    QString message = lookup(key, count);
    // As QCoreApplication::translate does for the UI language.
    message.replace(QLatin1String("%n"), QString::number(count));
    return l10n::fill(message, args);
}

QString LanguageCatalogue::lookup(const char *key, int count) const
{
    // A count of -1 means no plural form is wanted.
    const QString message = m_translator->translate(nullptr, key, nullptr, count);
    if (!message.isEmpty()) return message;
    if (m_fallback) return m_fallback->lookup(key, count);
    return QString::fromUtf8(key);
}
