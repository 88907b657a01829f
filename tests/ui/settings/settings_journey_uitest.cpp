// The account rows of the settings screen against the real account service,
// as start-up builds the application, on the test's own X server with a real
// keyring: sign up, open the settings from the server list, sync now, then
// delete the account through the real dialogs, first with a wrong password
// (refused, the account stays) and then with the right one (the account is
// gone from the service and from this device, and the app is back at the
// sign-in screen).
#include "appjourney.h"

#include "features/auth/apiservice.h"

using namespace journey;

namespace {

const QString email = QStringLiteral("settings@example.org");
const QString accountPassword = QStringLiteral("settings pass phrase 1");

class SettingsJourney : public AppJourney
{
protected:
    void SetUp() override
    {
        artifactPrefix = QStringLiteral("settings_journey_");
        shotsOfEveryScreen = false;
        AppJourney::SetUp();
    }
    // Scrolls the settings list so that the control is in view, then clicks it.
    void clickInSettings(const QString &name)
    {
        QQuickItem *flick = item(QStringLiteral("settingsFlick"));
        QQuickItem *target = item(name);
        ASSERT_TRUE(flick && target) << name.toStdString();
        auto *content = qvariant_cast<QQuickItem *>(QQmlProperty::read(flick, QStringLiteral("contentItem")));
        const double y = target->mapToItem(content, QPointF(0, 0)).y();
        const double maxY =
            std::max(0.0, QQmlProperty::read(flick, QStringLiteral("contentHeight")).toDouble() - flick->height());
        QQmlProperty::write(flick, QStringLiteral("contentY"), std::clamp(y - flick->height() / 3, 0.0, maxY));
        testing_support::spin(std::chrono::milliseconds(50));
        click(name);
    }
    // The delete row's flow: the question, then the password.
    void deleteWith(const QString &password)
    {
        clickInSettings(QStringLiteral("deleteAccountButton"));
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("choiceButton1")) != nullptr; }));
        testing_support::spin(std::chrono::milliseconds(250));
        if (!questionShot) {
            shot(QStringLiteral("delete_question_dark.png"), true);
            shot(QStringLiteral("delete_question_light.png"), false);
            questionShot = true;
        }
        click(QStringLiteral("choiceButton1"));
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("inputField")) != nullptr; }));
        testing_support::spin(std::chrono::milliseconds(250));
        type(QStringLiteral("inputField"), password);
        click(QStringLiteral("confirmButton"));
    }
    bool questionShot = false;
};

} // namespace

TEST_F(SettingsJourney, SyncsThenDeletesTheAccountOnlyWithItsPassword)
{
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(registerAccount(email, accountPassword));
    router->go(QStringLiteral("/servers"));
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen")));
    click(QStringLiteral("settingsButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("settingsScreen")));
    EXPECT_EQ(text(QStringLiteral("accountEmail")), email);
    EXPECT_TRUE(item(QStringLiteral("accountManagementSection")));
    expectAccessibleNames(QStringLiteral("settingsScreen"));

    // Sync now: the service answers and the last sync time is set.
    const auto auth = registry.get(authProvider);
    clickInSettings(QStringLiteral("syncButton"));
    EXPECT_TRUE(waitUntil([&] { return auth->state().lastSyncAt.has_value() && !auth->state().isSyncing; },
                          std::chrono::seconds(30)));
    EXPECT_TRUE(waitUntil([&] { return item(QStringLiteral("syncButton")) != nullptr; }));

    // A wrong password: refused, still signed in, the screen stays.
    ASSERT_NO_FATAL_FAILURE(deleteWith(QStringLiteral("not the password 1")));
    EXPECT_TRUE(waitUntil(
        [&] {
            return text(QStringLiteral("snackbarText")) ==
                   QStringLiteral("Failed to delete account. Please try again or contact support.");
        },
        std::chrono::seconds(60)))
        << text(QStringLiteral("snackbarText")).toStdString();
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    EXPECT_EQ(router->location(), QStringLiteral("/settings"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("deleteAccountButton")) != nullptr; }));

    // The right one: the account goes, and with it this device's session.
    ASSERT_NO_FATAL_FAILURE(deleteWith(accountPassword));
    ASSERT_TRUE(landsOn(QStringLiteral("/login")));
    EXPECT_TRUE(waitUntil([&] {
        return text(QStringLiteral("snackbarText")) == QStringLiteral("Account deleted successfully");
    })) << text(QStringLiteral("snackbarText")).toStdString();
    EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);
    EXPECT_FALSE(registry.get(apiServiceProvider)->hasAccessToken());
    EXPECT_TRUE(registry.get(serversRepositoryProvider)->getAllServers().isEmpty());

    // The service no longer knows the account.
    EXPECT_FALSE(testing_support::await(auth->login(email, accountPassword)));
    EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);
}
