// The editor's route objects without a window: what adding and editing store
// (secrets split by method, other fields kept), where save and cancel lead,
// and the edit screen's loading and not-found states.
#include "core/router/approuter.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serversynchooks.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "features/servers/serverbyidnotifier.h"
#include "features/servers/servereditorwrappers.h"
#include "features/servers/serversnotifier.h"
#include "l10n/applocalizations.h"
#include "serverstestfixture.h"

namespace {

// Runs the add and edit wrappers against the registry's servers notifier and key store and a
// router without a window, with a fake transfer engine and signed-out sync hooks. Tests read
// results back from the notifier, the key store and the router's location.
class EditorWrappersTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the lines below already use the registry. The
        // replacements for engine and hooks then go in before the servers notifier is fetched from
        // it.
        RegistryTest::SetUp();
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(std::make_shared<FakeEngine>()));
        registry.set(serverSyncHooksProvider,
                     std::shared_ptr<ServerSyncHooks>(std::make_shared<SignedOutServerSyncHooks>()));
        router = std::make_unique<AppRouter>(nullptr);
        router->setSignInStatus([] { return SignInStatus::signedIn; });
        servers = registry.get(serversProvider);
        // Waits for the first load, so the tests can read servers->servers() directly.
        testing_support::await(servers->list());
    }
    // Undoes SetUp in reverse: the fixture lets go of its router and notifier before the base
    // class cleans up.
    void TearDown() override
    {
        router.reset();
        servers.reset();
        RegistryTest::TearDown();
    }
    // The router is passed as a raw pointer that the fixture keeps owning, so wrappers must be
    // gone before TearDown; the tests hold them as locals.
    ServerEditorUses uses() { return {servers, registry.get(connectionServiceProvider), router.get(), {}, {}}; }
    std::optional<QString> password(const QString &id)
    {
        return testing_support::await(registry.get(keychainServiceProvider)->getPassword(id));
    }
    std::optional<QString> passphrase(const QString &id)
    {
        return testing_support::await(registry.get(keychainServiceProvider)->getKeyPassphrase(id));
    }
    // Waits for the location instead of reading it once, as navigation need not be finished when
    // the triggering call returns.
    bool landsOn(const QString &location)
    {
        return testing_support::waitUntil([&] { return router->location() == location; });
    }
    // The key path is filled in for both methods, so the password case can show that it is left
    // out of the profile. Its spaces must be trimmed, giving "/k/id_ed25519".
    void fill(ServerEditorForm &form, FormAuth method)
    {
        form.setName(QStringLiteral("Prod"));
        form.setHost(QStringLiteral("files.example.org"));
        form.setUsername(QStringLiteral("ann"));
        form.selectAuthMethod(int(method));
        form.setKeyPath(QStringLiteral(" /k/id_ed25519 "));
        form.setPassword(QStringLiteral("typed secret"));
    }

    std::unique_ptr<AppRouter> router;
    std::shared_ptr<ServersNotifier> servers;
};

} // namespace

TEST_F(EditorWrappersTest, AddingStoresTheFieldAsPasswordOrPassPhraseAndOpensTheServer)
{
    for (const FormAuth method : {FormAuth::sshKey, FormAuth::password}) {
        testing_support::spin(std::chrono::milliseconds(5)); // ids are creation times in milliseconds
        AddServerScreenWrapper wrapper(uses());
        fill(*wrapper.form(), method);
        ServerFormData data = wrapper.form()->data();
        // Awaited directly instead of going through the form's save, so the profile and its secret
        // are stored before the checks begin.
        testing_support::await(wrapper.saveNew(data));
        const ServerModel saved = servers->servers().last();
        // The route contains the new server's id, which is known only from the saved profile.
        EXPECT_TRUE(landsOn(QStringLiteral("/browser/") + saved.id));
        if (method == FormAuth::sshKey) {
            EXPECT_EQ(saved.authMethod, AuthMethod::privateKey);
            EXPECT_EQ(saved.privateKeyPath, QStringLiteral("/k/id_ed25519"));
            EXPECT_EQ(passphrase(saved.id), QStringLiteral("typed secret"));
            EXPECT_FALSE(password(saved.id)); // never stored as the password
        } else {
            EXPECT_EQ(saved.authMethod, AuthMethod::password);
            EXPECT_FALSE(saved.privateKeyPath);
            EXPECT_EQ(password(saved.id), QStringLiteral("typed secret"));
            EXPECT_FALSE(passphrase(saved.id));
        }
    }
}

// Where cancel leads depends on whether a server exists: with an empty list it goes to "/", and
// with at least one server it returns to the page underneath.
TEST_F(EditorWrappersTest, CancellingTheFirstServerGoesToTheWelcomeRouteElseBack)
{
    router->go(QStringLiteral("/servers/add"));
    ASSERT_TRUE(landsOn(QStringLiteral("/servers/add")));
    {
        AddServerScreenWrapper wrapper(uses());
        wrapper.form()->cancel();
        // "/" redirects a signed-in user to the home, the (empty) list.
        EXPECT_TRUE(landsOn(QStringLiteral("/servers")));
    }
    testing_support::await(
        servers->addServer(ServerModel::create("A", "a", 22, "u", Protocol::sftp, AuthMethod::password), {}));
    router->go(QStringLiteral("/servers"));
    ASSERT_TRUE(landsOn(QStringLiteral("/servers")));
    // Pushed and not opened with go, so the list stays on the stack for cancel to return to.
    router->push(QStringLiteral("/servers/add"));
    ASSERT_TRUE(landsOn(QStringLiteral("/servers/add")));
    AddServerScreenWrapper wrapper(uses());
    wrapper.form()->cancel();
    EXPECT_TRUE(landsOn(QStringLiteral("/servers")));
    // One entry left means the add page was popped; opening the list on top of it would show the
    // same location with a deeper stack.
    EXPECT_EQ(router->stackNames().size(), 1);
}

TEST_F(EditorWrappersTest, EditingKeepsOtherFieldsAndAnEmptyPasswordKeepsTheStoredOne)
{
    // Uses a method the form has no choice for, along with a favourite mark and notes that the
    // form does not edit, to see what an edit changes and what it leaves alone.
    ServerModel stored =
        ServerModel::create("Old", "old.example.org", 2222, "bob", Protocol::sftp, AuthMethod::keyboardInteractive);
    stored.isFavorite = true;
    stored.notes = QStringLiteral("keep");
    testing_support::await(servers->addServer(stored, {.password = QStringLiteral("stored pw")}));

    EditServerScreenWrapper wrapper(uses(), registry.get(serverByIdProvider, stored.id));
    ASSERT_TRUE(wrapper.form());
    EXPECT_FALSE(wrapper.isLoading());
    EXPECT_EQ(wrapper.errorText(), "");
    ServerEditorForm &form = *wrapper.form();
    EXPECT_EQ(form.authMethod(), int(FormAuth::sshKey)); // keyboard-interactive shows as SSH key
    EXPECT_EQ(form.port(), "2222");
    EXPECT_TRUE(form.password().isEmpty());
    // Only the name is edited. The password field stays empty, which means "no change", so "stored
    // pw" must still be there afterwards.
    form.setName(QStringLiteral("New"));
    testing_support::await(wrapper.saveChanges(form.data()));
    const ServerModel saved = servers->servers().first();
    EXPECT_EQ(saved.id, stored.id);
    EXPECT_EQ(saved.name, "New");
    // The form had shown keyboard-interactive as SSH key, so saving writes the private key method
    // even though the user never touched that choice.
    EXPECT_EQ(saved.authMethod, AuthMethod::privateKey);
    EXPECT_TRUE(saved.isFavorite);
    EXPECT_EQ(saved.notes, QStringLiteral("keep"));
    EXPECT_EQ(password(stored.id), QStringLiteral("stored pw"));
    EXPECT_TRUE(landsOn(QStringLiteral("/servers")));
}

// An id that is not in the list ends in an error text with no form, and not in endless loading.
// Callers must therefore check form() before using it.
TEST_F(EditorWrappersTest, AMissingProfileSaysSo)
{
    EditServerScreenWrapper wrapper(uses(), registry.get(serverByIdProvider, QStringLiteral("gone")));
    EXPECT_FALSE(wrapper.isLoading());
    EXPECT_FALSE(wrapper.form());
    EXPECT_EQ(wrapper.errorText(), "Server not found. It may have been deleted.");
}
