// Without any system secure store the session lives in memory for the run and
// the user is told once; every other failure still reaches the caller.
#include "core/secrets/runfallbacksecurestore.h"
#include "memorysecurestore.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using testing_support::await;

namespace {
struct Fixture
{
    std::shared_ptr<MemorySecureStore> system = std::make_shared<MemorySecureStore>();
    int told = 0;
    std::shared_ptr<RunOnlyNotice> notice = std::make_shared<RunOnlyNotice>([this] { ++told; });
    RunFallbackSecureStore tokens{system, notice};
    RunFallbackSecureStore vault{system, notice};
};
} // namespace

TEST(RunFallbackSecureStore, UsesTheSystemStoreWhileThereIsOne)
{
    Fixture f;
    await(f.tokens.write(QStringLiteral("access"), QStringLiteral("a1")));
    EXPECT_EQ(f.system->values.value(QStringLiteral("access")), QStringLiteral("a1"));
    EXPECT_EQ(await(f.tokens.read(QStringLiteral("access"))), QStringLiteral("a1"));
    await(f.tokens.remove(QStringLiteral("access")));
    EXPECT_FALSE(f.system->values.contains(QStringLiteral("access")));
    EXPECT_EQ(f.told, 0);
    EXPECT_FALSE(f.tokens.inMemory());
}

TEST(RunFallbackSecureStore, WithoutASystemStoreKeepsValuesForTheRunAndTellsOnce)
{
    Fixture f;
    f.system->failing = true;
    f.system->failKind = SecureStoreError::Kind::unavailable;
    // Start-up finds nothing, silently.
    EXPECT_FALSE(await(f.tokens.read(QStringLiteral("access"))).has_value());
    EXPECT_EQ(f.told, 0);
    // Signing in keeps the session in memory; the notice comes once for all groups.
    await(f.tokens.write(QStringLiteral("access"), QStringLiteral("a1")));
    await(f.tokens.write(QStringLiteral("refresh"), QStringLiteral("r1")));
    await(f.vault.write(QStringLiteral("vault"), QStringLiteral("k1")));
    EXPECT_EQ(f.told, 1);
    EXPECT_EQ(await(f.tokens.read(QStringLiteral("access"))), QStringLiteral("a1"));
    EXPECT_EQ(await(f.vault.read(QStringLiteral("vault"))), QStringLiteral("k1"));
    EXPECT_FALSE(await(f.vault.read(QStringLiteral("access"))).has_value()) << "groups stay apart";
    // Signing out forgets.
    await(f.tokens.remove(QStringLiteral("access")));
    EXPECT_FALSE(await(f.tokens.read(QStringLiteral("access"))).has_value());
    EXPECT_TRUE(f.system->values.isEmpty()) << "nothing reached the failing store";
}

TEST(RunFallbackSecureStore, OtherFailuresReachTheCaller)
{
    for (const auto kind :
         {SecureStoreError::Kind::denied, SecureStoreError::Kind::timedOut, SecureStoreError::Kind::other}) {
        Fixture f;
        f.system->failing = true;
        f.system->failKind = kind;
        EXPECT_THROW(await(f.tokens.write(QStringLiteral("access"), QStringLiteral("a1"))), SecureStoreError);
        EXPECT_THROW(await(f.tokens.read(QStringLiteral("access"))), SecureStoreError);
        EXPECT_FALSE(f.tokens.inMemory());
        EXPECT_EQ(f.told, 0);
    }
}
