/*
 * Turns a theme mode and the desktop's preference into one dark-or-light answer and signals only
 * when that answer flips. create() builds the QML singleton and hands it the settings object;
 * follow() copies the mode at once and again after each themeModeChanged.
 */
#include "themeresolution.h"

#include "core/platform/hostbridge.h"
#include "core/settings/settingsnotifier.h"

#include <QLoggingCategory>
#include <QQmlEngine>

namespace {
Q_LOGGING_CATEGORY(lcTheme, "varnex.theme")
}

ThemeResolution::ThemeResolution(bool desktopPrefersDark, QObject *parent)
    : QObject(parent), m_desktopPrefersDark(desktopPrefersDark)
{}

bool ThemeResolution::resolve(AppThemeMode mode, bool desktopPrefersDark)
{
    switch (mode) {
    case AppThemeMode::dark: return true;
    case AppThemeMode::light: return false;
    case AppThemeMode::system: return desktopPrefersDark;
    }
    // Reached only by a value outside the enum, which counts as light.
    return false;
}

void ThemeResolution::setThemeMode(AppThemeMode mode)
{
    if (mode == m_mode) return;
    // Taken before the mode changes: going from system to dark on a dark desktop alters the mode
    // but not the palette, so nothing is emitted.
    const bool wasDark = dark();
    m_mode = mode;
    if (dark() != wasDark) Q_EMIT darkChanged();
}

void ThemeResolution::follow(SettingsNotifier *settings)
{
    // Without this, a settings object followed earlier would go on changing the mode.
    if (m_settings) disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (!settings) return;
    setThemeMode(settings->state().themeMode);
    connect(settings, &SettingsNotifier::themeModeChanged, this,
            [this, settings] { setThemeMode(settings->state().themeMode); });
}

ThemeResolution *ThemeResolution::create(QQmlEngine *engine, QJSEngine *)
{
    auto *resolution = new ThemeResolution(HostBridge::systemPrefersDark());
    // The settings QML sees: the same object AppSettings gives its bindings.
    const int settingsType = qmlTypeId("Varnex.Core", 1, 0, "AppSettings");
    // qmlTypeId() gives a negative number for an unregistered type; follow() then gets null and
    // the mode stays system.
    auto *settings = settingsType >= 0 ? engine->singletonInstance<SettingsNotifier *>(settingsType) : nullptr;
    if (!settings) qCWarning(lcTheme) << "no AppSettings: the theme follows the desktop";
    resolution->follow(settings);
    return resolution;
}
