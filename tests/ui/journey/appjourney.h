/*
 * Drives the complete application from inside a test process. SetUp starts the account service,
 * publishes its address and the data folder through the environment, and only then creates the QML
 * engine and the Startup object. startApp runs the start-up and fills in window and router, so it
 * must come before any step that clicks, types or waits for a screen. The larger steps, such as
 * registering an account or adding a server, are chains of these small ones, and they wait for the
 * router and the transition to settle before touching the next screen.
 */
#pragma once
// The application as a user starts it, for tests that walk through its
// screens: start-up builds everything on an empty data folder against the
// real account service, on the test's own X server with a real keyring.
// Controls are found by objectName and clicked or typed into; screenshots of
// both themes go to the test artefacts.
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

namespace journey {

using namespace varnex::testpeers;
using testing_support::waitUntil;


// Depth first, parent before child, and the first match wins. A hidden item hides its whole
// subtree from the search, so null means "not on show" as well as "not there". A null start also
// gives null, so lookups can be chained.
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
    // Searching on from at + 1 steps past the match just counted. A log with one "Failed password
    // for" and one "Accepted password for" line gives 2.
    for (size_t at = log.find("password for"); at != std::string::npos; at = log.find("password for", at + 1)) ++count;
    return count;
}

// PASS is the FTP command that carries the password, so its presence in the log shows that the
// client got as far as sending one.
bool ftpLogHasPassword(const FtpServer &ftp) { return ftp.log().find("PASS") != std::string::npos; }

// Helpers that use ASSERT return void, because a fatal assertion leaves the function with a plain
// return. It ends only that helper, not the test that called it.
class AppJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test needs its own X server";
        ASSERT_TRUE(QFile::exists(AccountDaemon::binary())) << AccountDaemon::binary().toStdString();
        // The service must be running before its address is read below; on failure its own output
        // becomes the message.
        ASSERT_TRUE(daemon.start()) << daemon.output().toStdString();
        ASSERT_TRUE(dataDir.isValid());
        // What start-up reads from the environment: an empty data folder and the service.
        qputenv("VARNEX_DATA_DIR", QFile::encodeName(dataDir.path()));
        qputenv("VARNEX_ACCOUNT_URL", daemon.url().toUtf8());
        // Makes the fixture's registry the one the application uses, so that registry.get in a
        // test reaches the same objects as the screens do. It has to be set before Startup is
        // created.
        ServiceRegistry::setInstance(&registry);
        qml = std::make_unique<QQmlApplicationEngine>();
        startup = std::make_unique<Startup>(AppOptions{}, qml.get());
    }
    void TearDown() override
    {
        // The engine goes first, taking the window and its screens with it while the objects they
        // use still exist. Startup was given a bare pointer to this engine and follows at once.
        qml.reset();
        startup.reset();
        // Pending writes reach the data folder before the registry lets go of the store. isAlive
        // is asked first because a test that failed early may never have opened one.
        if (registry.isAlive(boxStoreProvider.name)) registry.get(boxStoreProvider)->flush().waitForFinished();
        registry.clear();
        // The registry is a member and is about to be destroyed, so the global pointer must not
        // keep it.
        ServiceRegistry::setInstance(nullptr);
    }

    // Before startApp has found the window there is nothing to search, and the answer is null.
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
                // A screen can be in the tree while it is still sliding in, where a click would
                // miss. It counts as shown only when the view is idle, the router has finished and
                // its left edge is at the window's.
                return view && screen && !QQmlProperty::read(view, QStringLiteral("busy")).toBool() &&
                       !router->isNavigating() && qFuzzyIsNull(screen->mapToScene(QPointF(0, 0)).x());
            },
            std::chrono::seconds(60));
    }
    bool landsOn(const QString &location)
    {
        // Checks the route alone. Whether the matching screen is drawn yet is for showScreen to
        // say.
        return waitUntil([&] { return !router->isNavigating() && router->location() == location; },
                         std::chrono::seconds(60));
    }
    void click(QQuickItem *i)
    {
        ASSERT_TRUE(i);
        // A click on a disabled item would simply have no effect and show up much later as a
        // timeout, so it fails here with the item's name.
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
        // The named item is a wrapper; its "field" property gives the inner input that takes the
        // focus and the keys.
        auto *input = qvariant_cast<QQuickItem *>(QQmlProperty::read(f, QStringLiteral("field")));
        ASSERT_TRUE(input) << field.toStdString();
        click(input);
        ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); })) << field.toStdString();
        // Selecting everything and deleting it means a prefilled value is replaced, not extended.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Backspace);
        for (const QChar c : value) QTest::keyClick(window, c.toLatin1());
        // Read from the wrapper, which shows that the typed text has also reached the property the
        // screen works with. Characters go out as Latin-1, so a value outside that set would fail
        // here.
        EXPECT_EQ(QQmlProperty::read(f, QStringLiteral("text")).toString(), value) << field.toStdString();
    }
    void enter() { QTest::keyClick(window, Qt::Key_Return); }
    // Every focusable button and text input on the window has an accessible name.
    void expectAccessibleNames(const QString &screenName)
    {
        // A std::function, because the visitor calls itself for the children. Hidden subtrees are
        // skipped, and so are controls that Tab does not reach.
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
        // Goes through the settings object, not straight to the QML theme, so the path from
        // setting to colours is exercised too.
        registry.get(settingsProvider)->setThemeMode(dark ? AppThemeMode::dark : AppThemeMode::light);
        testing_support::spin(std::chrono::milliseconds(700)); // the theme's colour animation
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(QDir(testing_support::artifactDir()).filePath(artifactPrefix + name)));
    }
    void bothThemes(const QString &screen)
    {
        shot(screen + QStringLiteral("_light.png"), false);
        shot(screen + QStringLiteral("_dark.png"), true);
        // Leaves the light theme behind, with time for the colours to change back before the next
        // step.
        registry.get(settingsProvider)->setThemeMode(AppThemeMode::light);
        testing_support::spin(std::chrono::milliseconds(400));
    }
    QQuickItem *card(const QString &name) const { return item(QStringLiteral("serverCard:") + name); }
    int cardState(const QString &name) const
    {
        QQuickItem *c = card(name);
        QQuickItem *indicator = c ? itemIn(c, QStringLiteral("connectionIndicator")) : nullptr;
        // -1 means that the card or its indicator is not on show, which keeps that case apart from
        // the states the indicator reports itself. addThroughPrompt takes 2 as connected.
        return indicator ? QQmlProperty::read(indicator, QStringLiteral("connectionState")).toInt() : -1;
    }
    QString fingerprintShown() const
    {
        QQuickItem *block = item(QStringLiteral("presentedFingerprint"));
        // Searched only inside the block of the presented key, so a fingerprint shown elsewhere on
        // the window is not picked up.
        QQuickItem *value = block ? itemIn(block, QStringLiteral("fingerprintValue")) : nullptr;
        return value ? QQmlProperty::read(value, QStringLiteral("text")).toString() : QString();
    }
    void fillForm(const QString &name, const QString &protocolKey, uint16_t port)
    {
        // The protocol is chosen before anything is typed, so the port typed afterwards has the
        // last word. Testing and saving are left to the caller.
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
            // Looked up again on each attempt, since a rebuilt list has new card items. Three
            // attempts of five seconds make about 15 seconds at most; the caller then checks the
            // state it needs.
            QQuickItem *c = card(name);
            ASSERT_TRUE(c) << name.toStdString();
            click(itemIn(c, QStringLiteral("testButton")));
            if (waitUntil([&] { return cardState(name) != 0; }, std::chrono::seconds(5))) return;
        }
    }
    // Test connection, the prompt with the fingerprint, accept, save; the
    // server opens in the browser; then (backToList) the list, where testing
    // it again asks nothing.
    void addThroughPrompt(const QString &name, const std::string &fingerprint, const std::function<bool()> &noPassword,
                          const QString &shotName, bool backToList = true)
    {
        // Expects the server editor to be open and filled in. noPassword asks the server's side
        // whether no password has arrived, and it is called once before and once after the key is
        // accepted.
        click(QStringLiteral("testConnectionButton"));
        ASSERT_TRUE(
            waitUntil([&] { return item(QStringLiteral("acceptButton")) != nullptr; }, std::chrono::seconds(60)));
        testing_support::spin(std::chrono::milliseconds(400)); // the dialog's entry animation
        // The expected value comes from the caller, so the dialog is compared with something other
        // than the application's own idea of the key.
        EXPECT_EQ(fingerprintShown().toStdString(), fingerprint);
        bothThemes(shotName);
        // The prompt is up: the server has seen no password yet.
        EXPECT_TRUE(noPassword());
        click(QStringLiteral("acceptButton"));
        ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("testBannerText")) == "Connection successful!"; },
                              std::chrono::seconds(60)))
            << text(QStringLiteral("testBannerText")).toStdString();
        // The same probe has to change its answer now. Without this, a probe that could never see
        // a password would let the check above pass.
        EXPECT_FALSE(noPassword());
        // The prompt must be gone before the save button beneath it can be clicked.
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("acceptButton")) == nullptr; }));
        click(QStringLiteral("saveButton"));
        // Only the start of the route is compared, because the rest of it is not known here.
        ASSERT_TRUE(waitUntil([&] { return router->location().startsWith("/browser/"); }, std::chrono::seconds(30)))
            << router->location().toStdString();
        // A saved server opens in the browser, which connects to it.
        ASSERT_TRUE(showScreen(QStringLiteral("fileBrowserScreen"))) << router->location().toStdString();
        if (!backToList) return;
        router->go(QStringLiteral("/servers"));
        ASSERT_TRUE(showScreen(QStringLiteral("serversListScreen"))) << router->location().toStdString();
        ASSERT_TRUE(waitUntil([&] { return card(name) != nullptr; })) << name.toStdString();
        testCard(name);
        // Accepted already: no second prompt, and the card turns to connected.
        ASSERT_TRUE(waitUntil([&] { return cardState(name) == 2; }, std::chrono::seconds(60)))
            << name.toStdString() << " " << cardState(name);
        EXPECT_FALSE(item(QStringLiteral("acceptButton")));
    }

    // Start-up as the application runs it; the window's first screen is the splash.
    void startApp(bool *splashSeen = nullptr)
    {
        bool started = false;
        std::optional<int> exitCode;
        // The Startup object is the context of the connection, so the callback is not called once
        // that object is gone.
        QCoro::connect(startup->run(), startup.get(), [&](std::optional<int> code) {
            exitCode = code;
            started = true;
        });
        ASSERT_TRUE(waitUntil(
            [&] {
                // The window appears while start-up is still running, so it is picked up inside
                // the wait; otherwise the splash would be over before anyone could look for it.
                if (!window && !qml->rootObjects().isEmpty())
                    window = qobject_cast<QQuickWindow *>(qml->rootObjects().first());
                // Photographed once, on the first poll that finds it. The flag is only ever set to
                // true here, so the caller must pass it in as false.
                if (splashSeen && window && item(QStringLiteral("splashScreen")) && !*splashSeen) {
                    *splashSeen = true;
                    window->grabWindow().save(
                        QDir(testing_support::artifactDir()).filePath(artifactPrefix + QStringLiteral("splash.png")));
                }
                return started;
            },
            std::chrono::seconds(60)));
        // An empty code means that the application carries on; a value means that it wants to
        // exit. The value is read for the message only when there is one.
        ASSERT_FALSE(exitCode) << *exitCode;
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->isVisible());
        // Taken after start-up has finished; the waits above use the router and need it set.
        router = registry.get(appRouterProvider);
    }
    // The recovery key: the account password again, the key, ticked as saved.
    void setUpRecoveryKey(const QString &password)
    {
        ASSERT_TRUE(showScreen(QStringLiteral("recoveryKeySetupScreen"))) << router->location().toStdString();
        type(QStringLiteral("currentPasswordField"), password);
        enter();
        ASSERT_TRUE(
            waitUntil([&] { return item(QStringLiteral("recoveryKeyText")) != nullptr; }, std::chrono::seconds(60)));
        EXPECT_EQ(text(QStringLiteral("recoveryKeyText")).size(), 39);
        if (shotsOfEveryScreen) bothThemes(QStringLiteral("recovery_key"));
        click(QStringLiteral("savedCheckBox"));
        // Ticking the box is what enables the button, and click refuses a disabled item, so the
        // change is waited for.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *next = item(QStringLiteral("continueButton"));
            return next && next->isEnabled();
        }));
        click(QStringLiteral("continueButton"));
    }
    // Welcome -> sign in -> registration -> recovery key -> the first server's editor.
    void registerAccount(const QString &email, const QString &password)
    {
        ASSERT_TRUE(showScreen(QStringLiteral("welcomeScreen"))) << router->location().toStdString();
        if (shotsOfEveryScreen) {
            expectAccessibleNames(QStringLiteral("welcomeScreen"));
            bothThemes(QStringLiteral("welcome"));
        }
        click(QStringLiteral("getStartedButton"));
        ASSERT_TRUE(showScreen(QStringLiteral("loginScreen")));
        if (shotsOfEveryScreen) bothThemes(QStringLiteral("login"));
        click(QStringLiteral("signUpLink"));
        ASSERT_TRUE(showScreen(QStringLiteral("registerScreen")));
        // The server editor has fields with these names too. Waiting for the register screen to
        // settle first makes sure that the lookup finds the right ones.
        type(QStringLiteral("nameField"), QStringLiteral("New Comer"));
        type(QStringLiteral("emailField"), email);
        type(QStringLiteral("passwordField"), password);
        type(QStringLiteral("confirmPasswordField"), password);
        if (shotsOfEveryScreen) bothThemes(QStringLiteral("register"));
        click(QStringLiteral("createAccountButton"));
        setUpRecoveryKey(password);
        // First the route, then the drawn screen, so a failure tells a wrong destination from a
        // screen that did not appear.
        ASSERT_TRUE(landsOn(QStringLiteral("/servers/add")));
        ASSERT_TRUE(showScreen(QStringLiteral("serverEditorScreen")));
    }

    // Put in front of each picture's file name, so tests that set different values do not
    // overwrite one another's pictures.
    QString artifactPrefix = QStringLiteral("journey_");
    // When false, registration and recovery key setup run without pictures, and the check of
    // accessible names on the welcome screen is skipped as well. The pictures of the fingerprint
    // prompt are taken either way.
    bool shotsOfEveryScreen = true;
    // Declared first and so destroyed last: the service outlives the application objects that talk
    // to it.
    AccountDaemon daemon;
    QTemporaryDir dataDir;
    ServiceRegistry registry;
    std::unique_ptr<QQmlApplicationEngine> qml;
    std::unique_ptr<Startup> startup;
    // Shared ownership keeps the router valid for the fixture even after the registry has been
    // cleared.
    std::shared_ptr<AppRouter> router;
    // Not owned: it is a root object of the QML engine and ends when TearDown resets that engine.
    QQuickWindow *window = nullptr;
};

} // namespace journey
