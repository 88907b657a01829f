/*
 * Keeps one process-wide object that turns a locale choice into installed translators. Requests
 * for a language go through canonicalLanguageCode() and a shared cache, so the UI and services
 * asking for the same language get the same catalogue. A UI change passes from
 * setPreferredLocale() through resolveLanguage() to install(), which swaps the translator, updates
 * the registered engines and then emits the signal.
 */
#include "applocalizations.h"

#include "localeresolution.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QTranslator>
#include <map>

namespace {

const QString kEnglish = QStringLiteral("en");

// Loaded catalogues by language code; a catalogue is never loaded twice.
std::map<QString, std::shared_ptr<const LanguageCatalogue>> &loadedCatalogues()
{
    static std::map<QString, std::shared_ptr<const LanguageCatalogue>> catalogues;
    return catalogues;
}

std::shared_ptr<const LanguageCatalogue> catalogueOf(const QString &code)
{
    auto &loaded = loadedCatalogues();
    const auto it = loaded.find(code);
    if (it != loaded.end()) return it->second;
    // English is loaded first for any other language, because its catalogue is passed in as the
    // fallback. Asking for "fr" on an empty cache therefore adds "en" and then "fr"; the recursion
    // ends at "en", which has no fallback.
    auto fallback = code == kEnglish ? nullptr : catalogueOf(kEnglish);
    auto catalogue = std::make_shared<const LanguageCatalogue>(code, std::move(fallback));
    loaded.emplace(code, catalogue);
    return catalogue;
}

} // namespace

AppLocalizations &AppLocalizations::instance()
{
    // Created on first use and never deleted, so no destructor runs at exit.
    static AppLocalizations *self = new AppLocalizations;
    return *self;
}

AppLocalizations::AppLocalizations() : m_systemLanguages([] { return QLocale::system().uiLanguages(); })
{
    // Follow the system until the root hands over the settings' choice, so no
    // screen ever shows bare message keys.
    install(localeresolution::resolveLanguage(std::nullopt, m_systemLanguages()));
}

const QStringList &AppLocalizations::supportedLanguages() { return localeresolution::supportedLanguages(); }

bool AppLocalizations::isSupportedLocale(const QString &locale) { return localeresolution::isSupportedLocale(locale); }

std::shared_ptr<const LanguageCatalogue> AppLocalizations::forLanguage(const QString &locale)
{
    const QString code = localeresolution::canonicalLanguageCode(locale);
    // Checked before catalogueOf(), which would build and cache an entry for whatever code it is
    // given.
    if (!supportedLanguages().contains(code)) throw UnsupportedLocaleError(locale);
    return catalogueOf(code);
}

std::shared_ptr<const LanguageCatalogue> AppLocalizations::forLanguageOrEnglish(const QString &locale)
{
    const QString code = localeresolution::canonicalLanguageCode(locale);
    return catalogueOf(supportedLanguages().contains(code) ? code : kEnglish);
}

void AppLocalizations::setPreferredLocale(std::optional<QString> locale)
{
    m_preferred = std::move(locale);
    const QString language = localeresolution::resolveLanguage(m_preferred, m_systemLanguages());
    // The preference is stored even when the language stays the same: going from none to "fr" on a
    // French system changes preferredLocale() but reinstalls nothing and emits nothing.
    if (language == m_language) return;
    install(language);
}

void AppLocalizations::install(const QString &language)
{
    const auto english = catalogueOf(kEnglish);
    // English goes in once, on the first call, and stays installed. Switching "fr" to "es" removes
    // only "fr"; switching to "en" removes it and adds nothing.
    if (!m_current) QCoreApplication::installTranslator(english->translator());
    if (m_current && m_current != english) QCoreApplication::removeTranslator(m_current->translator());
    m_current = catalogueOf(language);
    // Installed last, so it is asked first; English answers what it lacks.
    if (m_current != english) QCoreApplication::installTranslator(m_current->translator());
    m_language = language;

    // Engines destroyed since the last change have left null pointers, which must go before the
    // loop dereferences them. m_language is already set here, so bindings re-evaluated by
    // retranslate() read the new code.
    m_engines.removeAll(nullptr);
    for (const auto &engine : std::as_const(m_engines)) {
        engine->setUiLanguage(language);
        engine->retranslate();
    }
    Q_EMIT languageChanged(language);
}

void AppLocalizations::addEngine(QQmlEngine *engine)
{
    if (!engine || m_engines.contains(engine)) return;
    m_engines.append(engine);
    // install() reaches only engines already in the list, so a late one is given the current
    // language here.
    engine->setUiLanguage(m_language);
}

void AppLocalizations::setSystemLanguagesSource(SystemLanguagesSource source)
{
    // An empty source restores the system's list, since calling an empty function would throw. The
    // new source is first read at the next setPreferredLocale().
    m_systemLanguages =
        source ? std::move(source) : SystemLanguagesSource([] { return QLocale::system().uiLanguages(); });
}
