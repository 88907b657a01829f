/*
 * Converts the settings record to and from JSON by walking one table, kFields, which pairs each
 * key with a pointer to its member. toJson() and fromJson() visit the same table and pick the
 * conversion from the member's type at compile time, so a key entered there is both written and
 * read. Enumerations travel as the texts in EnumNames. fromJsonText() puts the parsing in front of
 * fromJson(), and a value of the wrong kind ends in SettingsFormatError. logLevelForSettings()
 * stands apart and reduces two of the fields to one logger level.
 */
#include "settingsmodel.h"

#include "base/utils/json/orderedjson.h"

#include <QJsonDocument>
#include <QStringList>
#include <array>
#include <cmath>
#include <variant>

namespace {

// The stored texts of an enumeration. The general template has no body, so an enumeration without
// its own specialisation fails to compile. A text's position in names() is the number of its
// enumerator: reordering only one of the two lists would change the meaning of records already
// stored.
template <typename E> struct EnumNames;
template <> struct EnumNames<AppThemeMode>
{
    static QStringList names() { return {"system", "light", "dark"}; }
};
template <> struct EnumNames<BrowserViewMode>
{
    static QStringList names() { return {"list", "grid"}; }
};
template <> struct EnumNames<DoubleClickAction>
{
    static QStringList names() { return {"open", "edit", "download"}; }
};
template <> struct EnumNames<DateFormatPreference>
{
    static QStringList names() { return {"relative", "absolute", "iso"}; }
};
template <> struct EnumNames<BandwidthLimit>
{
    // The positions follow the enumerators here too: mb1 has the number 2 and "mb1" stands at
    // index 2.
    static QStringList names() { return {"unlimited", "kb512", "mb1", "mb2", "mb5", "mb10", "mb20", "custom"}; }
};

using S = SettingsModel;
using Member = std::variant<bool S::*, int S::*, std::optional<int> S::*, double S::*, QString S::*,
                            std::optional<QString> S::*, AppThemeMode S::*, BrowserViewMode S::*,
                            DoubleClickAction S::*, DateFormatPreference S::*, BandwidthLimit S::*>;
// One stored key and the member it belongs to. A field of a new type needs its pointer type in the
// variant above and, unless it is an enumeration, a branch in both toJson() and fromJson(). An
// enumeration needs an EnumNames specialisation instead.
struct Field
{
    const char *key;
    Member member;
};

// The record's fields in stored order.
const std::array<Field, 43> kFields{{
    {"themeMode", &S::themeMode},
    {"locale", &S::locale},
    {"uiScale", &S::uiScale},
    {"showSidebarLabels", &S::showSidebarLabels},
    {"animationsEnabled", &S::animationsEnabled},
    {"browserViewMode", &S::browserViewMode},
    {"showHiddenFiles", &S::showHiddenFiles},
    {"showFileExtensions", &S::showFileExtensions},
    {"doubleClickAction", &S::doubleClickAction},
    {"dateFormat", &S::dateFormat},
    {"confirmDelete", &S::confirmDelete},
    {"confirmOverwrite", &S::confirmOverwrite},
    {"maxConcurrentTransfers", &S::maxConcurrentTransfers},
    {"autoRetryFailedTransfers", &S::autoRetryFailedTransfers},
    {"maxRetryAttempts", &S::maxRetryAttempts},
    {"preserveTimestamps", &S::preserveTimestamps},
    {"resumeInterruptedTransfers", &S::resumeInterruptedTransfers},
    {"showTransferNotifications", &S::showTransferNotifications},
    {"playTransferSounds", &S::playTransferSounds},
    {"bandwidthLimit", &S::bandwidthLimit},
    {"customBandwidthLimit", &S::customBandwidthLimit},
    {"connectionTimeout", &S::connectionTimeout},
    {"autoReconnect", &S::autoReconnect},
    {"keepAliveInterval", &S::keepAliveInterval},
    {"defaultEditor", &S::defaultEditor},
    {"openInExternalEditor", &S::openInExternalEditor},
    {"defaultDownloadPath", &S::defaultDownloadPath},
    {"askDownloadLocation", &S::askDownloadLocation},
    {"rememberWindowPosition", &S::rememberWindowPosition},
    {"minimizeToTray", &S::minimizeToTray},
    {"closeToTray", &S::closeToTray},
    {"startMinimized", &S::startMinimized},
    {"startOnLogin", &S::startOnLogin},
    {"rememberPasswords", &S::rememberPasswords},
    {"clearHistoryAfterDays", &S::clearHistoryAfterDays},
    {"sendAnonymousUsage", &S::sendAnonymousUsage},
    {"debugMode", &S::debugMode},
    {"logLevel", &S::logLevel},
    {"checkForUpdates", &S::checkForUpdates},
    {"updateChannel", &S::updateChannel},
    {"autoSyncOnStartup", &S::autoSyncOnStartup},
    {"autoSyncOnServerChange", &S::autoSyncOnServerChange},
    {"syncIntervalMinutes", &S::syncIntervalMinutes},
}};

// Puts the key into the message, so that the logged error tells which field spoiled the record. It
// never returns, which is why callers read the value right after the check without an else.
[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw SettingsFormatError(std::string("\"") + key + "\" is not " + expected);
}

int readWhole(const char *key, const QJsonValue &v)
{
    if (!v.isDouble()) wrongType(key, "a number");
    // Truncation goes toward zero, so -4.7 reads as -4, where rounding down would give -5.
    return static_cast<int>(std::trunc(v.toDouble())); // 4.7 reads as 4
}

QString readText(const char *key, const QJsonValue &v)
{
    if (!v.isString()) wrongType(key, "a text");
    return v.toString();
}

// The index of the text becomes the enumerator: "grid" is at index 1 and gives
// BrowserViewMode::grid. The comparison is case-sensitive, so "Grid" is not found, gives -1 and
// throws. A value that is not a text already fails in readText().
template <typename E> E readEnum(const char *key, const QJsonValue &v)
{
    const int index = EnumNames<E>::names().indexOf(readText(key, v));
    if (index < 0)
        throw SettingsFormatError(std::string("\"") + key + "\" has an unknown value " + v.toString().toStdString());
    return static_cast<E>(index);
}

// The reverse of readEnum(). The value must be a declared enumerator, because its number is used
// directly as an index into the list.
template <typename E> QString enumName(E value) { return EnumNames<E>::names().at(static_cast<int>(value)); }

} // namespace

QByteArray SettingsModel::toJson() const
{
    OrderedJsonObject out;
    for (const Field &f : kFields) {
        // The lambda is compiled once for each member type in the variant, and the if constexpr
        // chain keeps only the branch that fits. Enumerations have no test of their own and fall
        // to the last branch, so a new non-enumeration type without a branch would not compile
        // there.
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(this->*member)>;
                const T &value = this->*member;
                if constexpr (std::is_same_v<T, bool>)
                    out.add(f.key, value);
                else if constexpr (std::is_same_v<T, int>)
                    out.add(f.key, value);
                else if constexpr (std::is_same_v<T, double>)
                    out.addReal(f.key, value);
                else if constexpr (std::is_same_v<T, QString>)
                    out.add(f.key, value);
                else if constexpr (std::is_same_v<T, std::optional<int>>)
                    out.add(f.key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
                else if constexpr (std::is_same_v<T, std::optional<QString>>)
                    out.add(f.key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
                else
                    out.add(f.key, enumName(value));
            },
            f.member);
    }
    return out.toJson();
}

SettingsModel SettingsModel::fromJson(const QJsonObject &json)
{
    // Starting from the member defaults is what gives skipped keys their value: with "uiScale"
    // missing or null, it stays 1.0. Only keys in the table are looked up; others in the object
    // are ignored and will not appear when the record is written again.
    SettingsModel s;
    for (const Field &f : kFields) {
        const QJsonValue v = json.value(QLatin1String(f.key));
        if (v.isUndefined() || v.isNull()) continue; // the default (none for the nullable fields)
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(s.*member)>;
                if constexpr (std::is_same_v<T, bool>) {
                    // The type is checked first because toBool() does not fail on other types: for
                    // the number 1 or the text "true" it would quietly return false.
                    if (!v.isBool()) wrongType(f.key, "a boolean");
                    s.*member = v.toBool();
                } else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::optional<int>>) {
                    // The nullable fields share this branch. Assigning a number fills the
                    // optional; it stays none only when the key was skipped above.
                    s.*member = readWhole(f.key, v);
                } else if constexpr (std::is_same_v<T, double>) {
                    if (!v.isDouble()) wrongType(f.key, "a number");
                    s.*member = v.toDouble();
                } else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, std::optional<QString>>) {
                    s.*member = readText(f.key, v);
                } else {
                    s.*member = readEnum<T>(f.key, v);
                }
            },
            f.member);
    }
    return s;
}

SettingsModel SettingsModel::fromJsonText(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) throw SettingsFormatError(error.errorString().toStdString());
    // Valid JSON need not be an object: a text such as [] passes the parser and is refused here.
    if (!doc.isObject()) throw SettingsFormatError("the stored settings are not a JSON object");
    return fromJson(doc.object());
}

LogLevel logLevelForSettings(const SettingsModel &settings)
{
    // Debug mode overrides the stored level in both directions: "ERROR" becomes more detailed and
    // "TRACE" less so.
    if (settings.debugMode) return LogLevel::debug;
    // Upper case makes the comparison ignore case, so "warn" matches. A text that matches no level
    // is not an error and ends as info.
    const QString level = settings.logLevel.toUpper();
    if (level == QLatin1String("TRACE")) return LogLevel::trace;
    if (level == QLatin1String("DEBUG")) return LogLevel::debug;
    if (level == QLatin1String("INFO")) return LogLevel::info;
    if (level == QLatin1String("WARNING") || level == QLatin1String("WARN")) return LogLevel::warning;
    if (level == QLatin1String("ERROR")) return LogLevel::error;
    return LogLevel::info;
}

// Makes the stored text of a theme available outside, as enumName() is visible only in this unit:
// AppThemeMode::dark gives "dark".
QString themeModeName(AppThemeMode mode) { return enumName(mode); }
