#pragma once
// The user's preferences: one immutable record, stored as one JSON text under
// "app_settings" in box "settings". Every field is read, compared and written
// back without loss, including those nothing acts on yet.
#include "base/logging/logger.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

enum class AppThemeMode { system, light, dark };
enum class BrowserViewMode { list, grid };
enum class DoubleClickAction { open, edit, download };
enum class DateFormatPreference { relative, absolute, iso };
enum class BandwidthLimit { unlimited, kb512, mb1, mb2, mb5, mb10, mb20, custom };

// A stored record that cannot be read: the whole record is discarded.
class SettingsFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct SettingsModel
{
    AppThemeMode themeMode = AppThemeMode::system;
    std::optional<QString> locale; // language code, none = follow the system
    double uiScale = 1.0;
    bool showSidebarLabels = true;
    bool animationsEnabled = true;
    BrowserViewMode browserViewMode = BrowserViewMode::list;
    bool showHiddenFiles = true;
    bool showFileExtensions = true;
    DoubleClickAction doubleClickAction = DoubleClickAction::open;
    DateFormatPreference dateFormat = DateFormatPreference::relative;
    bool confirmDelete = true;
    bool confirmOverwrite = true;
    int maxConcurrentTransfers = 3;
    bool autoRetryFailedTransfers = true;
    int maxRetryAttempts = 3;
    bool preserveTimestamps = true;
    bool resumeInterruptedTransfers = true;
    bool showTransferNotifications = true;
    bool playTransferSounds = true;
    BandwidthLimit bandwidthLimit = BandwidthLimit::unlimited;
    std::optional<int> customBandwidthLimit;
    int connectionTimeout = 30; // seconds, handed to the engine at load
    bool autoReconnect = true;
    int keepAliveInterval = 60;
    QString defaultEditor = QStringLiteral("code");
    bool openInExternalEditor = false;
    std::optional<QString> defaultDownloadPath;
    bool askDownloadLocation = false;
    bool rememberWindowPosition = true;
    bool minimizeToTray = true;
    bool closeToTray = true;
    bool startMinimized = false;
    bool startOnLogin = true;
    bool rememberPasswords = true;
    int clearHistoryAfterDays = 30;
    bool sendAnonymousUsage = true;
    bool debugMode = false;
    QString logLevel = QStringLiteral("INFO");
    bool checkForUpdates = true;
    QString updateChannel = QStringLiteral("stable");
    bool autoSyncOnStartup = true;
    bool autoSyncOnServerChange = true;
    int syncIntervalMinutes = 5;

    bool operator==(const SettingsModel &) const = default;

    // The stored JSON text: all 43 keys in field order, nulls written.
    QByteArray toJson() const;
    // Missing keys and nulls take the defaults; a value of the wrong type or
    // an unknown enumeration text throws SettingsFormatError.
    static SettingsModel fromJson(const QJsonObject &json);
    // Decodes a stored text (must be a JSON object); throws SettingsFormatError.
    static SettingsModel fromJsonText(const QByteArray &text);
};

// The logger's minimum level for a record: debug in debug mode, else by logLevel.
LogLevel logLevelForSettings(const SettingsModel &settings);

QString themeModeName(AppThemeMode mode);
