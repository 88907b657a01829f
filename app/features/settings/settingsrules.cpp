/*
 * Supplies the option lists, number steps and message texts behind the settings rows. The
 * functions keep no state: each works from its arguments and looks translated texts up when
 * called, so a caller that asks again after a language change gets the new wording. Selector rows
 * work by position, so each list of values must stay in step with its labels.
 */
#include "settingsrules.h"

#include "l10n/l10n.h"

#include <algorithm>

namespace settingsrules {

int NumberBounds::stepped(int value, int direction) const
{
    // Clamping makes the last step shorter: with bounds 0 to 365 and step 7, 364 goes up to 365,
    // and from there down to 358.
    const int next = value + (direction < 0 ? -step : step);
    return std::clamp(next, minimum, maximum);
}

QList<LanguageOption> languageOptions()
{
    // Language names are written in their own language, so they are not catalogue texts.
    return {
        {qtTrId("settings_theme_system"), std::nullopt},
        {QStringLiteral("English"), QStringLiteral("en")},
        {QStringLiteral("Fran\u00e7ais"), QStringLiteral("fr")},
        {QStringLiteral("Deutsch"), QStringLiteral("de")},
        {QStringLiteral("Espa\u00f1ol"), QStringLiteral("es")},
        {QStringLiteral("Italiano"), QStringLiteral("it")},
        {QStringLiteral("Portugu\u00eas"), QStringLiteral("pt")},
        {QStringLiteral("Nederlands"), QStringLiteral("nl")},
        {QStringLiteral("\u65e5\u672c\u8a9e"), QStringLiteral("ja")},
        {QStringLiteral("\u4e2d\u6587"), QStringLiteral("zh")},
    };
}

int languageIndex(const std::optional<QString> &locale)
{
    const QList<LanguageOption> options = languageOptions();
    // An unset locale equals the first entry's empty code, so "follow the system" gives 0. Only an
    // exact code matches: "pt_BR" gives -1, and languageLabel() then shows that code.
    for (int i = 0; i < options.size(); ++i)
        if (options[i].code == locale) return i;
    return -1;
}

QString languageLabel(const std::optional<QString> &locale)
{
    const int index = languageIndex(locale);
    if (index >= 0) return languageOptions().at(index).label;
    return locale.value_or(QString());
}

// The order is shared with updateChannelLabels(); an index chosen from the labels is looked up
// here.
QStringList updateChannels() { return {QStringLiteral("stable"), QStringLiteral("beta"), QStringLiteral("dev")}; }

QStringList updateChannelLabels()
{
    return {qtTrId("settings_updates_channel_stable"), qtTrId("settings_updates_channel_beta"),
            qtTrId("settings_updates_channel_dev")};
}

QStringList logLevels()
{
    return {QStringLiteral("DEBUG"), QStringLiteral("INFO"), QStringLiteral("WARNING"), QStringLiteral("ERROR")};
}

QString syncWhenText(const std::optional<QDateTime> &lastSyncAt, const QDateTime &now)
{
    if (!lastSyncAt || !lastSyncAt->isValid()) return qtTrId("settings_sync_never");
    // Whole minutes, rounded towards zero. 3599 seconds give 59 minutes, 3600 give 1 hour, 23
    // hours still read as hours and 47 hours as 1 day. A time ahead of now gives less than 1 and
    // reads as just now.
    const qint64 minutes = lastSyncAt->secsTo(now) / 60;
    if (minutes < 1) return qtTrId("settings_sync_justNow");
    if (minutes < 60) return l10n::text("settings_sync_minutesAgo", {{QStringLiteral("count"), minutes}});
    const qint64 hours = minutes / 60;
    if (hours > 23) return l10n::text("file_modifiedDaysAgo", {{QStringLiteral("count"), hours / 24}});
    return l10n::text("settings_sync_hoursAgo", {{QStringLiteral("count"), hours}});
}

QString syncFailureText(const SettingsSyncOutcome &outcome)
{
    // A known code wins over the message, and the general text is the last resort.
    if (outcome.code) {
        switch (*outcome.code) {
        case SettingsSyncError::alreadyRunning: return qtTrId("settings_sync_errorInProgress");
        case SettingsSyncError::notLoggedIn: return qtTrId("settings_sync_errorNotLoggedIn");
        case SettingsSyncError::vaultLocked: return qtTrId("settings_sync_errorVaultLocked");
        case SettingsSyncError::offline: return qtTrId("settings_sync_errorOffline");
        }
    }
    if (outcome.message && !outcome.message->isEmpty()) return *outcome.message;
    return qtTrId("settings_sync_failed");
}

QUrl webPage(const QString &base, const QString &path)
{
    QString root = base;
    while (root.endsWith(QLatin1Char('/'))) root.chop(1);
    return QUrl(root + path);
}

} // namespace settingsrules
