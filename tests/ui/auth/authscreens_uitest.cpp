// The welcome and sign-in screens on a real X server, driven through their
// controls (found by objectName, checked for accessible names) against the
// real account service: register, set up the recovery key, sign out, a wrong
// password, sign in, change the password, forgot password, recover with the
// key. Screenshots of every screen in both themes go to the test artefacts.
#include "../look/quickscene.h"
#include "accountdaemon.h"
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/router/approuter.h"
#include "core/secrets/securestore.h"
#include "features/auth/accountserviceconfig.h"
#include "features/auth/authnotifier.h"
#include "l10n/applocalizations.h"
#include "memorysecurestore.h"
#include "shell/compositionroot.h"
#include "shell/routes/featureroutes.h"
#include "shell/sessionrouting.h"
#include "testsupport.h"

#include <QAccessible>
#include <QDir>
#include <QQmlProperty>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// The three passwords meet the form's minimum of 12 characters and differ from each other, so a
// sign-in shows which one is in force.
const QString email = QStringLiteral("newcomer@example.org");
const QString firstPassword = QStringLiteral("first pass phrase 1");
const QString secondPassword = QStringLiteral("second pass phrase 2");
const QString thirdPassword = QStringLiteral("third pass phrase 3");

// Walks the item tree depth first, parents before children. An invisible item cuts off its whole
// subtree, so the visitor sees only what is on show.
void collect(QQuickItem *item, const std::function<void(QQuickItem *)> &visit)
{
    if (!item || !item->isVisible()) return;
    visit(item);
    for (QQuickItem *child : item->childItems()) collect(child, visit);
}

// Gives each test its own daemon object, temporary folder and service registry, with the router
// shown in a real window. The helpers find controls by objectName and act through mouse and key
// events. An ASSERT inside a helper leaves only that helper, not the test, so results that matter
// are asserted again by the caller.
class AuthScreensUi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs and must cope with
        // members that were never set.
        ASSERT_TRUE(QFile::exists(AccountDaemon::binary())) << AccountDaemon::binary().toStdString();
        ASSERT_TRUE(daemon.start()) << daemon.output().toStdString();
        // Installed first, so code that asks ServiceRegistry::instance() during the set-up gets
        // this test's registry.
        ServiceRegistry::setInstance(&registry);
        boxes = std::make_shared<BoxStore>(dir.path());
        registry.set(boxStoreProvider, boxes);
        // Each group gets a store of its own, so a key written in one group is not found in
        // another.
        for (const QString &group :
             {SecureStoreGroups::defaultGroup, SecureStoreGroups::encryption, SecureStoreGroups::credentials})
            registry.set(secureStoreProvider, group,
                         std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>()));
        registry.set(accountServiceConfigProvider,
                     std::make_shared<AccountServiceConfig>(AccountServiceConfig::fromText(daemon.url())));
        registry.set(loggerProvider, std::make_shared<Logger>(LogLevel::error));
        // The tests compare literal English texts, so the language must not depend on the machine.
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));

        // Services are fetched from here on, so the replacements above have to be in the registry
        // already.
        router = registry.get(appRouterProvider);
        router->setErrorPage(QUrl(QStringLiteral("qrc:/qt/qml/Varnex/ErrorScreen.qml")));
        addAuthRoutes(router->routes(), registry);
        connectRouterToSession(*router, registry);
        auth = registry.get(authProvider);
        // The sign-in state is settled before the router starts, so the first route is not chosen
        // on a state that is still loading.
        await(auth->ready());

        scene = std::make_unique<QuickScene>(R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1100; height: 1000
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
    RouterView { objectName: "routerView"; anchors.fill: parent }
})");
        ASSERT_TRUE(scene->loaded());
        // Started only once the scene is loaded, so the RouterView is there to show the first
        // location.
        router->start(QStringLiteral("/"));
    }
    void TearDown() override
    {
        // The scene goes first because its items use the router and the services. The registry is
        // emptied and then detached from the global pointer before the member itself is destroyed.
        scene.reset();
        auth.reset();
        router.reset();
        registry.clear();
        ServiceRegistry::setInstance(nullptr);
        // Waits for pending writes to end before `dir` deletes the folder. `boxes` is null when
        // SetUp stopped early.
        if (boxes) boxes->flush().waitForFinished();
    }

    // The screen with this objectName once it is shown and its transition is over.
    QQuickItem *screen(const QString &name)
    {
        QQuickItem *found = nullptr;
        const bool shown = waitUntil(
            [&] {
                // Looked up again on each poll, so an item that is replaced during a transition is
                // not kept.
                found = scene->findItem(name);
                QQuickItem *view = scene->findItem(QStringLiteral("routerView"));
                return found && view && !view->property("busy").toBool() && !router->isNavigating();
            },
            std::chrono::seconds(30));
        EXPECT_TRUE(shown) << "screen " << name.toStdString() << " not shown; at " << router->location().toStdString();
        return shown ? found : nullptr;
    }
    // Returns the first visible match in depth-first order. With no match it records a failure and
    // returns null, so use visibleIn() where an item may rightly be absent.
    QQuickItem *in(QQuickItem *screenItem, const QString &name)
    {
        QQuickItem *found = nullptr;
        collect(screenItem, [&](QQuickItem *i) {
            if (!found && i->objectName() == name) found = i;
        });
        EXPECT_TRUE(found) << "no visible " << name.toStdString();
        return found;
    }
    // The same search without a recorded failure, which makes it fit for polling and for checking
    // that something is gone.
    bool visibleIn(QQuickItem *screenItem, const QString &name)
    {
        bool found = false;
        collect(screenItem, [&](QQuickItem *i) { found = found || i->objectName() == name; });
        return found;
    }
    void click(QQuickItem *item)
    {
        ASSERT_TRUE(item);
        // A click on a disabled control does nothing, and would otherwise show up only later as a
        // timeout on the next screen.
        ASSERT_TRUE(item->isEnabled()) << item->objectName().toStdString();
        scene->click(item);
    }
    // Focuses the field's text input by a click and replaces its text by typing.
    void type(QQuickItem *screenItem, const QString &field, const QString &text)
    {
        QQuickItem *f = in(screenItem, field);
        ASSERT_TRUE(f);
        // The named item is a wrapper. Its `field` property holds the actual text input, which is
        // what takes the click and the focus.
        auto *input = qvariant_cast<QQuickItem *>(f->property("field"));
        ASSERT_TRUE(input);
        scene->click(input);
        ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); })) << field.toStdString();
        // Selects the old text so that the first key replaces it. With an empty `text` no key
        // follows, so the old content would stay and the check below passes only for a field that
        // was empty already.
        QTest::keyClick(scene->window(), Qt::Key_A, Qt::ControlModifier);
        keys(text);
        // Read from the wrapper, so this also shows that the typed text reached the property the
        // screen uses.
        EXPECT_EQ(f->property("text").toString(), text) << field.toStdString();
    }
    // Types ASCII text into the focused item.
    void keys(const QString &text)
    {
        for (const QChar c : text) QTest::keyClick(scene->window(), c.toLatin1());
    }
    // Goes to whichever item has the focus; after type() that is the field filled last, so the
    // order of the type() calls decides where Enter lands.
    void enter() { QTest::keyClick(scene->window(), Qt::Key_Return); }
    // Every button and text input shown has an accessible name.
    void expectAccessibleNames(QQuickItem *screenItem)
    {
        collect(screenItem, [&](QQuickItem *i) {
            // inherits() follows the C++ base classes by name, so controls styled in QML on top of
            // these types are covered as well.
            const bool control = i->inherits("QQuickAbstractButton") || i->inherits("QQuickTextInput");
            // The kit's eye toggle inside a password field takes no focus; the field itself is named.
            if (!control || i->activeFocusOnTab() == false) return;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
            // Leaves only the lambda, so the walk goes on and reports the other controls too.
            ASSERT_TRUE(a);
            EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
                << "no accessible name: " << i->metaObject()->className() << " " << i->objectName().toStdString()
                << " on " << screenItem->objectName().toStdString();
        });
    }
    // Saves a light and a dark picture: "welcome" gives auth_welcome_light.png and
    // auth_welcome_dark.png. The theme is put back to light afterwards, with time for the
    // animation, so the next steps start from the same look.
    void screenshots(const QString &name)
    {
        const QDir artefacts(testing_support::artifactDir());
        for (const bool dark : {false, true}) {
            // setDark is the function declared in the scene's QML. Its untyped parameter is passed
            // as a QVariant.
            QMetaObject::invokeMethod(scene->window(), "setDark", Q_ARG(QVariant, dark));
            testing_support::spin(std::chrono::milliseconds(800)); // the theme's colour animation
            scene->window()->grabWindow().save(
                artefacts.filePath(QStringLiteral("auth_%1_%2.png").arg(name, dark ? "dark" : "light")));
        }
        QMetaObject::invokeMethod(scene->window(), "setDark", Q_ARG(QVariant, false));
        testing_support::spin(std::chrono::milliseconds(350));
    }
    // Waits for the location and for the end of navigation, so a path passed through during a
    // redirect does not count. It records no failure itself; the caller asserts the result.
    bool landsOn(const QString &location)
    {
        return waitUntil([&] { return !router->isNavigating() && router->location() == location; },
                         std::chrono::seconds(60));
    }

    // Members are destroyed in reverse order, so the daemon and the folder outlive the services
    // and the scene declared after them.
    AccountDaemon daemon;
    QTemporaryDir dir;
    ServiceRegistry registry;
    std::shared_ptr<BoxStore> boxes;
    std::shared_ptr<AppRouter> router;
    std::shared_ptr<AuthNotifier> auth;
    std::unique_ptr<QuickScene> scene;
};

} // namespace

// One long session in which each part builds on the one before: the account registered first is
// used for all later sign-ins, and the recovery key read during set-up restores it at the end. A
// step moved or removed here changes the state the later ones expect.
TEST_F(AuthScreensUi, TheNewcomersPath)
{
    // The shared main falls back to "offscreen" when QT_QPA_PLATFORM is empty, so the run has to
    // choose xcb itself.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    // Welcome -> sign in -> registration.
    QQuickItem *welcome = screen("welcomeScreen");
    ASSERT_TRUE(welcome);
    expectAccessibleNames(welcome);
    screenshots("welcome");
    click(in(welcome, "getStartedButton"));
    QQuickItem *login = screen("loginScreen");
    ASSERT_TRUE(login);
    expectAccessibleNames(login);
    // A field's input is named by its caption.
    auto *loginEmail = qvariant_cast<QQuickItem *>(in(login, "emailField")->property("field"));
    ASSERT_TRUE(loginEmail);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(loginEmail)->text(QAccessible::Name), "Email");
    screenshots("login");
    click(in(login, "signUpLink"));
    QQuickItem *registration = screen("registerScreen");
    ASSERT_TRUE(registration);
    expectAccessibleNames(registration);

    // An invalid form: the field messages, and no account.
    type(registration, "emailField", "newcomer");
    // Nine characters, below the minimum of 12. The confirmation is left empty to get its own
    // message.
    type(registration, "passwordField", "too short");
    click(in(registration, "createAccountButton"));
    // Only the first message is waited for. The other two are read once, so they must appear at
    // the same moment.
    ASSERT_TRUE(waitUntil([&] {
        return QQmlProperty::read(in(registration, "emailField"), "errorText").toString() == "Enter a valid email";
    }));
    EXPECT_EQ(QQmlProperty::read(in(registration, "passwordField"), "errorText").toString(),
              "Password must be at least 12 characters");
    EXPECT_EQ(QQmlProperty::read(in(registration, "confirmPasswordField"), "errorText").toString(),
              "Please confirm your password");
    screenshots("register_invalid");

    // Register: Tab moves through the form in order, Enter in the confirmation submits.
    type(registration, "nameField", "New Comer");
    QTest::keyClick(scene->window(), Qt::Key_Tab);
    auto *emailInput = qvariant_cast<QQuickItem *>(in(registration, "emailField")->property("field"));
    ASSERT_TRUE(waitUntil([&] { return emailInput->hasActiveFocus(); })) << "Tab from the name goes to the e-mail";
    // The field still holds "newcomer" from the invalid attempt. Without selecting it, the address
    // would be added to that text.
    QTest::keyClick(scene->window(), Qt::Key_A, Qt::ControlModifier);
    keys(email);
    QTest::keyClick(scene->window(), Qt::Key_Tab);
    auto *passwordInput = qvariant_cast<QQuickItem *>(in(registration, "passwordField")->property("field"));
    ASSERT_TRUE(waitUntil([&] { return passwordInput->hasActiveFocus(); })) << "then to the password";
    QTest::keyClick(scene->window(), Qt::Key_A, Qt::ControlModifier);
    keys(firstPassword);
    type(registration, "confirmPasswordField", firstPassword);
    enter();

    // Recovery-key set-up: the current password first, then the key.
    QQuickItem *setup = screen("recoveryKeySetupScreen");
    ASSERT_TRUE(setup);
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    expectAccessibleNames(setup);
    screenshots("recovery_key_password");
    type(setup, "currentPasswordField", firstPassword);
    enter();
    ASSERT_TRUE(waitUntil([&] { return visibleIn(setup, "recoveryKeyText"); }, std::chrono::seconds(60)));
    // Kept for the recovery near the end, which has to type this very key.
    const QString recoveryKey = in(setup, "recoveryKeyText")->property("text").toString();
    EXPECT_EQ(recoveryKey.size(), 39);
    expectAccessibleNames(setup);
    EXPECT_FALSE(in(setup, "continueButton")->isEnabled()) << "not before the box is ticked";
    click(in(setup, "copyKeyIconButton"));
    // The icon changing to a check mark is the visible sign that the copy was made.
    EXPECT_TRUE(waitUntil([&] { return in(setup, "copyKeyIconButton")->property("iconName") == "check"; }));
    screenshots("recovery_key_ready");
    click(in(setup, "savedCheckBox"));
    ASSERT_TRUE(waitUntil([&] { return in(setup, "continueButton")->isEnabled(); }));
    click(in(setup, "continueButton"));
    ASSERT_TRUE(landsOn("/servers/add")) << "no server yet: adding one";

    // Sign out (the account menu lives on the server list): back to sign-in.
    await(auth->logout());
    // Screens are looked up again after a navigation, since the earlier pointer may refer to an
    // item that is gone.
    login = screen("loginScreen");
    ASSERT_TRUE(login);
    EXPECT_EQ(router->location(), "/login");

    // A wrong password: the service's text in the banner, which can be closed.
    type(login, "emailField", email);
    type(login, "passwordField", "not the password");
    enter();
    ASSERT_TRUE(waitUntil([&] { return visibleIn(login, "errorBanner"); }, std::chrono::seconds(60)));
    EXPECT_FALSE(in(login, "errorBannerText")->property("text").toString().isEmpty());
    EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);
    screenshots("login_wrong_password");
    click(in(login, "errorBannerClose"));
    ASSERT_TRUE(waitUntil([&] { return !visibleIn(login, "errorBanner"); }));

    // The right one: signed in, on to the signed-in home (no server: the list).
    testing_support::spin(std::chrono::milliseconds(1100)); // the client's pause after a failed sign-in
    // Only the password is typed again. The e-mail field keeps the address from the failed
    // attempt, which the check of the signed-in address below confirms.
    type(login, "passwordField", firstPassword);
    enter();
    ASSERT_TRUE(landsOn("/servers"));
    EXPECT_EQ(auth->state().email(), email);

    // Change the password (opened from the account menu; here straight through the router).
    router->push(QStringLiteral("/change-password"));
    QQuickItem *change = screen("changePasswordScreen");
    ASSERT_TRUE(change);
    expectAccessibleNames(change);
    // The new password and its confirmation are valid and equal, so the current password is the
    // only thing wrong.
    type(change, "currentPasswordField", "not the password");
    type(change, "passwordField", secondPassword);
    type(change, "confirmPasswordField", secondPassword);
    enter();
    ASSERT_TRUE(waitUntil([&] { return visibleIn(change, "errorBanner"); }, std::chrono::seconds(60)));
    EXPECT_EQ(in(change, "errorBannerText")->property("text").toString(),
              "Failed to change password. Please try again.");
    screenshots("change_password_failed");
    // The new password is not retyped, as its field still holds the value from the failed try.
    // Typing the confirmation last also puts the focus there for Enter.
    type(change, "currentPasswordField", firstPassword);
    type(change, "confirmPasswordField", secondPassword);
    enter();
    ASSERT_TRUE(waitUntil([&] { return visibleIn(change, "successBox"); }, std::chrono::seconds(60)));
    screenshots("change_password_done");
    click(in(change, "doneButton"));
    ASSERT_TRUE(landsOn("/servers"));

    // Forgotten: the reset link, then the recovery key instead.
    await(auth->logout());
    login = screen("loginScreen");
    ASSERT_TRUE(login);
    click(in(login, "forgotPasswordLink"));
    QQuickItem *forgot = screen("forgotPasswordScreen");
    ASSERT_TRUE(forgot);
    expectAccessibleNames(forgot);
    screenshots("forgot_password");
    type(forgot, "emailField", email);
    enter();
    ASSERT_TRUE(waitUntil([&] { return visibleIn(forgot, "sentBox"); }, std::chrono::seconds(60)));
    EXPECT_TRUE(in(forgot, "sentBox")->property("text").toString().contains(email));
    screenshots("forgot_password_sent");
    // Returns to the sign-in screen and opens the page again, so the way back is covered before
    // the recovery key is chosen.
    click(in(forgot, "backToLoginButton"));
    login = screen("loginScreen");
    ASSERT_TRUE(login);
    click(in(login, "forgotPasswordLink"));
    forgot = screen("forgotPasswordScreen");
    ASSERT_TRUE(forgot);
    click(in(forgot, "useRecoveryKeyButton"));
    QQuickItem *recover = screen("recoverWithKeyScreen");
    ASSERT_TRUE(recover);
    expectAccessibleNames(recover);

    type(recover, "emailField", email);
    // Typed in lower case without dashes: shown as the key was given.
    QString typed = recoveryKey.toLower();
    typed.remove(QLatin1Char('-'));
    QQuickItem *keyField = in(recover, "recoveryKeyField");
    // type() does not fit here: it expects the field to show exactly what was typed, while this
    // field turns the input back into the key's upper-case form with dashes.
    scene->click(qvariant_cast<QQuickItem *>(keyField->property("field")));
    keys(typed);
    EXPECT_EQ(keyField->property("text").toString(), recoveryKey);
    type(recover, "passwordField", thirdPassword);
    type(recover, "confirmPasswordField", thirdPassword);
    screenshots("recover_with_key");
    enter();
    ASSERT_TRUE(waitUntil([&] { return visibleIn(recover, "successBox"); }, std::chrono::seconds(60)));
    screenshots("recover_with_key_done");
    // Recovering with the key also signs the user in; no separate sign-in follows.
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    ASSERT_TRUE(landsOn("/servers/add"));

    // The recovered account opens with the newest password only.
    await(auth->logout());
    // This password was valid until the recovery, so its refusal shows that the third one replaced
    // it.
    EXPECT_FALSE(await(auth->login(email, secondPassword)));
    // The same pause after a failed sign-in as above; without it the right password could be held
    // back too.
    testing_support::spin(std::chrono::milliseconds(1100));
    EXPECT_TRUE(await(auth->login(email, thirdPassword)));
}

// Checks the narrow layout at a width of 420: main buttons are 48 high, and the content between
// the paddings is 420 - 2 * 24 = 372 wide.
TEST_F(AuthScreensUi, CompactWindows)
{
    scene->window()->resize(420, 860);
    QQuickItem *welcome = screen("welcomeScreen");
    ASSERT_TRUE(welcome);
    // A resize reaches the items only through the event loop, so measuring straight away could
    // give the old width.
    ASSERT_TRUE(waitUntil([&] { return welcome->width() == 420; }));
    EXPECT_GE(in(welcome, "getStartedButton")->height(), 48);
    EXPECT_GE(in(welcome, "haveAccountButton")->height(), 48);
    // Only an upper limit here, whereas the sign-in button below must fill the 372 exactly.
    EXPECT_LE(in(welcome, "getStartedButton")->width(), 420 - 2 * 24);
    screenshots("welcome_compact");

    click(in(welcome, "haveAccountButton"));
    QQuickItem *login = screen("loginScreen");
    ASSERT_TRUE(login);
    QQuickItem *signIn = in(login, "signInButton");
    EXPECT_EQ(signIn->height(), 48);
    EXPECT_EQ(signIn->width(), 420 - 2 * 24) << "full width inside the compact padding";
    // Enter in the empty password field: the field messages, no request.
    type(login, "passwordField", "");
    // The type() call with an empty text served only to put the focus into the password field, so
    // that Enter submits the form from there.
    enter();
    ASSERT_TRUE(waitUntil(
        [&] { return QQmlProperty::read(in(login, "emailField"), "errorText").toString() == "Email is required"; }));
    EXPECT_EQ(QQmlProperty::read(in(login, "passwordField"), "errorText").toString(), "Password is required");
    EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);
    screenshots("login_compact");

    // The recovery key centred, with a full-width copy button under it.
    ASSERT_TRUE(await(auth->registerAccount(email, std::nullopt, firstPassword)));
    // The account was registered through the notifier, not the form, so the test opens the set-up
    // page itself.
    router->go(QStringLiteral("/recovery-key-setup"));
    QQuickItem *setup = screen("recoveryKeySetupScreen");
    ASSERT_TRUE(setup);
    type(setup, "currentPasswordField", firstPassword);
    enter();
    ASSERT_TRUE(waitUntil([&] { return visibleIn(setup, "copyKeyButton"); }, std::chrono::seconds(60)));
    // The narrow layout shows the wide button in place of the icon button that the other test
    // clicks in its 1100 wide window.
    EXPECT_FALSE(visibleIn(setup, "copyKeyIconButton"));
    QQuickItem *copy = in(setup, "copyKeyButton");
    // Polled because the button can be visible before the layout has given it its final size.
    EXPECT_TRUE(waitUntil([&] { return copy->height() == 48 && copy->width() == 420 - 2 * 24; }))
        << copy->width() << "x" << copy->height();
    click(copy);
    EXPECT_TRUE(waitUntil([&] { return copy->property("text").toString() == "Copied!"; }));
    expectAccessibleNames(setup);
    screenshots("recovery_key_compact");
}
