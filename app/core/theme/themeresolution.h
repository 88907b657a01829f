#pragma once
// Which palette is in force: the settings' theme mode, with "system"
// following the desktop's preference. The root binds VXTheme.isDarkMode to
// ThemeResolution.dark.
#include "core/settings/settingsmodel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class SettingsNotifier;

class ThemeResolution : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The dark palette is in force.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    // `desktopPrefersDark`: the desktop's preference, read once at start.
    explicit ThemeResolution(bool desktopPrefersDark, QObject *parent = nullptr);

    static bool resolve(AppThemeMode mode, bool desktopPrefersDark);

    bool dark() const { return resolve(m_mode, m_desktopPrefersDark); }
    AppThemeMode themeMode() const { return m_mode; }
    void setThemeMode(AppThemeMode mode);

    // Takes the theme mode from `settings`, now and after each change.
    void follow(SettingsNotifier *settings);

    // The QML singleton follows the engine's AppSettings and the host's preference.
    static ThemeResolution *create(QQmlEngine *engine, QJSEngine *);

Q_SIGNALS:
    void darkChanged();

private:
    const bool m_desktopPrefersDark;
    AppThemeMode m_mode = AppThemeMode::system;
    QPointer<SettingsNotifier> m_settings;
};
