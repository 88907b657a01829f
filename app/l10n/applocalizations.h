#pragma once
// The message catalogue of the application: which language the UI shows, and
// the catalogue of any supported language for services that speak another one.
//
// The application root calls setPreferredLocale() with the settings' `locale`
// (none or "" = follow the system) at start and whenever that setting or the
// system language changes. It resolves the language, installs its translator
// (over the English one, which supplies any message a language lacks),
// retranslates every registered QML engine and emits languageChanged().
#include "languagecatalogue.h"
#include "unsupportedlocaleerror.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;

class AppLocalizations : public QObject
{
    Q_OBJECT

public:
    static AppLocalizations &instance();

    // "en", "es", "fr", "it", "ja", "nl", "pt", "zh".
    static const QStringList &supportedLanguages();
    // True when the language code of `locale` (canonicalised) has a catalogue.
    static bool isSupportedLocale(const QString &locale);
    // The catalogue of the language of `locale` ("fr", "pt_BR", "zh-Hant-TW").
    // Each language is loaded once and kept for the run. Throws
    // UnsupportedLocaleError naming `locale` when there is no catalogue for it.
    static std::shared_ptr<const LanguageCatalogue> forLanguage(const QString &locale);
    // As forLanguage(), but English for a language without a catalogue.
    static std::shared_ptr<const LanguageCatalogue> forLanguageOrEnglish(const QString &locale);

    // Chooses the UI language: `locale` when set and not empty (a language without
    // a catalogue gives English), otherwise the first of the system's preferred
    // languages that has one, otherwise English. Does nothing more when the
    // language stays the same.
    void setPreferredLocale(std::optional<QString> locale);
    std::optional<QString> preferredLocale() const { return m_preferred; }

    // The UI language code ("fr").
    const QString &language() const { return m_language; }
    // The catalogue of the UI language.
    std::shared_ptr<const LanguageCatalogue> current() const { return m_current; }

    // Engines whose bindings follow language changes; the L10n QML singleton
    // registers its engine itself.
    void addEngine(QQmlEngine *engine);

    // The system's preferred languages, best first; QLocale::system().uiLanguages()
    // unless replaced (tests).
    using SystemLanguagesSource = std::function<QStringList()>;
    void setSystemLanguagesSource(SystemLanguagesSource source);

Q_SIGNALS:
    // The UI language changed to `language`.
    void languageChanged(const QString &language);

private:
    AppLocalizations();
    void install(const QString &language);

    std::optional<QString> m_preferred;
    QString m_language;
    std::shared_ptr<const LanguageCatalogue> m_current;
    QList<QPointer<QQmlEngine>> m_engines;
    SystemLanguagesSource m_systemLanguages;
};
