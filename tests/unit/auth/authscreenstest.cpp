// The sign-in screens' logic without a window: the field checks as tables,
// and each screen's wrapper over the real session flows against a fake
// account service, with a real router for where the callbacks lead.
#include "accountfixture.h"
#include "core/router/approuter.h"
#include "features/auth/authnotifier.h"
#include "features/auth/authvalidation.h"
#include "features/auth/changepasswordscreenwrapper.h"
#include "features/auth/forgotpasswordscreenwrapper.h"
#include "features/auth/loginscreenwrapper.h"
#include "features/auth/recoverwithkeyscreenwrapper.h"
#include "features/auth/recoverykeysetupscreenwrapper.h"
#include "features/auth/registerscreenwrapper.h"
#include "features/auth/welcomescreenwrapper.h"
#include "l10n/applocalizations.h"
#include "shell/compositionroot.h"
#include "shell/routes/featureroutes.h"

using testing_support::waitUntil;

namespace {

const QString alice = QStringLiteral("alice@example.com");
const QString password = QStringLiteral("correct horse battery staple");

// One row of a validation table, filled by position. Rows for checks that take a single input
// leave the middle member as {}.
struct FieldCase
{
    QString text;
    QString other; // the new password, for the confirmation
    QString key;   // expected catalogue key, "" when accepted
};

} // namespace

// The check returns a catalogue key instead of translated text, so these rows hold in every
// language. Outer blanks are ignored: three spaces count as a missing address, not as an invalid
// one, and padded mixed-case input passes.
TEST(AuthValidation, Email)
{
    const std::vector<FieldCase> cases = {
        {"", {}, "validation_emailRequired"},
        {"   ", {}, "validation_emailRequired"},
        {"alice", {}, "validation_emailInvalid"},
        {"alice.example.com", {}, "validation_emailInvalid"},
        {"alice@example.com", {}, ""},
        {" Alice@Example.com ", {}, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(AuthValidation::email(c.text), c.key) << c.text.toStdString();
}

// Three separate rules: a sign-in password only has to be non-empty, a new one needs at least 12
// characters, and a confirmation must equal the new one exactly.
TEST(AuthValidation, Passwords)
{
    // Passwords are not trimmed, unlike addresses, so a single space is accepted here.
    const std::vector<FieldCase> signIn = {{"", {}, "validation_passwordRequired"}, {"x", {}, ""}, {" ", {}, ""}};
    for (const auto &c : signIn) EXPECT_EQ(AuthValidation::password(c.text), c.key) << c.text.toStdString();

    // The limit lies between "elevenchars" (11) and "twelve chars" (12, the space counts). Eleven
    // emoji take 22 UTF-16 units, so a check on QString::size() would wrongly let them through.
    const std::vector<FieldCase> fresh = {
        {"", {}, "validation_passwordRequired"},
        {"elevenchars", {}, "validation_passwordTooShort"},
        {"twelve chars", {}, ""},
        // Characters, not UTF-16 units: 11 emoji are still too short.
        {QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀"), {}, "validation_passwordTooShort"},
        {QString::fromUtf8("äöüäöüäöüäöü"), {}, ""},
    };
    for (const auto &c : fresh) EXPECT_EQ(AuthValidation::newPassword(c.text), c.key) << c.text.toStdString();

    // An empty confirmation is reported as missing although it also differs. Otherwise a trailing
    // space or one capital letter is enough for a mismatch.
    const std::vector<FieldCase> confirm = {
        {"", "twelve chars", "validation_passwordConfirmRequired"},
        {"twelve chars ", "twelve chars", "validation_passwordsMismatch"},
        {"Twelve chars", "twelve chars", "validation_passwordsMismatch"},
        {"twelve chars", "twelve chars", ""},
    };
    for (const auto &c : confirm)
        EXPECT_EQ(AuthValidation::confirmation(c.text, c.other), c.key) << c.text.toStdString();
}

// A key is valid with exactly 32 characters once the dashes and outer blanks are gone, so the
// plain and the grouped form both pass.
TEST(AuthValidation, RecoveryKey)
{
    // Two runs of 16 digits make 32 characters; left(31) is one too few and the appended "0" one
    // too many.
    const QString k32 = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const std::vector<FieldCase> cases = {
        {"", {}, "validation_recoveryKeyRequired"},
        {"  ", {}, "validation_recoveryKeyRequired"},
        {k32.left(31), {}, "validation_recoveryKeyInvalid"},
        {k32 + "0", {}, "validation_recoveryKeyInvalid"},
        {k32, {}, ""},
        {AuthValidation::formatRecoveryKey(k32), {}, ""},
        {" " + AuthValidation::formatRecoveryKey(k32) + " ", {}, ""},
        {AuthValidation::formatRecoveryKey(k32.left(31)), {}, "validation_recoveryKeyInvalid"},
    };
    for (const auto &c : cases) EXPECT_EQ(AuthValidation::recoveryKey(c.text), c.key) << c.text.toStdString();
}

// Formatting drops blanks and dashes, raises the letters, cuts at 32 characters and regroups by
// four. "ab cd-ef 12--34" becomes abcdef1234 and then "ABCD-EF12-34". A dash appears only once a
// fifth character follows, which is why "ABCD-" loses its dash.
TEST(AuthValidation, RecoveryKeyFormatting)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},
        {"abc", "ABC"},
        {"abcd", "ABCD"},
        {"abcde", "ABCD-E"},
        {"ab cd-ef 12--34", "ABCD-EF12-34"},
        {"ABCD-", "ABCD"},
        {"0123-4567-89ab-cdef-0123-4567-89ab-cdef", "0123-4567-89AB-CDEF-0123-4567-89AB-CDEF"},
        // Pasting 40 characters keeps the first 32.
        {"0123456789abcdef0123456789abcdefXXXXXXXX", "0123-4567-89AB-CDEF-0123-4567-89AB-CDEF"},
    };
    for (const auto &[typed, shown] : cases)
        EXPECT_EQ(AuthValidation::formatRecoveryKey(typed), shown) << typed.toStdString();
    // Formatting what is shown changes nothing.
    for (const auto &[typed, shown] : cases) EXPECT_EQ(AuthValidation::formatRecoveryKey(shown), shown);
}

// Joins the session notifier to a router in the way the screens need: the router asks for the
// sign-in status through a callback and is told when it changes. Requests go to the fake service
// from the base fixture, where tests can count them or intercept them with a hook.
class AuthScreens : public AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        // Several tests compare English messages literally, so the language must not depend on the
        // machine.
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        auth = registry.get(authProvider);
        // Waits until the notifier has finished starting, before the router can ask for its
        // status.
        await(auth->ready());
        // Reads the status at each call instead of keeping a copy, so the router sees a sign-in or
        // sign-out at once. The unknown case leaves the switch and reaches the final return.
        router.setSignInStatus([this] {
            switch (auth->status()) {
            case AuthStatus::authenticated: return SignInStatus::signedIn;
            case AuthStatus::unauthenticated: return SignInStatus::signedOut;
            case AuthStatus::unknown: break;
            }
            return SignInStatus::unknown;
        });
        // Differs on purpose from the "/servers/add" that home() gives to the screens: the place
        // where a test ends shows whether the router or the screen chose the destination.
        router.setSignedInHome([]() -> QCoro::Task<QString> { co_return QStringLiteral("/servers"); });
        // This signal is what makes the router leave "/login" after a sign-in. With the router as
        // context object, the connection ends when the router is destroyed.
        QObject::connect(auth.get(), &AuthNotifier::statusChanged, &router, [this] { router.signInStatusChanged(); });
    }
    // Creates an account on the service side without any request, so the request counts in the
    // tests start at zero. Pass the address in normalized form, because it is stored as given.
    void account(const QString &email, const QString &pw)
    {
        // A separate store and encryption service derive the keys, which keeps the vault of the
        // client under test untouched.
        auto scratch = std::make_shared<MemorySecureStore>();
        EncryptionService other(scratch);
        // Mind the order: this call takes the password first and the address second, the reverse
        // of account().
        const EncryptionSetupResult setup = await(other.initializeForNewUser(pw, email));
        service.accounts.insert(
            email, FakeAccountService::Account{email, setup.authHash, setup.encryptedSymmetricKey, setup.keySalt});
    }
    // Starts a navigation and waits for its end. A failed ASSERT returns from this helper only, so
    // the calling test goes on.
    void at(const QString &location)
    {
        router.go(location);
        ASSERT_TRUE(waitUntil([&] { return !router.isNavigating() && router.location() == location; }));
    }
    // Waits for a navigation that something else started. It returns the result instead of
    // asserting, so the caller can choose between stopping the test and going on.
    bool landsOn(const QString &location)
    {
        return waitUntil([&] { return !router.isNavigating() && router.location() == location; });
    }
    // Builds the destination callback for screens that ask where to go next, and counts the
    // questions. The counter belongs to the test and must outlive the returned function.
    static ServersHome home(int *asked)
    {
        return [asked]() -> QCoro::Task<QString> {
            ++*asked;
            co_return QStringLiteral("/servers/add");
        };
    }

    AppRouter router{nullptr};
    // The notifier held by the registry, also handed to the screens. Tests can therefore sign in
    // directly and compare a screen's error with the session state.
    std::shared_ptr<AuthNotifier> auth;
};

// One wrapper is used before and after the sign-in, which shows that it follows the session
// instead of keeping the answer it had when it was built.
TEST_F(AuthScreens, WelcomeLeadsToSignInOrToAddingAServer)
{
    at("/");
    WelcomeScreenWrapper welcome(registry.get(isLoggedInProvider), &router);
    EXPECT_FALSE(welcome.isSignedIn());
    welcome.primaryAction();
    ASSERT_TRUE(landsOn("/login"));
    welcome.secondaryAction();
    ASSERT_TRUE(landsOn("/login"));

    account(alice, password);
    ASSERT_TRUE(await(auth->login(alice, password)));
    EXPECT_TRUE(welcome.isSignedIn());
    // The same call that led to "/login" above now leads to "/servers/add", because the choice
    // depends on the session at that moment.
    welcome.primaryAction();
    EXPECT_TRUE(landsOn("/servers/add"));
}

TEST_F(AuthScreens, SignInChecksTheFormAndShowsTheSessionError)
{
    account(alice, password);
    at("/login");
    LoginScreenWrapper login(auth, &router);

    // An invalid form sends nothing and names each field's problem.
    EXPECT_FALSE(await(login.signIn(QStringLiteral("alice"), QString())));
    EXPECT_EQ(login.fieldErrors().value("email").toString(), "validation_emailInvalid");
    EXPECT_EQ(login.fieldErrors().value("password").toString(), "validation_passwordRequired");
    // No request at all, so the form is checked before the session is asked.
    EXPECT_EQ(service.count("/auth/login-e2ee"), 0);

    EXPECT_FALSE(await(login.signIn(alice, QStringLiteral("wrong password"))));
    // This password passes the form, which only wants a non-empty one. The errors of the previous
    // submit must be gone, and the problem shows in the banner instead.
    EXPECT_TRUE(login.fieldErrors().isEmpty());
    EXPECT_FALSE(login.error().isEmpty());
    EXPECT_EQ(login.error(), auth->state().errorText());
    EXPECT_FALSE(login.isBusy());
    login.clearError();
    EXPECT_TRUE(login.error().isEmpty());

    testing_support::spin(std::chrono::milliseconds(1100)); // the client's pause after a failed sign-in
    // While a sign-in runs, another submit (Enter in the password field) starts nothing.
    QCoro::Task<bool> first = login.signIn(QStringLiteral("  Alice@Example.com "), password);
    // A QCoro task starts running when it is called, not when it is awaited, so the busy state is
    // visible here already.
    EXPECT_TRUE(login.isBusy());
    EXPECT_FALSE(await(login.signIn(alice, password)));
    // The task can only be moved, and it is awaited after the refused second submit so that both
    // overlap.
    EXPECT_TRUE(await(std::move(first)));
    // The wrong password and the first of the two overlapping submits; the refused submit adds
    // nothing.
    EXPECT_EQ(service.count("/auth/login-e2ee"), 2);
    // The padded, mixed-case input was trimmed and lowered before it reached the session.
    EXPECT_EQ(auth->state().email(), alice);
    // The router, not the screen, leaves "/login" once signed in.
    EXPECT_TRUE(landsOn("/servers"));
}

TEST_F(AuthScreens, SignInLinksOpenRegistrationAndReset)
{
    at("/login");
    LoginScreenWrapper login(auth, &router);
    login.signUp();
    ASSERT_TRUE(landsOn("/register"));
    EXPECT_EQ(router.stackNames().size(), 2) << "pushed over the sign-in";
    RegisterScreenWrapper registration(auth, &router);
    // Returns to the sign-in beneath, whose wrapper is used again for the next link.
    registration.signIn();
    ASSERT_TRUE(landsOn("/login"));
    login.forgotPassword();
    ASSERT_TRUE(landsOn("/forgot-password"));
    // Something lies below the reset page, so it was pushed too and did not replace the sign-in.
    EXPECT_TRUE(router.canPop());
}

TEST_F(AuthScreens, RegistrationLeadsToTheRecoveryKey)
{
    at("/register");
    RegisterScreenWrapper registration(auth, &router);
    // The arguments are name, address, password and confirmation. Both password problems are
    // reported together, and the empty name is no error.
    EXPECT_FALSE(await(registration.createAccount({}, alice, QStringLiteral("elevenchars"), QStringLiteral("x"))));
    EXPECT_EQ(registration.fieldErrors().value("password").toString(), "validation_passwordTooShort");
    EXPECT_EQ(registration.fieldErrors().value("confirmation").toString(), "validation_passwordsMismatch");
    EXPECT_EQ(service.count("/auth/register-e2ee"), 0);

    ASSERT_TRUE(await(registration.createAccount(QStringLiteral("  Alice  "), QStringLiteral(" ALICE@example.com"),
                                                 password, password)));
    // first() is the accepted submit, since the refused form sent nothing. The name arrives
    // trimmed, and the address trimmed and in lower case.
    EXPECT_EQ(service.requestsTo("/auth/register-e2ee").first().json().value("name").toString(), "Alice");
    EXPECT_EQ(service.requestsTo("/auth/register-e2ee").first().json().value("email").toString(), alice);
    // Registration also signs the user in, yet the screen's destination wins over the router's
    // "/servers".
    EXPECT_TRUE(landsOn("/recovery-key-setup"));

    // The same address again: the service's text in the banner.
    await(auth->logout());
    at("/register");
    RegisterScreenWrapper again(auth, &router);
    // The form is valid, so this attempt reaches the service and is refused there; the user stays
    // on the page.
    EXPECT_FALSE(await(again.createAccount({}, alice, password, password)));
    EXPECT_EQ(again.error(), "Email already registered");
    EXPECT_EQ(router.location(), "/register");
}

TEST_F(AuthScreens, ForgotPasswordShowsTheSentViewEvenOffline)
{
    at("/forgot-password");
    // Collects the addresses that would otherwise open in a browser.
    QList<QUrl> opened;
    ForgotPasswordScreenWrapper forgot(auth, &router, QUrl("https://web.example/forgot-password"),
                                       [&](const QUrl &url) {
                                           opened << url;
                                           return true;
                                       });
    EXPECT_FALSE(await(forgot.sendResetLink(QStringLiteral("   "))));
    EXPECT_EQ(forgot.fieldErrors().value("email").toString(), "validation_emailRequired");
    EXPECT_FALSE(forgot.isSent());

    // The address has no account and the service cannot be reached, yet the call below reports
    // success and shows no error. The sent view therefore proves nothing about delivery.
    service.down = true;
    EXPECT_TRUE(await(forgot.sendResetLink(QStringLiteral(" Nobody@Example.com "))));
    EXPECT_TRUE(forgot.isSent());
    // Only trimmed for display: the capitals stay as typed, unlike in the sign-in.
    EXPECT_EQ(forgot.sentTo(), "Nobody@Example.com");
    EXPECT_FALSE(forgot.isBusy());
    EXPECT_TRUE(forgot.error().isEmpty());

    forgot.openResetPage();
    EXPECT_EQ(opened, QList<QUrl>({QUrl("https://web.example/forgot-password")}));
    EXPECT_EQ(ForgotPasswordScreenWrapper::defaultResetPage().path(), "/forgot-password");

    forgot.useRecoveryKey();
    ASSERT_TRUE(landsOn("/recover-with-key"));
    // Both callbacks may stay empty here, because this test leaves the screen with back() and
    // never reaches the success view.
    RecoverWithKeyScreenWrapper recover(auth, &router, {}, {});
    recover.back();
    EXPECT_TRUE(landsOn("/forgot-password"));
    // The page was opened with go() and not from the sign-in, and back() still leads to "/login".
    forgot.back();
    EXPECT_TRUE(landsOn("/login"));
}

TEST_F(AuthScreens, RecoveryChecksTheKeyAndLeadsOnAfterTheSuccessView)
{
    // An account with a recovery key, then signed out.
    ASSERT_TRUE(await(auth->registerAccount(alice, std::nullopt, password)));
    const std::optional<QString> key = await(auth->setupRecoveryKey(password));
    ASSERT_TRUE(key);
    await(auth->logout());
    at("/recover-with-key");

    // Both counters are written through references from the wrapper's callbacks, so they are
    // declared before it and outlive it.
    int asked = 0, reloads = 0;
    RecoverWithKeyScreenWrapper recover(auth, &router, home(&asked), [&] { ++reloads; });
    // Short for a quick test, but long enough for the checks right after the success to run before
    // the screen moves on.
    recover.setDelays(std::chrono::milliseconds(200), std::chrono::milliseconds(50));
    const QString newPassword = QStringLiteral("a brand new password");

    // 31 characters: refused before any request.
    EXPECT_FALSE(await(recover.recover(alice, key->left(key->size() - 1), newPassword, newPassword)));
    // The shown key has 39 characters, 32 plus 7 dashes; without its last one only 31 count.
    EXPECT_EQ(recover.fieldErrors().value("recoveryKey").toString(), "validation_recoveryKeyInvalid");
    EXPECT_EQ(service.count("/auth/get-recovery-vault-key"), 0);

    // A well-formed key that is not the account's: the flow's text.
    EXPECT_FALSE(await(recover.recover(alice, EncryptionService::generateRecoveryKey(), newPassword, newPassword)));
    EXPECT_FALSE(recover.error().isEmpty());
    // The banner repeats the session's text and adds none of its own.
    EXPECT_EQ(recover.error(), auth->state().errorText());
    EXPECT_FALSE(recover.hasSucceeded());

    // A failure without a text: the screen's own message.
    service.hook = [](const FakeRequest &r, const FakeResponder &respond) {
        // Returning false leaves a request to the normal fake service.
        // "/api/auth/get-recovery-vault-key" does not start with this prefix, so the failure hits
        // the recovery request itself.
        if (!r.path().startsWith("/api/auth/recover")) return false;
        respond.respondJson(500, {});
        return true;
    };
    EXPECT_FALSE(await(recover.recover(alice, *key, newPassword, newPassword)));
    // Both outcomes are allowed: the screen's own message is used only when the session offers no
    // text.
    if (auth->state().errorText().isEmpty())
        EXPECT_EQ(recover.error(), "Recovery failed. Please check your recovery key and try again.");
    else
        EXPECT_EQ(recover.error(), auth->state().errorText());
    // Without this reset the recovery below would get the 500 answer too.
    service.hook = {};

    // A key typed in lower case works, since formatting raises its letters. The failed attempts
    // before did not use the key up.
    ASSERT_TRUE(await(recover.recover(alice, recover.formatRecoveryKey(key->toLower()), newPassword, newPassword)));
    EXPECT_TRUE(recover.hasSucceeded());
    EXPECT_TRUE(recover.error().isEmpty());
    EXPECT_EQ(router.location(), "/recover-with-key") << "the success view shows first";
    EXPECT_EQ(reloads, 0);
    // The destination comes from home(), so the change to signed in did not let the router send
    // the user to "/servers" first.
    ASSERT_TRUE(landsOn("/servers/add"));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(asked, 1);
}

TEST_F(AuthScreens, ChangePasswordFallsBackToItsOwnMessage)
{
    account(alice, password);
    ASSERT_TRUE(await(auth->login(alice, password)));
    // Puts a page below the pushed one, which back() needs at the end.
    at("/servers");
    router.push("/change-password");
    ASSERT_TRUE(landsOn("/change-password"));
    ChangePasswordScreenWrapper change(auth, &router);
    const QString newPassword = QStringLiteral("another good password");

    // The current password only has to be present, as in the sign-in. The added "!" makes the
    // confirmation differ, and both fields are reported at once.
    EXPECT_FALSE(await(change.change(QString(), newPassword, newPassword + "!")));
    EXPECT_EQ(change.fieldErrors().value("currentPassword").toString(), "validation_passwordRequired");
    EXPECT_EQ(change.fieldErrors().value("confirmation").toString(), "validation_passwordsMismatch");

    // A wrong current password gives no text: the screen's own message.
    EXPECT_FALSE(await(change.change(QStringLiteral("not it"), newPassword, newPassword)));
    EXPECT_EQ(change.error(), "Failed to change password. Please try again.");
    // The wrong password is noticed before the new keys would be sent.
    EXPECT_EQ(service.count("/auth/update-e2ee-keys"), 0);

    // The service refuses: its text.
    service.hook = [](const FakeRequest &r, const FakeResponder &respond) {
        // Hooks compare the full path with "/api", while count() takes it without that prefix.
        if (r.path() != "/api/auth/update-e2ee-keys") return false;
        respond.respondJson(500, {{"error", "Try again later"}});
        return true;
    };
    EXPECT_FALSE(await(change.change(password, newPassword, newPassword)));
    EXPECT_EQ(change.error(), "Try again later");
    service.hook = {};

    // The old password still works here, so the refused change left the account and the local keys
    // as they were.
    ASSERT_TRUE(await(change.change(password, newPassword, newPassword)));
    EXPECT_TRUE(change.hasSucceeded());
    EXPECT_TRUE(change.error().isEmpty());
    EXPECT_FALSE(change.isBusy());
    change.back();
    EXPECT_TRUE(landsOn("/servers"));
}

// The screen moves from "password" to "ready", or to "failed" after a wrong password, from where
// another attempt is possible.
TEST_F(AuthScreens, RecoveryKeySetUpAsksForThePasswordThenShowsTheKeyOnce)
{
    ASSERT_TRUE(await(auth->registerAccount(alice, std::nullopt, password)));
    at("/recovery-key-setup");
    int asked = 0;
    QStringList copied;
    auto setup = std::make_unique<RecoveryKeySetupScreenWrapper>(auth, &router, home(&asked),
                                                                 [&](const QString &text) { copied << text; });
    // Shortens the time the copied mark stays visible, which is waited out below.
    setup->setCopiedDuration(std::chrono::milliseconds(100));
    EXPECT_EQ(setup->phaseName(), "password");

    EXPECT_FALSE(await(setup->generate(QString())));
    EXPECT_EQ(setup->fieldErrors().value("currentPassword").toString(), "validation_passwordRequired");
    EXPECT_EQ(setup->phaseName(), "password");

    EXPECT_FALSE(await(setup->generate(QStringLiteral("not it"))));
    EXPECT_EQ(setup->phaseName(), "failed");
    EXPECT_TRUE(setup->recoveryKey().isEmpty());
    // A wrong password stops before any request, and no key is shown.
    EXPECT_EQ(service.count("/auth/setup-recovery-key"), 0);

    ASSERT_TRUE(await(setup->generate(password)));
    EXPECT_EQ(setup->phaseName(), "ready");
    // 32 characters in eight groups of four, with 7 dashes between them: 32 + 7 = 39.
    EXPECT_EQ(setup->recoveryKey().size(), 39);
    // The service holds a hash, and it must match the key exactly as displayed; otherwise the user
    // would write down a key that cannot recover the account.
    EXPECT_EQ(service.accounts[alice].recoveryHash, EncryptionService::computeRecoveryKeyHash(setup->recoveryKey()));
    EXPECT_FALSE(await(setup->generate(password))) << "one key per visit";

    // Continue waits for the box; nothing happens before.
    EXPECT_FALSE(setup->canContinue());
    setup->continueOn();
    // Gives a navigation started by mistake time to show itself before the checks.
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(router.location(), "/recovery-key-setup");

    setup->copyKey();
    EXPECT_EQ(copied, QStringList({setup->recoveryKey()}));
    EXPECT_TRUE(setup->isCopied());
    // The mark goes away by itself, without another call.
    EXPECT_TRUE(waitUntil([&] { return !setup->isCopied(); }));

    setup->setConfirmed(true);
    EXPECT_TRUE(setup->canContinue());
    setup->continueOn();
    EXPECT_TRUE(landsOn("/servers/add"));
    // The refused attempt above did not ask for a destination either.
    EXPECT_EQ(asked, 1);
}

// Leaving needs neither a password nor a confirmed key. The clipboard callback stays empty because
// nothing is copied.
TEST_F(AuthScreens, RecoveryKeySkipIsAlwaysThere)
{
    ASSERT_TRUE(await(auth->registerAccount(alice, std::nullopt, password)));
    at("/recovery-key-setup");
    int asked = 0;
    RecoveryKeySetupScreenWrapper setup(auth, &router, home(&asked), {});
    setup.skip();
    EXPECT_TRUE(landsOn("/servers/add"));
    EXPECT_EQ(service.count("/auth/setup-recovery-key"), 0);
}

TEST_F(AuthScreens, RouteTable)
{
    struct Row
    {
        QString location, name, page;
        RouteTransition transition;
        // A C string, since it is compared with the class name from the meta-object.
        const char *wrapper;
    };
    const std::vector<Row> rows = {
        {"/", "home", "Auth/WelcomeScreen.qml", RouteTransition::fade, "WelcomeScreenWrapper"},
        {"/login", "login", "Auth/LoginScreen.qml", RouteTransition::fade, "LoginScreenWrapper"},
        {"/register", "register", "Auth/RegisterScreen.qml", RouteTransition::fade, "RegisterScreenWrapper"},
        {"/forgot-password", "forgotPassword", "Auth/ForgotPasswordScreen.qml", RouteTransition::fade,
         "ForgotPasswordScreenWrapper"},
        {"/change-password", "changePassword", "Auth/ChangePasswordScreen.qml", RouteTransition::slide,
         "ChangePasswordScreenWrapper"},
        {"/recovery-key-setup", "recoveryKeySetup", "Auth/RecoveryKeySetupScreen.qml", RouteTransition::slide,
         "RecoveryKeySetupScreenWrapper"},
        {"/recover-with-key", "recoverWithKey", "Auth/RecoverWithKeyScreen.qml", RouteTransition::slide,
         "RecoverWithKeyScreenWrapper"},
    };
    RouteTable routes;
    addAuthRoutes(routes, registry);
    // Catches a route that was added without a row here; the loop below catches rows without a
    // route.
    EXPECT_EQ(routes.routes().size(), rows.size());
    for (const Row &row : rows) {
        // The query must not influence which route is found.
        const auto found = routes.match(row.location + "?from=test");
        ASSERT_TRUE(found) << row.location.toStdString();
        const auto &[route, match] = *found;
        EXPECT_EQ(route->name, row.name);
        EXPECT_EQ(route->page.toString(), "qrc:/qt/qml/Varnex/" + row.page);
        EXPECT_EQ(route->transition, row.transition) << row.location.toStdString();
        ASSERT_TRUE(route->wrapper);
        // The factory returns a raw pointer that the caller owns, so it is held here and freed
        // with each row.
        std::unique_ptr<QObject> wrapper(route->wrapper(match));
        ASSERT_TRUE(wrapper);
        EXPECT_STREQ(wrapper->metaObject()->className(), row.wrapper);
    }
    // The path has to match as a whole; a known route as its beginning is not enough.
    EXPECT_FALSE(routes.match("/loginx"));
}
