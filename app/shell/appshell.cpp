/*
 * Answers the application root's questions by asking the registry, the host bridge and the
 * localizations each time, keeping no state of its own. Language changes travel from the settings
 * through applyLocale() to AppLocalizations, whose signal the constructor passes on.
 */
#include "appshell.h"

#include "base/utils/byteformat.h"
#include "compositionroot.h"
#include "core/platform/hostbridge.h"
#include "core/settings/settingsnotifier.h"
#include "engine/engineloader.h"
#include "l10n/applocalizations.h"

#include <QJSEngine>
#include <QLocale>

AppShell::AppShell()
{
    connect(&AppLocalizations::instance(), &AppLocalizations::languageChanged, this, &AppShell::languageChanged);
}

bool AppShell::engineAvailable() const { return ServiceRegistry::instance().get(engineAvailableProvider)->available; }

bool AppShell::systemPrefersDark() const { return HostBridge::systemPrefersDark(); }

QString AppShell::language() const { return AppLocalizations::instance().language(); }

QString AppShell::version() const { return QStringLiteral(VARNEX_VERSION); }

// An empty preference becomes nullopt, meaning no explicit choice. The catalogue is set first
// because the two later steps read back the language it settled on, which may differ from the
// preference.
void AppShell::applyLocale(const QString &preference)
{
    AppLocalizations &l10n = AppLocalizations::instance();
    l10n.setPreferredLocale(preference.isEmpty() ? std::nullopt : std::optional<QString>(preference));
    // Dates and numbers follow the language in force.
    QLocale::setDefault(QLocale(l10n.language()));
    ByteFormat::setCurrentLanguage(l10n.language());
}

// Applies the current value at once, since the signal only reports later changes. Call it once:
// each call adds another connection.
void AppShell::followSettings(SettingsNotifier *settings)
{
    applyLocale(settings->localeText());
    connect(settings, &SettingsNotifier::localeChanged, this, [settings] { applyLocale(settings->localeText()); });
}

AppShell *AppShell::instance()
{
    static AppShell *shell = new AppShell();
    return shell;
}

AppShell *AppShell::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership and delete the process-wide instance.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}
