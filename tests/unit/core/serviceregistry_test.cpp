/*
 * Checks when the registry builds a service, how long it keeps it and what it does when building
 * fails. Providers are constants that pair a name and a lifetime with a factory; the registry runs
 * the factory on lookup and hands out shared pointers. The factories count their runs in globals,
 * which shows whether a lookup built something or reused it.
 */
#include "base/lifetimes/serviceregistry.h"

#include <gtest/gtest.h>

namespace {
struct Counter
{
    int value = 0;
};

// Global because the provider factories below capture nothing; SetUp() zeroes both so that no test
// sees the counts of another.
int g_created = 0;
int g_failures = 0;

const Provider<Counter> runCounter{QStringLiteral("runCounter"), Lifetime::run, [](ServiceRegistry &) {
                                       ++g_created;
                                       return std::make_shared<Counter>();
                                   }};
const Provider<Counter> watchedCounter{QStringLiteral("watchedCounter"), Lifetime::watched, [](ServiceRegistry &) {
                                           ++g_created;
                                           return std::make_shared<Counter>();
                                       }};
const Provider<Counter> failing{QStringLiteral("failing"), Lifetime::run,
                                [](ServiceRegistry &) -> std::shared_ptr<Counter> {
                                    ++g_failures;
                                    throw std::runtime_error("cannot build");
                                }};
const ProviderFamily<Counter, QString> family{QStringLiteral("family"), Lifetime::run,
                                              [](ServiceRegistry &, const QString &arg) {
                                                  auto c = std::make_shared<Counter>();
                                                  // Keeps a trace of the argument, so a test can tell
                                                  // which one the instance was built from.
                                                  c->value = arg.size();
                                                  return c;
                                              }};
// Declared ahead because cycleA's factory names cycleB and the reverse. The reference is used when
// a factory runs, not while the constants are initialised.
extern const Provider<Counter> cycleB;
const Provider<Counter> cycleA{QStringLiteral("cycleA"), Lifetime::run,
                               [](ServiceRegistry &r) { return r.get(cycleB); }};
const Provider<Counter> cycleB{QStringLiteral("cycleB"), Lifetime::run,
                               [](ServiceRegistry &r) { return r.get(cycleA); }};

class ServiceRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { g_created = g_failures = 0; }
    ServiceRegistry registry;
};
} // namespace

TEST_F(ServiceRegistryTest, RunLookupIsCreatedOnceAndKept)
{
    // A weak pointer does not keep the object alive. Once the block ends, just the registry can be
    // holding it.
    std::weak_ptr<Counter> weak;
    {
        auto first = registry.get(runCounter);
        weak = first;
        EXPECT_EQ(registry.get(runCounter), first);
    }
    EXPECT_FALSE(weak.expired()) << "a run lookup lives for the run";
    EXPECT_EQ(g_created, 1);
}

TEST_F(ServiceRegistryTest, WatchedLookupIsRebuiltAfterTheLastHolderLetsGo)
{
    auto first = registry.get(watchedCounter);
    first->value = 7;
    EXPECT_EQ(registry.get(watchedCounter), first) << "shared while watched";
    // Drops the last strong reference. The value 0 and the count of 2 then prove a rebuild, which
    // comparing addresses could not, as memory may be reused.
    first.reset();
    auto second = registry.get(watchedCounter);
    EXPECT_EQ(second->value, 0) << "a fresh instance from its sources";
    EXPECT_EQ(g_created, 2);
}

TEST_F(ServiceRegistryTest, FailedRunCreationIsNotRetried)
{
    EXPECT_THROW(registry.get(failing), std::runtime_error);
    EXPECT_THROW(registry.get(failing), std::runtime_error);
    EXPECT_EQ(g_failures, 1) << "the second lookup rethrows the first failure";
}

TEST_F(ServiceRegistryTest, FamiliesKeepOneInstancePerArgument)
{
    auto a = registry.get(family, QStringLiteral("ab"));
    auto b = registry.get(family, QStringLiteral("abc"));
    EXPECT_NE(a, b);
    // An equal argument in a separate string finds the same instance: the key is the value.
    EXPECT_EQ(a, registry.get(family, QStringLiteral("ab")));
    EXPECT_EQ(b->value, 3);
}

TEST_F(ServiceRegistryTest, SetReplacesWhatALookupHandsOut)
{
    auto mine = std::make_shared<Counter>();
    // Set before the first lookup, so the provider's own factory never runs and g_created stays 0.
    registry.set(runCounter, mine);
    EXPECT_EQ(registry.get(runCounter), mine);
    EXPECT_EQ(g_created, 0);
}

TEST_F(ServiceRegistryTest, CyclesAreReportedInsteadOfRecursingForever)
{
    // cycleA asks for cycleB, which asks for cycleA while that is still being built; the error
    // passes out through both factories.
    EXPECT_THROW(registry.get(cycleA), ProviderCycleError);
}
