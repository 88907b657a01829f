// KeychainService: key names, pass-phrase resolution, failures turned into results.
#include "core/secrets/keychainservice.h"
#include "serverstestfixture.h"
#include "shell/compositionroot.h"

namespace {
// Takes every write but cannot give a value back, as a collection that locks
// again right after the write does.
class WriteOnlySecureStore : public MemorySecureStore
{
public:
    // Not a coroutine, as it has no co_return: the exception leaves the call itself, before there
    // is a task to await. The counter goes up first, so failed reads count too.
    QCoro::Task<std::optional<QString>> read(QString) override
    {
        ++reads;
        throw SecureStoreError(failKind, QStringLiteral("secure store failure"));
    }
};

// Tests use the service from the registry while seeding and inspecting the in-memory store behind
// it through secrets. Entries put straight into secrets->values bypass the service, which lets a
// test set up a state without relying on the write path it checks.
class KeychainServiceTest : public RegistryTest
{
protected:
    std::shared_ptr<KeychainService> keychain() { return registry.get(keychainServiceProvider); }
};
} // namespace

// The pass phrase wins over the password, and an empty string counts as no secret at all, so two
// empty entries resolve to nullopt and not to "".
TEST_F(KeychainServiceTest, ResolvesThePassphraseThenThePassword)
{
    struct Case
    {
        const char *what;
        std::optional<QString> passphrase, password, expected;
    };
    const Case cases[] = {
        {"only a password", std::nullopt, QString("pw"), QString("pw")},
        {"empty pass phrase and a password", QString(""), QString("pw"), QString("pw")},
        {"both", QString("pp"), QString("pw"), QString("pp")},
        {"only a pass phrase", QString("pp"), std::nullopt, QString("pp")},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"both empty", QString(""), QString(""), std::nullopt},
    };
    for (const Case &c : cases) {
        // Without this, secrets would carry over between cases: "neither" would still find the
        // "pp" that the case before it stored.
        secrets->values.clear();
        // A nullopt leaves the key out, while an empty string stores an empty entry; the table
        // covers both. The key names are spelled out rather than taken from the service, so a
        // renamed key fails here.
        if (c.passphrase) secrets->values.insert("varnex_server_7_keypass", *c.passphrase);
        if (c.password) secrets->values.insert("varnex_server_7", *c.password);
        EXPECT_EQ(testing_support::await(keychain()->resolveKeyPassphrase("7")), c.expected) << c.what;
    }
}

TEST_F(KeychainServiceTest, StoresUnderItsKeysAndReadsBackAfterWriting)
{
    auto k = keychain();
    EXPECT_TRUE(testing_support::await(k->storePassword("42", " with spaces ")));
    EXPECT_EQ(secrets->values.value("varnex_server_42"), " with spaces "); // not trimmed
    // Looking into secrets->values does not touch the counter, so this one read was made by
    // storePassword itself.
    EXPECT_EQ(secrets->reads, 1);                                          // the read-back
    EXPECT_TRUE(testing_support::await(k->storeKeyPassphrase("42", "pp")));
    EXPECT_EQ(secrets->values.value("varnex_server_42_keypass"), "pp");
    EXPECT_EQ(testing_support::await(k->getPassword("42")), QString(" with spaces "));
    EXPECT_EQ(testing_support::await(k->getKeyPassphrase("42")), QString("pp"));
}

// Store errors must not escape the service: reads turn into nullopt, plain writes and deletes into
// false, and the checked writes into an outcome that tells an unavailable store from other
// failures.
TEST_F(KeychainServiceTest, NeverFailsAndTellsWhyAWriteDidNotHappen)
{
    auto k = keychain();
    // Seeded before the store starts failing, so the nullopt results below come from the failure
    // and not from a missing entry.
    secrets->values.insert("varnex_server_1", "pw");
    secrets->failing = true;
    struct Case
    {
        SecureStoreError::Kind kind;
        SecretWriteOutcome outcome;
    };
    const Case cases[] = {
        {SecureStoreError::Kind::unavailable, SecretWriteOutcome::storeUnavailable},
        {SecureStoreError::Kind::denied, SecretWriteOutcome::failed},
        {SecureStoreError::Kind::timedOut, SecretWriteOutcome::failed},
    };
    for (const Case &c : cases) {
        secrets->failKind = c.kind;
        EXPECT_EQ(testing_support::await(k->getPassword("1")), std::nullopt);
        EXPECT_EQ(testing_support::await(k->resolveKeyPassphrase("1")), std::nullopt);
        EXPECT_FALSE(testing_support::await(k->storePassword("1", "x")));
        EXPECT_EQ(testing_support::await(k->storePasswordChecked("1", "x")), c.outcome);
        EXPECT_EQ(testing_support::await(k->storeKeyPassphraseChecked("1", "x")), c.outcome);
        EXPECT_FALSE(testing_support::await(k->deletePassword("1")));
        EXPECT_FALSE(testing_support::await(k->deleteKeyPassphrase("1")));
        // Returns nothing to compare; the check is that no exception comes out of it.
        testing_support::await(k->deleteAllCredentials("1"));
    }
    EXPECT_FALSE(loggedContaining("pw"));
}

// A write that the store accepts is still reported as failed when the read that follows throws,
// and the outcome then comes from the kind of the read error.
TEST_F(KeychainServiceTest, ASecretThatCannotBeReadBackCountsAsNotStored)
{
    auto store = std::make_shared<WriteOnlySecureStore>();
    // Built by hand because the registry's service uses the fixture's own store; the fixture's
    // logger is kept so that loggedContaining still sees the messages.
    KeychainService k(store, logger);
    struct Case
    {
        SecureStoreError::Kind kind;
        SecretWriteOutcome outcome;
    };
    const Case cases[] = {
        {SecureStoreError::Kind::unavailable, SecretWriteOutcome::storeUnavailable},
        {SecureStoreError::Kind::denied, SecretWriteOutcome::failed},
    };
    for (const Case &c : cases) {
        store->failKind = c.kind;
        EXPECT_EQ(testing_support::await(k.storePasswordChecked("5", "pw-secret")), c.outcome);
        EXPECT_EQ(testing_support::await(k.storeKeyPassphraseChecked("5", "pp-secret")), c.outcome);
        EXPECT_FALSE(testing_support::await(k.storePassword("5", "pw-secret")));
        EXPECT_FALSE(testing_support::await(k.storeKeyPassphrase("5", "pp-secret")));
    }
    // Two cases with four store calls each make 8 writes, and each write is followed by exactly
    // one read, so neither step is repeated after a failure.
    EXPECT_EQ(store->writes, 8);
    EXPECT_EQ(store->reads, 8);
    // Both test values contain "secret", so one search covers the password and the pass phrase.
    EXPECT_FALSE(loggedContaining("secret"));
}

TEST_F(KeychainServiceTest, DeletingSecretsThatNeverExistedSucceeds)
{
    auto k = keychain();
    EXPECT_TRUE(testing_support::await(k->deletePassword("none")));
    EXPECT_TRUE(testing_support::await(k->deleteKeyPassphrase("none")));
    testing_support::await(k->deleteAllCredentials("none"));
    secrets->values.insert("varnex_server_9", "a");
    secrets->values.insert("varnex_server_9_keypass", "b");
    // This key starts with "varnex_server_9" as well, so deleting by prefix instead of by exact
    // key would remove server 90's password along with server 9's.
    secrets->values.insert("varnex_server_90", "other");
    testing_support::await(k->deleteAllCredentials("9"));
    EXPECT_EQ(secrets->values.keys(), QStringList({"varnex_server_90"}));
}
