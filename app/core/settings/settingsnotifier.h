#pragma once
// Holds the settings record of the run (never absent: the defaults until a
// stored record loads), publishes every change and writes it back.
#include "base/lifetimes/lazy.h"
#include "settingsmodel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class Box;
class Logger;
class TransferEngine;
class QQmlEngine;
class QJSEngine;

class SettingsNotifier : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppSettings)
    QML_SINGLETON
    // "system", "light" or "dark".
    Q_PROPERTY(QString themeMode READ themeModeText NOTIFY themeModeChanged)
    // The chosen language code, "" to follow the system.
    Q_PROPERTY(QString locale READ localeText NOTIFY localeChanged)

public:
    static inline const QString boxName = QStringLiteral("settings");

    // openBox: box "settings"; read at once when start-up has already opened
    // it (boxOpen), else on the next turn of the event loop.
    SettingsNotifier(Lazy<Box> openBox, bool boxOpen, std::shared_ptr<Logger> logger, Lazy<TransferEngine> engine);

    const SettingsModel &state() const { return m_state; }

    // Replaces the record with transform(current record), then writes it.
    void update(const std::function<SettingsModel(SettingsModel)> &transform);

    void setThemeMode(AppThemeMode value);
    void setShowHiddenFiles(bool value);
    void setConfirmDelete(bool value);
    void setConfirmOverwrite(bool value);
    void setMaxConcurrentTransfers(int value);
    void setAutoRetryFailedTransfers(bool value);
    void setAskDownloadLocation(bool value);
    void setShowTransferNotifications(bool value);
    void setRememberWindowPosition(bool value);
    void setClearHistoryAfterDays(int value);
    void setCheckForUpdates(bool value);
    void setUpdateChannel(const QString &value);
    void setDebugMode(bool value);
    void setLogLevel(const QString &value);
    void setDefaultDownloadPath(const QString &value);

    void resetToDefaults();

    QString themeModeText() const { return themeModeName(m_state.themeMode); }
    QString localeText() const { return m_state.locale.value_or(QString()); }

    static SettingsNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    // A new record was published.
    void changed();
    void themeModeChanged();
    void localeChanged();

private:
    void publish(SettingsModel next);
    bool loadFrom(const std::shared_ptr<Box> &box);
    void applyLoggerLevel();
    void applyConnectionTimeout();
    void write();

    Lazy<Box> m_openBox;
    std::shared_ptr<Logger> m_logger;
    Lazy<TransferEngine> m_engine;
    SettingsModel m_state;
    std::shared_ptr<Box> m_box;
};
