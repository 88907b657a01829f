// The settings screen without a window: the rows' rules as tables, and the
// wrapper over the real SettingsNotifier and box store (what a row writes is
// read back from the stored text), with scripted dialogs, folder picker,
// account and updater.
#include "base/store/boxstore.h"
#include "core/router/approuter.h"
#include "core/settings/settingsnotifier.h"
#include "core/updates/updatecheck.h"
#include "engine/unavailableengine.h"
#include "features/settings/settingsrules.h"
#include "features/settings/settingsscreenwrapper.h"
#include "l10n/applocalizations.h"
#include "scripteddialogpresenter.h"
#include "scriptedfilepicker.h"
#include "shared/controls/vxsnackbar.h"
#include "shell/compositionroot.h"
#include "testsupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;
using namespace settingsrules;

// A press moves the value by the row's own step and then clamps it into the bounds. Clear history
// moves by 7: 30 gives 37 or 23, 2 - 7 = -5 becomes 0, and 362 + 7 = 369 becomes 365. A stored 400
// lies outside the range; one step down gives 393, which still clamps to 365. The other rows move
// by 1.
TEST(SettingsRules, NumberSelectorsStepWithinTheirBounds)
{
    struct Case
    {
        const char *row;
        NumberBounds bounds;
        int value;
        int direction;
        int expected;
    } cases[] = {
        {"clear history 2, minus", clearHistoryAfterDays, 2, -1, 0},
        {"clear history 362, plus", clearHistoryAfterDays, 362, +1, 365},
        {"clear history 30, plus", clearHistoryAfterDays, 30, +1, 37},
        {"clear history 30, minus", clearHistoryAfterDays, 30, -1, 23},
        {"clear history stored 400, minus", clearHistoryAfterDays, 400, -1, 365},
        {"concurrent 3, plus", maxConcurrentTransfers, 3, +1, 4},
        {"concurrent 2, minus", maxConcurrentTransfers, 2, -1, 1},
        {"retries 9, plus", maxRetryAttempts, 9, +1, 10},
        {"sync interval 60, plus", syncIntervalMinutes, 60, +1, 60},
        {"sync interval 1, minus", syncIntervalMinutes, 1, -1, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(c.bounds.stepped(c.value, c.direction), c.expected) << c.row;
}

// A button is off only when the value already sits on that bound. Clear history at 2 keeps its
// minus button although a full step of 7 does not fit, because the step is cut to the bound. The
// table fixes the lower bounds at 0 for clear history and 1 for the others, and the upper ones
// tested here at 365, 10 and 60.
TEST(SettingsRules, StepButtonsAreEnabledOnlyInsideTheBounds)
{
    struct Case
    {
        const char *row;
        NumberBounds bounds;
        int value;
        bool minus;
        bool plus;
    } cases[] = {
        {"clear history 0", clearHistoryAfterDays, 0, false, true},
        {"clear history 2", clearHistoryAfterDays, 2, true, true},
        {"clear history 365", clearHistoryAfterDays, 365, true, false},
        {"concurrent 10", maxConcurrentTransfers, 10, true, false},
        {"concurrent 1", maxConcurrentTransfers, 1, false, true},
        {"retries 1", maxRetryAttempts, 1, false, true},
        {"sync interval 60", syncIntervalMinutes, 60, true, false},
        {"sync interval 1", syncIntervalMinutes, 1, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.bounds.canDecrease(c.value), c.minus) << c.row;
        EXPECT_EQ(c.bounds.canIncrease(c.value), c.plus) << c.row;
    }
}

TEST(SettingsRules, LanguageListAndLabels)
{
    // The "System" label is translated and the locale lives in a shared instance, so it is set
    // here rather than left to an earlier test or the machine.
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    const QList<LanguageOption> options = languageOptions();
    QStringList codes;
    // The system entry has no code; "-" makes it visible in the comparison.
    for (const LanguageOption &o : options) codes << o.code.value_or(QStringLiteral("-"));
    // The order is part of the contract: a language is addressed by its index, so inserting one in
    // the middle shifts what setLanguageIndex(3) means.
    EXPECT_EQ(codes, QStringList({"-", "en", "fr", "de", "es", "it", "pt", "nl", "ja", "zh"}));
    struct Case
    {
        std::optional<QString> locale;
        int index;
        // The French name is split into two literals because a hex escape takes in every hex digit
        // that follows, and the "a" of "ais" is one.
        QString label;
    } cases[] = {
        {std::nullopt, 0, "System"},
        {"de", 3, "Deutsch"},
        {"fr", 2,
         QString::fromUtf8("Fran\xc3\xa7"
                           "ais")},
        {"zh", 9, QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87")},
        {"ko", -1, "ko"}, // stored by hand: shown as it is
    };
    for (const Case &c : cases) {
        EXPECT_EQ(languageIndex(c.locale), c.index) << c.label.toStdString();
        EXPECT_EQ(languageLabel(c.locale), c.label);
    }
}

// Ages are cut down to whole units, never rounded up: 59 s is still "Just now", 3599 s is 59 min,
// 86399 s is 23 hours, and 50 hours are 2 days. The unit changes exactly at 60 s, one hour and one
// day. The wording has no singular, hence "1 hours ago".
TEST(SettingsRules, LastSyncTexts)
{
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-10T12:00:00Z"), Qt::ISODate);
    struct Case
    {
        std::optional<qint64> secondsAgo;
        const char *expected;
    } cases[] = {
        {std::nullopt, "Never"},
        {0, "Just now"},
        {59, "Just now"},
        {60, "1 min ago"},
        {59 * 60 + 59, "59 min ago"},
        {60 * 60, "1 hours ago"},
        {23 * 3600 + 3599, "23 hours ago"},
        {24 * 3600, "1 days ago"},
        {50 * 3600, "2 days ago"},
        {-30, "Just now"}, // a clock set back
    };
    for (const Case &c : cases) {
        std::optional<QDateTime> last;
        if (c.secondsAgo) last = now.addSecs(-*c.secondsAgo);
        EXPECT_EQ(syncWhenText(last, now), QString::fromLatin1(c.expected)) << c.expected;
    }
}

// A known error decides the text and wins over a message: vaultLocked with "x" never shows the
// "x". Without an error the service's own message is shown, and an empty or absent message falls
// back to "Sync failed".
TEST(SettingsRules, SyncFailureMessages)
{
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    struct Case
    {
        SettingsSyncOutcome outcome;
        const char *expected;
    } cases[] = {
        {{false, SettingsSyncError::alreadyRunning, std::nullopt}, "A sync is already running"},
        {{false, SettingsSyncError::notLoggedIn, std::nullopt}, "Sign in first to sync your servers"},
        {{false, SettingsSyncError::vaultLocked, QStringLiteral("x")}, "Your vault is locked. Unlock it to sync."},
        {{false, SettingsSyncError::offline, std::nullopt}, "No internet connection"},
        {{false, std::nullopt, QStringLiteral("Server said no")}, "Server said no"},
        {{false, std::nullopt, QString()}, "Sync failed"},
        {{false, std::nullopt, std::nullopt}, "Sync failed"},
    };
    for (const Case &c : cases) EXPECT_EQ(syncFailureText(c.outcome), QString::fromLatin1(c.expected));
}

// The page is appended to the configured address. Only one slash is kept where both sides bring
// one, and a base path survives: a site under /x gives /x/privacy, whereas resolving "/privacy" as
// a relative URL would drop the /x.
TEST(SettingsRules, LegalPagesFollowTheConfiguredSite)
{
    EXPECT_EQ(webPage(QStringLiteral("https://example.org/"), QStringLiteral("/terms")),
              QUrl(QStringLiteral("https://example.org/terms")));
    EXPECT_EQ(webPage(QStringLiteral("https://example.org/x"), QStringLiteral("/privacy")),
              QUrl(QStringLiteral("https://example.org/x/privacy")));
    EXPECT_EQ(SettingsScreenWrapper::defaultTermsPage().path(), QStringLiteral("/terms"));
    EXPECT_EQ(SettingsScreenWrapper::defaultPrivacyPage().path(), QStringLiteral("/privacy"));
}

namespace {

// An updater whose answers the test sets.
class FakeUpdateCheck : public UpdateCheck
{
public:
    bool shown = true;
    bool offer = false;
    // Separate from offer: a failed check also answers false, and only inErrorState tells it from
    // "nothing new".
    bool failed = false;
    int checks = 0;
    int cleared = 0;
    QList<QObject *> dialogsOpened;

    bool updatesSectionShown() const override { return shown; }
    QCoro::Task<bool> checkManually() override
    {
        ++checks;
        co_return offer;
    }
    bool inErrorState() const override { return failed; }
    // Resets the state as well as counting, so a test can go on to a successful check with the
    // same fake.
    void clearError() override
    {
        ++cleared;
        failed = false;
    }
    void openDialog(QObject *context) override { dialogsOpened << context; }
};

// The messages posted at the bottom of the window, in order.
struct Messages
{
    struct Message
    {
        QString text;
        int tone;
        int durationMs;
        bool busy;
    };
    QList<Message> posted;
    QMetaObject::Connection connection;
    Messages()
    {
        // The snackbar is one shared instance and the lambda holds this without a context object,
        // so the stored connection is what ends the delivery.
        connection = QObject::connect(VXSnackbar::instance(), &VXSnackbar::messagePosted,
                                      [this](int, const QString &text, int tone, int ms, const QString &, bool busy) {
                                          posted.append({text, tone, ms, busy});
                                      });
    }
    // Without this, a message posted by a later test would write into a destroyed object.
    ~Messages() { QObject::disconnect(connection); }
    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : posted) out << m.text;
        return out;
    }
};

// Runs the wrapper against a real store and notifier, while account, updater, dialogs and picker
// are driven through the fields below. A test sets a field, calls the wrapper, then looks at the
// stored record, the router or the posted messages.
class SettingsWrapperTest : public ::testing::Test
{
protected:
    // The order matters: the store has to be registered and its box open before the settings
    // notifier is fetched, and settings and router have to exist before make() hands them over.
    void SetUp() override
    {
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        ServiceRegistry::setInstance(&registry);
        store = std::make_shared<BoxStore>(dir.path());
        registry.set(boxStoreProvider, store);
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(std::make_shared<UnavailableEngine>()));
        store->openBox(SettingsNotifier::boxName); // start-up opens it before settings are read
        settings = registry.get(settingsProvider);
        router = std::make_unique<AppRouter>(nullptr);
        router->setSignInStatus([] { return SignInStatus::signedIn; });
        make();
    }
    // Users go before what they use: the wrapper was given the router as a raw pointer, so it is
    // destroyed first. The store is flushed after the wrapper and settings are let go, so that
    // their last writes reach the temporary folder before it is removed.
    void TearDown() override
    {
        wrapper.reset();
        router.reset();
        settings.reset();
        store->flush().waitForFinished();
        registry.clear();
        ServiceRegistry::setInstance(nullptr);
    }
    // Fills in everything the wrapper needs from outside. The callbacks capture this and read the
    // fields when they are called, so a test can change account, syncOutcome or deleteSucceeds
    // after the wrapper has been built.
    void make()
    {
        SettingsScreenWrapper::Uses uses;
        uses.settings = settings;
        uses.router = router.get();
        uses.dialogs = dialogs;
        uses.picker = picker;
        // Hands out a copy at each call; a test that changes account then calls accountChanged()
        // to announce it.
        uses.account.state = [this] { return account; };
        uses.account.signOut = [this]() -> QCoro::Task<void> {
            ++signOuts;
            // Done before returning, so the router already accepts /login when the wrapper goes
            // there.
            signedOut();
            co_return;
        };
        uses.account.deleteAccount = [this](QString password) -> QCoro::Task<bool> {
            passwords << password;
            // Sampled in the middle of the request, while the busy state must be on; after the
            // awaited call the tests expect it to be off again.
            deletingSeen = wrapper && wrapper->deleting();
            // Thrown inside the coroutine, so it reaches the wrapper where it awaits the result,
            // like a failing service call.
            if (deleteThrows) throw std::runtime_error("service unreachable");
            if (deleteSucceeds) signedOut();
            co_return deleteSucceeds;
        };
        uses.account.syncNow = [this]() -> QCoro::Task<SettingsSyncOutcome> {
            ++syncs;
            co_return syncOutcome;
        };
        uses.updates = updates.get();
        uses.termsPage = QUrl(QStringLiteral("https://example.org/terms"));
        uses.privacyPage = QUrl(QStringLiteral("https://example.org/privacy"));
        uses.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        uses.rememberFolder = [this](QString path) -> QCoro::Task<void> {
            remembered << path;
            co_return;
        };
        // The wrapper's idea of now, fixed so that relative times are predictable: a sync at 11:55
        // reads "5 min ago".
        uses.clock = [] { return QDateTime::fromString(QStringLiteral("2026-03-10T12:00:00Z"), Qt::ISODate); };
        wrapper = std::make_unique<SettingsScreenWrapper>(std::move(uses));
    }
    // What the session does when it ends: the router then lets "/login" show.
    void signedOut()
    {
        router->setSignInStatus([] { return SignInStatus::signedOut; });
    }
    // The stored record as JSON.
    QJsonObject stored()
    {
        // Reads the text the notifier put into the box, not its state in memory. A missing record
        // gives an empty object, whose values fall back to the defaults of toInt or toBool.
        const QString text = store->openBox(SettingsNotifier::boxName)->get(QStringLiteral("app_settings")).toString();
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }
    bool navigatedTo(const char *location)
    {
        // Waits, because the location may change only after the event loop has run.
        return waitUntil([&] { return router->location() == QLatin1String(location); });
    }

    // First member, so it is removed last, after the store inside it is gone.
    QTemporaryDir dir;
    ServiceRegistry registry;
    std::shared_ptr<BoxStore> store;
    std::shared_ptr<SettingsNotifier> settings;
    std::unique_ptr<AppRouter> router;
    std::shared_ptr<ScriptedDialogPresenter> dialogs = std::make_shared<ScriptedDialogPresenter>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::unique_ptr<FakeUpdateCheck> updates = std::make_unique<FakeUpdateCheck>();
    std::unique_ptr<SettingsScreenWrapper> wrapper;
    SettingsAccountState account{true, QStringLiteral("ann@example.com"), false, std::nullopt, 0};
    int signOuts = 0;
    int syncs = 0;
    SettingsSyncOutcome syncOutcome{true, std::nullopt, std::nullopt};
    QStringList passwords;
    bool deleteSucceeds = true;
    bool deleteThrows = false;
    bool deletingSeen = false;
    QList<QUrl> opened;
    QStringList remembered;
};

} // namespace

// Follows a value in both directions: a change made on the notifier shows in the row, and a press
// on the row lands in both the notifier and the stored record.
TEST_F(SettingsWrapperTest, NumberRowsWriteThroughAndStopAtTheirBounds)
{
    NumberSetting *history = wrapper->clearHistoryAfterDays();
    settings->setClearHistoryAfterDays(2);
    EXPECT_EQ(history->value(), 2);
    history->decrease();
    EXPECT_EQ(settings->state().clearHistoryAfterDays, 0);
    EXPECT_EQ(stored().value("clearHistoryAfterDays").toInt(), 0);
    EXPECT_FALSE(history->canDecrease());
    history->decrease(); // disabled: nothing happens
    EXPECT_EQ(settings->state().clearHistoryAfterDays, 0);
    settings->setClearHistoryAfterDays(362);
    history->increase();
    EXPECT_EQ(stored().value("clearHistoryAfterDays").toInt(), 365);
    EXPECT_FALSE(history->canIncrease());

    struct Case
    {
        NumberSetting *row;
        const char *key;
    } rows[] = {{wrapper->maxConcurrentTransfers(), "maxConcurrentTransfers"},
                {wrapper->maxRetryAttempts(), "maxRetryAttempts"},
                {wrapper->syncIntervalMinutes(), "syncIntervalMinutes"}};
    for (const Case &c : rows) {
        int changes = 0;
        QObject::connect(c.row, &NumberSetting::changed, [&changes] { ++changes; });
        const int before = c.row->value();
        c.row->increase();
        EXPECT_EQ(stored().value(c.key).toInt(), before + 1) << c.key;
        EXPECT_EQ(c.row->value(), before + 1) << c.key;
        EXPECT_GE(changes, 1) << c.key;
        c.row->decrease();
        EXPECT_EQ(stored().value(c.key).toInt(), before) << c.key;
    }
    settings->setMaxConcurrentTransfers(10);
    EXPECT_FALSE(wrapper->maxConcurrentTransfers()->canIncrease());
    settings->setMaxConcurrentTransfers(1);
    EXPECT_FALSE(wrapper->maxConcurrentTransfers()->canDecrease());
}

// Choices go in as list positions and are stored as words: theme 2 is "dark", language 3 is "de",
// channel 2 is "dev".
TEST_F(SettingsWrapperTest, TogglesChoicesAndResetWriteTheRecord)
{
    wrapper->setThemeIndex(2);
    wrapper->setLanguageIndex(3);
    wrapper->setShowHiddenFiles(false);
    wrapper->setConfirmDelete(false);
    wrapper->setConfirmOverwrite(false);
    wrapper->setAutoRetryFailedTransfers(false);
    wrapper->setAskDownloadLocation(true);
    wrapper->setShowTransferNotifications(false);
    wrapper->setRememberWindowPosition(false);
    wrapper->setAutoSyncOnStartup(false);
    wrapper->setCheckForUpdates(false);
    wrapper->setUpdateChannelIndex(2);
    wrapper->setDebugMode(true);
    wrapper->setLogLevel(QStringLiteral("WARNING"));
    wrapper->setLogLevel(QStringLiteral("LOUD")); // not offered: ignored

    const QJsonObject json = stored();
    EXPECT_EQ(json.value("themeMode").toString(), "dark");
    EXPECT_EQ(json.value("locale").toString(), "de");
    EXPECT_EQ(wrapper->languageLabel(), "Deutsch");
    const char *falseKeys[] = {
        "showHiddenFiles",           "confirmDelete",          "confirmOverwrite",  "autoRetryFailedTransfers",
        "showTransferNotifications", "rememberWindowPosition", "autoSyncOnStartup", "checkForUpdates"};
    // The default of true makes a missing key fail; with the usual false it would pass unnoticed.
    for (const char *key : falseKeys) EXPECT_FALSE(json.value(key).toBool(true)) << key;
    EXPECT_TRUE(json.value("askDownloadLocation").toBool());
    EXPECT_TRUE(json.value("debugMode").toBool());
    EXPECT_EQ(json.value("updateChannel").toString(), "dev");
    EXPECT_EQ(wrapper->updateChannelLabel(), "Developer");
    EXPECT_EQ(json.value("logLevel").toString(), "WARNING");
    EXPECT_EQ(wrapper->themeIndex(), 2);

    // "System" stores no language.
    wrapper->setLanguageIndex(0);
    // isNull is false for an absent key, so this requires the key to be stored with an explicit
    // null.
    EXPECT_TRUE(stored().value("locale").isNull());
    EXPECT_EQ(wrapper->languageLabel(), "System");

    wrapper->setLanguageIndex(3);
    wrapper->reset();
    EXPECT_EQ(settings->state(), SettingsModel{});
    const QJsonObject reset = stored();
    EXPECT_EQ(reset.value("themeMode").toString(), "system");
    EXPECT_TRUE(reset.contains("locale") && reset.value("locale").isNull());
    EXPECT_TRUE(reset.value("showHiddenFiles").toBool());
    EXPECT_EQ(wrapper->themeIndex(), 0);
    EXPECT_EQ(wrapper->languageIndex(), 0);
}

// A cancelled picker returns false and leaves the setting alone; a chosen folder is stored,
// remembered and used as the start of the next pick.
TEST_F(SettingsWrapperTest, DefaultFolderIsPickedStartingInTheCurrentOneAndRemembered)
{
    EXPECT_FALSE(wrapper->downloadFolderSet());
    EXPECT_EQ(wrapper->downloadFolderText(), "Not set");

    picker->answerFolder(std::nullopt);
    EXPECT_FALSE(await(wrapper->pickDownloadFolderNow()));
    EXPECT_FALSE(settings->state().defaultDownloadPath.has_value());

    picker->answerFolder(dir.path());
    EXPECT_TRUE(await(wrapper->pickDownloadFolderNow()));
    EXPECT_EQ(stored().value("defaultDownloadPath").toString(), dir.path());
    // One entry only: the cancelled pick before it must not be remembered.
    EXPECT_EQ(remembered, QStringList{dir.path()});
    EXPECT_TRUE(wrapper->downloadFolderSet());
    EXPECT_EQ(wrapper->downloadFolderText(), dir.path());

    picker->answerFolder(std::nullopt);
    await(wrapper->pickDownloadFolderNow());
    ASSERT_EQ(picker->folderRequests().size(), 3);
    EXPECT_EQ(picker->folderRequests()[0].title, "Select default download folder");
    EXPECT_EQ(picker->folderRequests()[0].startFolder, "");
    EXPECT_EQ(picker->folderRequests()[2].startFolder, dir.path());
}

TEST_F(SettingsWrapperTest, AccountRowsFollowTheSession)
{
    EXPECT_TRUE(wrapper->signedIn());
    EXPECT_EQ(wrapper->accountName(), "ann@example.com");
    EXPECT_EQ(wrapper->lastSyncText(), "Last sync: Never");
    EXPECT_EQ(wrapper->pendingText(), "");

    int changes = 0;
    QObject::connect(wrapper.get(), &SettingsScreenWrapper::changed, [&changes] { ++changes; });
    account.email.clear();
    account.pendingOperations = 2;
    account.lastSyncAt = QDateTime::fromString(QStringLiteral("2026-03-10T11:55:00Z"), Qt::ISODate);
    wrapper->accountChanged();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(wrapper->accountName(), "User");
    EXPECT_EQ(wrapper->pendingText(), "2 pending");
    EXPECT_EQ(wrapper->lastSyncText(), "Last sync: 5 min ago");

    account.signedIn = false;
    wrapper->accountChanged();
    EXPECT_FALSE(wrapper->signedIn());
    EXPECT_FALSE(await(wrapper->syncNowTask())) << "no sync while signed out";
    // The wrapper refuses by itself; the account callback is not even called.
    EXPECT_EQ(syncs, 0);
}

TEST_F(SettingsWrapperTest, NavigationAndLegalPages)
{
    // The /login case comes last because signedOut() lasts for the rest of the test, and the other
    // pages are opened as a signed-in user.
    const std::pair<std::function<void()>, const char *> cases[] = {
        {[&] { wrapper->manageTrustedServers(); }, "/settings/trusted-servers"},
        {[&] { wrapper->changePassword(); }, "/change-password"},
        {[&] { wrapper->recoveryKey(); }, "/recovery-key-setup"},
        {[&] {
             signedOut();
             wrapper->signIn();
         },
         "/login"},
    };
    for (const auto &[action, location] : cases) {
        action();
        EXPECT_TRUE(navigatedTo(location)) << location << " got " << router->location().toStdString();
    }
    wrapper->openTerms();
    wrapper->openPrivacy();
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://example.org/terms"), QUrl("https://example.org/privacy")}));
}

TEST_F(SettingsWrapperTest, SignOutAsksFirstThenGoesToSignIn)
{
    Messages messages;
    dialogs->answerConfirm(false);
    EXPECT_FALSE(await(wrapper->signOutNow()));
    EXPECT_EQ(signOuts, 0);

    dialogs->answerConfirm(true);
    EXPECT_TRUE(await(wrapper->signOutNow()));
    EXPECT_EQ(signOuts, 1);
    // Possible because the sign-out callback has already told the router that the session ended.
    EXPECT_TRUE(navigatedTo("/login"));
    ASSERT_EQ(dialogs->confirmRequests().size(), 2);
    EXPECT_EQ(dialogs->confirmRequests()[1].title, "Sign out?");
    EXPECT_EQ(dialogs->confirmRequests()[1].confirmLabel, "Logout");
    // One message for two attempts: the declined one stays silent.
    ASSERT_EQ(messages.posted.size(), 1);
    EXPECT_EQ(messages.posted[0].text, "Logged out successfully");
    EXPECT_EQ(messages.posted[0].durationMs, 4000);
}

// Goes through five attempts on one wrapper: question dismissed, password cancelled, service
// refuses, service throws, success. Each needs the one before it to have left the wrapper ready.
TEST_F(SettingsWrapperTest, DeleteAccountConfirmsAsksThePasswordAndReports)
{
    Messages messages;
    // Dismissed, then cancelled at the password: nothing is deleted.
    dialogs->answerChoice(std::nullopt);
    EXPECT_FALSE(await(wrapper->deleteAccountNow()));
    // Index 1 is the button that goes on to the password; dismissing gives no index at all.
    dialogs->answerChoice(1);
    dialogs->cancelInput();
    EXPECT_FALSE(await(wrapper->deleteAccountNow()));
    EXPECT_TRUE(passwords.isEmpty());

    const ChoiceDialogRequest &question = dialogs->choiceRequests().at(0);
    EXPECT_EQ(question.title, "Delete Account");
    EXPECT_TRUE(question.styledMessage);
    EXPECT_TRUE(question.message.startsWith("<b>Are you sure you want to delete your account?</b>"));
    EXPECT_TRUE(question.message.contains(QString::fromUtf8("\xe2\x80\xa2 Your server configurations")));
    EXPECT_TRUE(question.message.contains("<i>Account: ann@example.com</i>"));
    EXPECT_EQ(question.buttons.size(), 2);
    EXPECT_TRUE(question.danger);

    // An empty password is refused by the dialog; the typed one is used.
    dialogs->answerChoice(1);
    dialogs->answerInput(QStringList{QString(), QStringLiteral("hunter2")});
    deleteSucceeds = false;
    EXPECT_FALSE(await(wrapper->deleteAccountNow()));
    // A single entry shows that the empty first answer never reached the service, nor did the two
    // earlier attempts.
    EXPECT_EQ(passwords, QStringList{"hunter2"});
    EXPECT_TRUE(deletingSeen) << "busy while the request runs";
    EXPECT_FALSE(wrapper->deleting());
    const auto &input = dialogs->inputRecords().last();
    EXPECT_TRUE(input.request.obscureText);
    EXPECT_EQ(input.errors, QStringList{"Password is required"});
    // The service only answered false, so a general text is shown; when it throws, as below, the
    // exception's own text is.
    EXPECT_EQ(messages.texts().last(), "Failed to delete account. Please try again or contact support.");
    EXPECT_EQ(messages.posted.last().durationMs, 3000);

    deleteThrows = true;
    dialogs->answerChoice(1);
    dialogs->answerInput(QStringLiteral("hunter2"));
    EXPECT_FALSE(await(wrapper->deleteAccountNow()));
    EXPECT_EQ(messages.texts().last(), "service unreachable");
    // The exception must not skip the step that ends the busy state.
    EXPECT_FALSE(wrapper->deleting());

    deleteThrows = false;
    deleteSucceeds = true;
    dialogs->answerChoice(1);
    dialogs->answerInput(QStringLiteral("hunter2"));
    EXPECT_TRUE(await(wrapper->deleteAccountNow()));
    EXPECT_TRUE(navigatedTo("/login"));
    EXPECT_EQ(messages.texts().last(), "Account deleted successfully");
    EXPECT_EQ(messages.posted.last().durationMs, 2000);
    // Checks all messages of the test, since the failing paths can pass on texts made elsewhere.
    for (const auto &m : messages.posted) EXPECT_FALSE(m.text.contains("hunter2")) << "the password is never shown";
}

TEST_F(SettingsWrapperTest, SyncReportsWhatWentWrong)
{
    Messages messages;
    EXPECT_TRUE(await(wrapper->syncNowTask()));
    // A successful sync stays silent; the failure below posts a message.
    EXPECT_TRUE(messages.posted.isEmpty());
    syncOutcome = {false, SettingsSyncError::offline, std::nullopt};
    EXPECT_FALSE(await(wrapper->syncNowTask()));
    ASSERT_EQ(messages.posted.size(), 1);
    EXPECT_EQ(messages.posted[0].text, "No internet connection");
    EXPECT_EQ(messages.posted[0].durationMs, 4000);
    EXPECT_EQ(syncs, 2);
}

TEST_F(SettingsWrapperTest, CheckNowReportsTheUpdaterOutcome)
{
    Messages messages;
    QObject context;
    // Nothing offered.
    EXPECT_FALSE(await(wrapper->checkNowTask(&context)));
    ASSERT_EQ(messages.posted.size(), 2);
    EXPECT_TRUE(messages.posted[0].busy);
    EXPECT_EQ(messages.posted[0].text, "Checking for updates...");
    EXPECT_EQ(messages.posted[0].durationMs, 10000);
    EXPECT_EQ(messages.posted[1].text, "You are running the latest version!");
    EXPECT_EQ(messages.posted[1].durationMs, 3000);

    // A failed check: the error is cleared and said.
    updates->failed = true;
    // checkManually answers false here just as before; the updater's error state alone turns the
    // result into a failure message.
    EXPECT_FALSE(await(wrapper->checkNowTask(&context)));
    // Clearing also switches failed off in the fake, so the next check starts without an error.
    EXPECT_EQ(updates->cleared, 1);
    EXPECT_EQ(messages.texts().last(), "Could not check for updates");

    // An update: its dialog opens over the screen.
    updates->offer = true;
    EXPECT_TRUE(await(wrapper->checkNowTask(&context)));
    EXPECT_EQ(updates->dialogsOpened, QList<QObject *>{&context});
    EXPECT_EQ(updates->checks, 3);

    // Without an updater the section stays and the check says it could not be made.
    updates->shown = false;
    // An updater that exists may hide its section; a missing one may not, as the next lines show.
    EXPECT_FALSE(wrapper->updatesShown());
    // The wrapper is not told of this, so it has to notice by itself that the updater is gone.
    updates.reset();
    EXPECT_TRUE(wrapper->updatesShown());
    EXPECT_FALSE(await(wrapper->checkNowTask(&context)));
    EXPECT_EQ(messages.texts().last(), "Could not check for updates");
}
