#pragma once
// The rules of the settings screen's rows that are not the settings record's
// own: the number selectors' bounds and steps, the language list, the update
// channels and log levels offered, the "Last sync" time and the sync failure
// messages.
#include "settingsaccount.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace settingsrules {

// A number selector: "−" while above the minimum, "+" while below the
// maximum; a step never goes beyond either.
struct NumberBounds
{
    int minimum = 0;
    int maximum = 0;
    int step = 1;

    bool canDecrease(int value) const { return value > minimum; }
    bool canIncrease(int value) const { return value < maximum; }
    // value moved by one step in `direction` (-1 or +1), kept within the bounds.
    int stepped(int value, int direction) const;
};

inline constexpr NumberBounds maxConcurrentTransfers{1, 10, 1};
inline constexpr NumberBounds maxRetryAttempts{1, 10, 1};
inline constexpr NumberBounds syncIntervalMinutes{1, 60, 1};
inline constexpr NumberBounds clearHistoryAfterDays{0, 365, 7};

// One entry of the language list; no code means "follow the system".
struct LanguageOption
{
    QString label;
    std::optional<QString> code;
};

// "System" first, then each language in its own name.
QList<LanguageOption> languageOptions();
// The entry of `locale` in languageOptions(), -1 when the list lacks it.
int languageIndex(const std::optional<QString> &locale);
// What the selector shows: the entry's label, or the stored code itself.
QString languageLabel(const std::optional<QString> &locale);

// "stable", "beta", "dev" and their labels, in the same order.
QStringList updateChannels();
QStringList updateChannelLabels();
// "DEBUG", "INFO", "WARNING", "ERROR", shown as they are.
QStringList logLevels();

// The "{when}" of "Last sync: {when}" at `now`.
QString syncWhenText(const std::optional<QDateTime> &lastSyncAt, const QDateTime &now);
// The message of a sync that did not succeed.
QString syncFailureText(const SettingsSyncOutcome &outcome);

// `base` (any trailing "/" dropped) followed by `path`.
QUrl webPage(const QString &base, const QString &path);

} // namespace settingsrules
