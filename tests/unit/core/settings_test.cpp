/*
 * Checks the settings record from its JSON text to its effect on the running services.
 * SettingsModel converts between fields and text; SettingsNotifier loads that text from the
 * "settings" box, holds the current state, writes changes back and passes the timeout to the
 * engine and the level to the logger. The fixture puts a real store on a temporary directory and a
 * recording engine into the registry. Both must be registered before settingsProvider is first
 * looked up, since that lookup builds the notifier.
 */
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/settings/settingsnotifier.h"
#include "engine/transferengine.h"
#include "engine/unavailableengine.h"
#include "shell/compositionroot.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {
// Text that is not a JSON object gives an empty object, so a bad record shows up as missing keys
// or a wrong size.
QJsonObject parse(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }
} // namespace

TEST(SettingsModel, WritesAll43KeysInFieldOrderWithNulls)
{
    const QByteArray json = SettingsModel{}.toJson();
    // Order is compared on the raw text, because QJsonObject sorts its keys and would hide a
    // change of order.
    EXPECT_TRUE(
        json.startsWith("{\"themeMode\":\"system\",\"locale\":null,\"uiScale\":1.0,\"showSidebarLabels\":true"));
    EXPECT_TRUE(json.endsWith("\"autoSyncOnStartup\":true,\"autoSyncOnServerChange\":true,\"syncIntervalMinutes\":5}"));
    EXPECT_EQ(parse(json).size(), 43);
    EXPECT_TRUE(json.contains("\"customBandwidthLimit\":null"));
    EXPECT_TRUE(json.contains("\"defaultDownloadPath\":null"));
    EXPECT_EQ(SettingsModel::fromJsonText(json), SettingsModel{}) << "round trip";
}

// Missing and unknown keys are tolerated, and null is accepted for locale. A value of the wrong
// type, an unknown theme name or text that is not an object throws instead of falling back.
TEST(SettingsModel, ReadingRules)
{
    // Missing keys take their defaults, the others keep their values.
    SettingsModel partial =
        SettingsModel::fromJsonText(R"({"themeMode":"dark","maxConcurrentTransfers":4.7,"uiScale":2})");
    EXPECT_EQ(partial.themeMode, AppThemeMode::dark);
    EXPECT_EQ(partial.maxConcurrentTransfers, 4) << "whole numbers truncate";
    EXPECT_EQ(partial.uiScale, 2.0);
    // A whole number is accepted for a real field but written back with its decimal: 2 becomes
    // 2.0.
    EXPECT_TRUE(partial.toJson().contains("\"uiScale\":2.0"));
    EXPECT_EQ(partial.syncIntervalMinutes, 5);
    EXPECT_EQ(SettingsModel::fromJsonText(R"({"maxRetryAttempts":-2.9})").maxRetryAttempts, -2) << "toward zero";
    EXPECT_EQ(SettingsModel::fromJsonText(R"({"locale":null,"unknownKey":1})"), SettingsModel{});

    const char *broken[] = {R"({"themeMode":"blue"})",
                            R"({"showHiddenFiles":"yes"})",
                            R"({"maxConcurrentTransfers":"3"})",
                            R"({"logLevel":3})",
                            R"([1,2])",
                            "not json"};
    for (const char *text : broken) EXPECT_THROW(SettingsModel::fromJsonText(text), SettingsFormatError) << text;
}

// debugMode overrides the named level. Otherwise the name is matched without regard to case,
// "warn" counts as warning, and a name that is not recognised, such as "verbose", gives info.
TEST(SettingsModel, LoggerLevel)
{
    struct Case
    {
        bool debugMode;
        const char *level;
        LogLevel expected;
    } cases[] = {{false, "WARNING", LogLevel::warning}, {true, "WARNING", LogLevel::debug},
                 {false, "warn", LogLevel::warning},    {false, "trace", LogLevel::trace},
                 {false, "ERROR", LogLevel::error},     {false, "DEBUG", LogLevel::debug},
                 {false, "verbose", LogLevel::info},    {false, "INFO", LogLevel::info}};
    for (const auto &c : cases) {
        SettingsModel s;
        s.debugMode = c.debugMode;
        s.logLevel = QLatin1String(c.level);
        EXPECT_EQ(logLevelForSettings(s), c.expected) << c.level;
    }
}

namespace {
// An engine that only records the time-out it was given.
class TimeoutEngine : public UnavailableEngine
{
public:
    // Appends instead of overwriting, so tests see how often the engine was called as well as the
    // values.
    void setConnectionTimeout(quint32 seconds) override { timeouts.push_back(seconds); }
    std::vector<quint32> timeouts;
};
} // namespace

class SettingsNotifierTest : public ::testing::Test
{
protected:
    // Registers the store and the engine under their providers, so the notifier built later by a
    // test finds these and not the defaults.
    void SetUp() override
    {
        ServiceRegistry::setInstance(&registry);
        store = std::make_shared<BoxStore>(dir.path());
        registry.set(boxStoreProvider, store);
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        settingsBox(); // start-up opens the box before anything reads settings
    }
    // Held services are dropped while the instance pointer is still set. The pointer is then
    // nulled because the registry dies with the fixture.
    void TearDown() override
    {
        registry.clear();
        ServiceRegistry::setInstance(nullptr);
    }
    std::shared_ptr<Box> settingsBox() { return store->openBox(QStringLiteral("settings")); }
    // Empty when there is no record, which the write tests rely on.
    QString stored() { return settingsBox()->get(QStringLiteral("app_settings")).toString(); }

    // Declared first and so destroyed last: the directory outlives the store that has its files
    // there.
    QTemporaryDir dir;
    ServiceRegistry registry;
    std::shared_ptr<BoxStore> store;
    std::shared_ptr<TimeoutEngine> engine = std::make_shared<TimeoutEngine>();
};

TEST_F(SettingsNotifierTest, LoadsTheStoredRecordAndAppliesTimeoutAndLoggerLevel)
{
    SettingsModel saved;
    saved.connectionTimeout = 45;
    saved.logLevel = QStringLiteral("ERROR");
    saved.locale = QStringLiteral("fr");
    // Stored before the first lookup of settingsProvider, since the notifier takes its first state
    // from the box when it is built.
    settingsBox()->put(QStringLiteral("app_settings"), QString::fromUtf8(saved.toJson()));

    auto settings = registry.get(settingsProvider);
    EXPECT_EQ(settings->state(), saved) << "box already open: the stored record is the first state";
    EXPECT_EQ(engine->timeouts, std::vector<quint32>{45});
    EXPECT_EQ(registry.get(loggerProvider)->level(), LogLevel::error);
    EXPECT_EQ(settings->localeText(), QStringLiteral("fr"));
}

TEST_F(SettingsNotifierTest, ATimeoutChangeReachesTheEngineAtOnceAndResetBringsBackTheDefault)
{
    auto settings = registry.get(settingsProvider);
    // Building the notifier already applies the default timeout of 30 once.
    ASSERT_EQ(engine->timeouts, std::vector<quint32>{30});
    settings->update([](SettingsModel s) {
        s.connectionTimeout = 12;
        return s;
    });
    // An unrelated change must not reach the engine; without that rule the list would read 30, 12,
    // 12.
    settings->update([](SettingsModel s) {
        s.showHiddenFiles = !s.showHiddenFiles;
        return s;
    });
    EXPECT_EQ(engine->timeouts, (std::vector<quint32>{30, 12})) << "applied once, when it changed";
    settings->resetToDefaults();
    EXPECT_EQ(engine->timeouts, (std::vector<quint32>{30, 12, 30}));
}

TEST_F(SettingsNotifierTest, ABoxOpenedLaterLoadsTheRecordOnceOpen)
{
    SettingsModel saved;
    saved.themeMode = AppThemeMode::dark;
    settingsBox()->put(QStringLiteral("app_settings"), QString::fromUtf8(saved.toJson()));
    // The second store reads the file, so the write has to be finished before that store is
    // created.
    store->flush().waitForFinished();

    // Another store on the same file, with no box open yet.
    registry.set(boxStoreProvider, std::make_shared<BoxStore>(dir.path()));
    auto settings = registry.get(settingsProvider);
    EXPECT_EQ(settings->state(), SettingsModel{}) << "defaults at once";
    // Connected after the notifier exists but before its box has loaded, so the switch from
    // defaults to the dark theme is counted exactly once.
    int themeChanges = 0;
    QObject::connect(settings.get(), &SettingsNotifier::themeModeChanged, [&] { ++themeChanges; });
    EXPECT_TRUE(waitUntil([&] { return settings->state() == saved; }));
    EXPECT_EQ(themeChanges, 1);
}

TEST_F(SettingsNotifierTest, NothingIsWrittenBeforeTheFirstChangeAndEveryChangeIsWritten)
{
    auto settings = registry.get(settingsProvider);
    EXPECT_EQ(settings->state(), SettingsModel{});
    // Loading defaults must not create a record; just a change does.
    EXPECT_FALSE(settingsBox()->containsKey(QStringLiteral("app_settings")));

    settings->setMaxConcurrentTransfers(5);
    EXPECT_EQ(parse(stored().toUtf8()).value(QStringLiteral("maxConcurrentTransfers")).toInt(), 5);

    int changes = 0;
    QObject::connect(settings.get(), &SettingsNotifier::changed, [&] { ++changes; });
    // With the record removed, a write of the same value 5 becomes visible: the text can only be
    // back if the setter wrote it.
    settingsBox()->remove(QStringLiteral("app_settings"));
    settings->setMaxConcurrentTransfers(5);
    EXPECT_EQ(changes, 1) << "the same value again still replaces the record";
    EXPECT_FALSE(stored().isEmpty()) << "... and writes it";
}

// One bad value rejects the whole record. The theme "blue" is unknown, so the valid 9 beside it is
// not picked out either.
TEST_F(SettingsNotifierTest, ABrokenStoredRecordFallsBackToDefaultsAsAWhole)
{
    settingsBox()->put(QStringLiteral("app_settings"),
                       QStringLiteral(R"({"themeMode":"blue","maxConcurrentTransfers":9})"));
    auto settings = registry.get(settingsProvider);
    EXPECT_EQ(settings->state(), SettingsModel{});
}

// Reset stores all keys again and does not delete the record. isNull() is false for a missing key,
// so these checks prove that the nulls are really written.
TEST_F(SettingsNotifierTest, ResetWritesTheFullRecordOfDefaults)
{
    auto settings = registry.get(settingsProvider);
    settings->update([](SettingsModel s) {
        s.locale = QStringLiteral("ja");
        s.defaultDownloadPath = QStringLiteral("/tmp/x");
        s.debugMode = true;
        return s;
    });
    // The logger follows a settings change at once: debugMode raises it to debug, and the reset
    // brings it back to info.
    EXPECT_EQ(registry.get(loggerProvider)->level(), LogLevel::debug);
    settings->resetToDefaults();
    const QJsonObject json = parse(stored().toUtf8());
    EXPECT_EQ(json.size(), 43);
    EXPECT_TRUE(json.value(QStringLiteral("locale")).isNull());
    EXPECT_TRUE(json.value(QStringLiteral("defaultDownloadPath")).isNull());
    EXPECT_EQ(registry.get(loggerProvider)->level(), LogLevel::info);
}

// Four changes are made, but each counter ends at 1: showing hidden files touches neither, and
// setting locale to null when it is already null is no change.
TEST_F(SettingsNotifierTest, ThemeAndLocaleAreWatchedEachOnItsOwn)
{
    auto settings = registry.get(settingsProvider);
    int theme = 0, locale = 0;
    QObject::connect(settings.get(), &SettingsNotifier::themeModeChanged, [&] { ++theme; });
    QObject::connect(settings.get(), &SettingsNotifier::localeChanged, [&] { ++locale; });
    settings->setShowHiddenFiles(false);
    settings->setThemeMode(AppThemeMode::light);
    settings->update([](SettingsModel s) {
        s.locale = std::nullopt; // "System": stays null, no change
        return s;
    });
    settings->update([](SettingsModel s) {
        s.locale = QStringLiteral("nl");
        return s;
    });
    EXPECT_EQ(theme, 1);
    EXPECT_EQ(locale, 1);
    EXPECT_EQ(settings->themeModeText(), QStringLiteral("light"));
}

TEST(SettingsNotifierWithoutEngine, TimeoutNotAppliedIsOnlyADebugLine)
{
    ServiceRegistry registry;
    ServiceRegistry::setInstance(&registry);
    QTemporaryDir dir;
    registry.set(boxStoreProvider, std::make_shared<BoxStore>(dir.path()));
    // A message handler is a plain function pointer, so the lambda cannot capture; the list has to
    // be static, and is cleared in case the test is repeated.
    static QStringList lines;
    lines.clear();
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
    auto settings = registry.get(settingsProvider); // the default engine is the unavailable one
    // Restored right after the lookup, so messages from the checks below are not swallowed or
    // counted.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(lines.filter(QStringLiteral("[Settings] Connection timeout not applied: ")).size() == 1);
    // A timeout that could not be applied leaves the state intact.
    EXPECT_EQ(settings->state(), SettingsModel{});
    registry.clear();
    ServiceRegistry::setInstance(nullptr);
}
