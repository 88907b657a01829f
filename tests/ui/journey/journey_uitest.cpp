// A newcomer's whole path, on a real X server with a real keyring: the
// application built by its own start-up sequence (composition root, the root
// window, the real router and its redirects) on an empty data folder, the
// real account service, OpenSSH sshd and vsftpd (explicit FTPS) on 127.0.0.1.
// Splash, welcome, registration, recovery key, sign out from the server list,
// sign in, then an SFTP and an FTPS server added through the editor with the
// trust prompt. Every step is a click or key press on a control found by its
// objectName; the peers' logs prove no password left before the prompt was
// accepted. Screenshots of the screens in both themes go to the test artefacts.
#include "accountdaemon.h"
#include "base/store/box.h"
#include "base/store/boxstore.h"
#include "core/router/approuter.h"
#include "core/servers/serversrepository.h"
#include "core/settings/settingsnotifier.h"
#include "features/auth/authnotifier.h"
#include "features/servers/serversnotifier.h"
#include "peers.h"
#include "shell/compositionroot.h"
#include "shell/startup.h"
#include "testsupport.h"

#include <QAccessible>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <gtest/gtest.h>

using namespace varnex::testpeers;
using testing_support::waitUntil;

namespace {

const QString email = QStringLiteral("journey@example.org");
const QString accountPassword = QStringLiteral("journey pass phrase 1");

QQuickItem *findBelow(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findBelow(child, name)) return found;
    return nullptr;
}

// How many times sshd logged a password attempt, accepted or not.
size_t sshPasswordAttempts(const SshServer &ssh)
{
    const std::string log = ssh.log();
    size_t count = 0;
    for (size_t at = log.find("password for"); at != std::string::npos; at = log.find("password for", at + 1)) ++count;
    return count;
}

bool ftpLogHasPassword(const FtpServer &ftp) { return ftp.log().find("PASS") != std::string::npos; }

class NewcomerJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test needs its own X server";
        ASSERT_TRUE(QFile::exists(AccountDaemon::binary())) << AccountDaemon::binary().toStdString();
        ASSERT_TRUE(daemon.start()) << daemon.output().toStdString();
        ASSERT_TRUE(dataDir.isValid());
        // What start-up reads from the environment: an empty data folder and the service.
        qputenv("VARNEX_DATA_DIR", QFile::encodeName(dataDir.path()));
        qputenv("VARNEX_ACCOUNT_URL", daemon.url().toUtf8());
        ServiceRegistry::setInstance(&registry);
        qml = std::make_unique<QQmlApplicationEngine>();
        startup = std::make_unique<Startup>(AppOptions{}, qml.get());
    }
    void TearDown() override
    {
        qml.reset();
        startup.reset();
        if (registry.isAlive(boxStoreProvider.name)) registry.get(boxStoreProvider)->flush().waitForFinished();
        registry.clear();
        ServiceRegistry::setInstance(nullptr);
    }

    QQuickItem *item(const QString &name) const { return window ? findBelow(window->contentItem(), name) : nullptr; }
    QQuickItem *itemIn(QQuickItem *root, const QString &name) const { return findBelow(root, name); }
    QString text(const QString &name) const
    {
        QQuickItem *i = item(name);
        return i ? QQmlProperty::read(i, QStringLiteral("text")).toString() : QString();
    }
    // Waits for a routed screen and the end of the router view's transition.
    bool showScreen(const QString &name)
    {
        return waitUntil(
            [&] {
                QQuickItem *view = item(QStringLiteral("routerView"));
                QQuickItem *screen = item(name);
                return view && screen && !QQmlProperty::read(view, QStringLiteral("busy")).toBool() &&
                       !router->isNavigating() && qFuzzyIsNull(screen->mapToScene(QPointF(0, 0)).x());
            },
            std::chrono::seconds(60));
    }
    bool landsOn(const QString &location)
    {
        return waitUntil([&] { return !router->isNavigating() && router->location() == location; },
                         std::chrono::seconds(60));
    }
    void click(QQuickItem *i)
    {
        ASSERT_TRUE(i);
        ASSERT_TRUE(i->isEnabled()) << i->objectName().toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    void click(const QString &name)
    {
        QQuickItem *i = item(name);
        ASSERT_TRUE(i) << name.toStdString() << " at " << router->location().toStdString();
        click(i);
    }
    // Replaces the text of a kit text field by typing.
    void type(const QString &field, const QString &value)
    {
        QQuickItem *f = item(field);
        ASSERT_TRUE(f) << field.toStdString();
        auto *input = qvariant_cast<QQuickItem *>(QQmlProperty::read(f, QStringLiteral("field")));
        ASSERT_TRUE(input) << field.toStdString();
        click(input);
        ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); })) << field.toStdString();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar c : value) QTest::keyClick(window, c.toLatin1());
        EXPECT_EQ(QQmlProperty::read(f, QStringLiteral("text")).toString(), value) << field.toStdString();
    }
    void enter() { QTest::keyClick(window, Qt::Key_Return); }
    // Every focusable button and text input on the window has an accessible name.
    void expectAccessibleNames(const QString &screenName)
    {
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *i) {
            if (!i->isVisible()) return;
            const bool control = i->inherits("QQuickAbstractButton") || i->inherits("QQuickTextInput");
            if (control && i->activeFocusOnTab()) {
                QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
                EXPECT_TRUE(a && !a->text(QAccessible::Name).isEmpty())
                    << "no accessible name: " << i->metaObject()->className() << " " << i->objectName().toStdString()
                    << " on " << screenName.toStdString();
            }
            for (QQuickItem *child : i->childItems()) visit(child);
        };
        if (QQuickItem *screen = item(screenName)) visit(screen);
    }
    // The theme as the user picks it in the settings.
    void shot(const QString &name, bool dark)
    {
        registry.get(settingsProvider)->setThemeMode(dark ? AppThemeMode::dark : AppThemeMode::light);
        testing_support::spin(std::chrono::milliseconds(700)); // the theme's colour animation
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(QDir(testing_support::artifactDir()).filePath(QStringLiteral("journey_") + name)));
    }
    void bothThemes(const QString &screen)
    {
        shot(screen + QStringLiteral("_light.png"), false);
        shot(screen + QStringLiteral("_dark.png"), true);
        registry.get(settingsProvider)->setThemeMode(AppThemeMode::light);
        testing_support::spin(std::chrono::milliseconds(400));
    }
    QQuickItem *card(const QString &name) const { return item(QStringLiteral("serverCard:") + name); }
    int cardState(const QString &name) const
    {
        QQuickItem *c = card(name);
        QQuickItem *indicator = c ? itemIn(c, QStringLiteral("connectionIndicator")) : nullptr;
        return indicator ? QQmlProperty::read(indicator, QStringLiteral("connectionState")).toInt() : -1;
    }
    QString fingerprintShown() const
    {
        QQuickItem *block = item(QStringLiteral("presentedFingerprint"));
        QQuickItem *value = block ? itemIn(block, QStringLiteral("fingerprintValue")) : nullptr;
        return value ? QQmlProperty::read(value, QStringLiteral("text")).toString() : QString();
    }
    void fillForm(const QString &name, const QString &protocolKey, uint16_t port)
    {
        click(QStringLiteral("protocol_") + protocolKey);
        type(QStringLiteral("nameField"), name);
        type(QStringLiteral("hostField"), QStringLiteral("127.0.0.1"));
        type(QStringLiteral("portField"), QString::number(port));
        type(QStringLiteral("usernameField"), QString::fromStdString(testAccount().user));
        type(QStringLiteral("passwordField"), QString::fromStdString(testAccount().password));
    }
    // Clicks the card's test button; again when a list rebuild swallowed the click.
    void testCard(const QString &name)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QQuickItem *c = card(name);
            ASSERT_TRUE(c) << name.toStdString();
            click(itemIn(c, QStringLiteral("testButton")));
            if (waitUntil([&] { return cardState(name) != 0; }, std::chrono::seconds(5))) return;
        }
    }
    // Test connection, the prompt with the fingerprint, accept, save; then
    // back to the list through the screen the server opens on.
    void addThroughPrompt(const QString &name, const std::string &fingerprint, const std::function<bool()> &noPassword,
                          const QString &shotName)
    {
        click(QStringLiteral("testConnectionButton"));
        ASSERT_TRUE(
            waitUntil([&] { return item(QStringLiteral("acceptButton")) != nullptr; }, std::chrono::seconds(60)));
        testing_support::spin(std::chrono::milliseconds(400)); // the dialog's entry animation
        EXPECT_EQ(fingerprintShown().toStdString(), fingerprint);
        bothThemes(shotName);
        // The prompt is up: the server has seen no password yet.
        EXPECT_TRUE(noPassword());
        click(QStringLiteral("acceptButton"));
        ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("testBannerText")) == "Connection successful!"; },
                              std::chrono::seconds(60)))
            << text(QStringLiteral("testBannerText")).toStdString();
        EXPECT_FALSE(noPassword());
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("acceptButton")) == nullptr; }));
        click(QStringLiteral("saveButton"));
        ASSERT_TRUE(waitUntil([&] { return router->location().startsWith("/browser/"); }, std::chrono::seconds(30)))
            << router->location().toStdString();
        // The browser is not built yet: its place is the error screen, and its
        // "go home" leads to the signed-in home, which is this same browser
        // again (the first saved server's). No control leads to the list from
        // here, so the test goes there by its location.
        ASSERT_TRUE(showScreen(QStringLiteral("errorScreen"))) << router->location().toStdString();
        router->go(QStringLiteral("/servers"));
        ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen"))) << router->location().toStdString();
        ASSERT_TRUE(waitUntil([&] { return card(name) != nullptr; })) << name.toStdString();
        testCard(name);
        // Accepted already: no second prompt, and the card turns to connected.
        ASSERT_TRUE(waitUntil([&] { return cardState(name) == 2; }, std::chrono::seconds(60)))
            << name.toStdString() << " " << cardState(name);
        EXPECT_FALSE(item(QStringLiteral("acceptButton")));
    }

    AccountDaemon daemon;
    QTemporaryDir dataDir;
    ServiceRegistry registry;
    std::unique_ptr<QQmlApplicationEngine> qml;
    std::unique_ptr<Startup> startup;
    std::shared_ptr<AppRouter> router;
    QQuickWindow *window = nullptr;
};

} // namespace

TEST_F(NewcomerJourney, FromAnEmptyFolderToTwoTrustedServers)
{
    SshServer ssh;
    FtpServer ftps(FtpServer::Mode::Tls);

    // Start-up as the application runs it; the window's first screen is the splash.
    bool started = false;
    std::optional<int> exitCode;
    QCoro::connect(startup->run(), startup.get(), [&](std::optional<int> code) {
        exitCode = code;
        started = true;
    });
    bool splashSeen = false;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!window && !qml->rootObjects().isEmpty())
                window = qobject_cast<QQuickWindow *>(qml->rootObjects().first());
            if (window && item(QStringLiteral("splashScreen")) && !splashSeen) {
                splashSeen = true;
                window->grabWindow().save(
                    QDir(testing_support::artifactDir()).filePath(QStringLiteral("journey_splash.png")));
            }
            return started;
        },
        std::chrono::seconds(60)));
    ASSERT_FALSE(exitCode) << *exitCode;
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    router = registry.get(appRouterProvider);
    EXPECT_TRUE(splashSeen || item(QStringLiteral("splashScreen"))) << "the first screen is the splash";

    // Splash -> welcome -> sign in -> registration.
    ASSERT_TRUE(showScreen(QStringLiteral("welcomeScreen"))) << router->location().toStdString();
    expectAccessibleNames(QStringLiteral("welcomeScreen"));
    bothThemes(QStringLiteral("welcome"));
    click(QStringLiteral("getStartedButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("loginScreen")));
    bothThemes(QStringLiteral("login"));
    click(QStringLiteral("signUpLink"));
    ASSERT_TRUE(showScreen(QStringLiteral("registerScreen")));
    type(QStringLiteral("nameField"), QStringLiteral("New Comer"));
    type(QStringLiteral("emailField"), email);
    type(QStringLiteral("passwordField"), accountPassword);
    type(QStringLiteral("confirmPasswordField"), accountPassword);
    bothThemes(QStringLiteral("register"));
    click(QStringLiteral("createAccountButton"));

    // The recovery key: the password again, the key, ticked as saved.
    ASSERT_TRUE(showScreen(QStringLiteral("recoveryKeySetupScreen"))) << router->location().toStdString();
    auto auth = registry.get(authProvider);
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    type(QStringLiteral("currentPasswordField"), accountPassword);
    enter();
    ASSERT_TRUE(
        waitUntil([&] { return item(QStringLiteral("recoveryKeyText")) != nullptr; }, std::chrono::seconds(60)));
    EXPECT_EQ(text(QStringLiteral("recoveryKeyText")).size(), 39);
    bothThemes(QStringLiteral("recovery_key"));
    click(QStringLiteral("savedCheckBox"));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *next = item(QStringLiteral("continueButton"));
        return next && next->isEnabled();
    }));
    click(QStringLiteral("continueButton"));

    // No server yet: the editor; cancelled, the empty list with the account menu.
    ASSERT_TRUE(landsOn(QStringLiteral("/servers/add")));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    bothThemes(QStringLiteral("server_editor_first"));
    click(QStringLiteral("cancelButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen"))) << router->location().toStdString();
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("emptyState")) != nullptr; }));
    bothThemes(QStringLiteral("servers_list_empty"));

    // Sign out through the account menu.
    click(QStringLiteral("accountButton"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("signOutItem")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(400)); // the menu's entry animation
    bothThemes(QStringLiteral("account_menu"));
    click(QStringLiteral("signOutItem"));
    // Asked first; confirmed.
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(400));
    bothThemes(QStringLiteral("sign_out_confirm"));
    click(QStringLiteral("confirmButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("loginScreen"))) << router->location().toStdString();
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);

    // Sign in again: the (empty) list.
    type(QStringLiteral("emailField"), email);
    type(QStringLiteral("passwordField"), accountPassword);
    enter();
    ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen"))) << router->location().toStdString();
    EXPECT_EQ(auth->state().email(), email);

    // --- SFTP against sshd.
    click(QStringLiteral("addServerButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    fillForm(QStringLiteral("Journey SSH"), QStringLiteral("sftp"), ssh.port());
    bothThemes(QStringLiteral("server_editor_sftp"));
    ASSERT_EQ(sshPasswordAttempts(ssh), 0u);
    addThroughPrompt(
        QStringLiteral("Journey SSH"), ssh.hostKeyFingerprint(), [&] { return sshPasswordAttempts(ssh) == 0; },
        QStringLiteral("trust_prompt_ssh"));
    EXPECT_NE(ssh.log().find("Accepted password for " + testAccount().user), std::string::npos);
    EXPECT_TRUE(QString::fromStdString(ssh.hostKeyFingerprint()).startsWith("SHA256:"));

    // --- FTPS against vsftpd.
    click(QStringLiteral("addServerButton"));
    ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    fillForm(QStringLiteral("Journey FTPS"), QStringLiteral("ftps"), ftps.port());
    ASSERT_FALSE(ftpLogHasPassword(ftps));
    addThroughPrompt(
        QStringLiteral("Journey FTPS"), ftps.certificateFingerprint(), [&] { return !ftpLogHasPassword(ftps); },
        QStringLiteral("trust_prompt_certificate"));

    // Both servers listed and reachable; the passwords never in the box store.
    // The certificate's SHA-256 as 32 hex pairs.
    EXPECT_EQ(ftps.certificateFingerprint().size(), 32u * 3 - 1);
    // The first one reachable again without a prompt, from the same list.
    testCard(QStringLiteral("Journey SSH"));
    ASSERT_TRUE(waitUntil([&] { return cardState(QStringLiteral("Journey SSH")) == 2; }, std::chrono::seconds(60)));
    EXPECT_FALSE(item(QStringLiteral("acceptButton")));
    EXPECT_EQ(testing_support::await(registry.get(serversProvider)->list()).size(), 2);
    bothThemes(QStringLiteral("servers_list"));
    registry.get(boxStoreProvider)->flush().waitForFinished();
    const QString stored = registry.get(boxStoreProvider)->openBox("servers")->get("servers_list").toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QString::fromStdString(testAccount().password)));
}
