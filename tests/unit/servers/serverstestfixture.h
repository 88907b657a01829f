/*
 * Gives a server test its own service registry and makes it the global one while the test runs, so
 * code that looks up a provider gets this store, these secrets and this logger. SetUp registers
 * the three, and the logger's sink copies each line it receives into lines, which logged and
 * loggedContaining then search. TearDown clears the registry before it unsets the instance.
 */
#pragma once
// A private registry per test: a real box store in a temporary folder, an
// in-memory secure store, and a logger whose lines the test can read.
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/secrets/securestore.h"
#include "memorysecurestore.h"
#include "shell/compositionroot.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

struct LoggedLine
{
    LogLevel level;
    QString message;
    QString error;
};

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ServiceRegistry::setInstance(&registry);
        store = std::make_shared<BoxStore>(dir.path());
        registry.set(boxStoreProvider, store);
        secrets = std::make_shared<MemorySecureStore>();
        registry.set(secureStoreProvider, SecureStoreGroups::credentials, std::shared_ptr<SecureStore>(secrets));
        logger = std::make_shared<Logger>(LogLevel::trace);
        logger->addSink([this](LogLevel level, const QString &message, const QString &error) {
            lines.push_back({level, message, error});
        });
        registry.set(loggerProvider, logger);
    }
    void TearDown() override
    {
        registry.clear();
        ServiceRegistry::setInstance(nullptr);
        // A failed ASSERT in SetUp leaves store null, and TearDown still runs. The wait keeps
        // pending writes from outliving the folder.
        if (store) store->flush().waitForFinished();
    }

    bool logged(LogLevel level, const QString &message) const
    {
        for (const auto &l : lines)
            if (l.level == level && l.message == message) return true;
        return false;
    }
    bool loggedContaining(const QString &part) const
    {
        for (const auto &l : lines)
            if (l.message.contains(part) || l.error.contains(part)) return true;
        return false;
    }

    // Declared first so that it is destroyed last, after the store that works inside it.
    QTemporaryDir dir;
    ServiceRegistry registry;
    std::shared_ptr<BoxStore> store;
    std::shared_ptr<MemorySecureStore> secrets;
    std::shared_ptr<Logger> logger;
    std::vector<LoggedLine> lines;
};
