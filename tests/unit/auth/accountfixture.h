/*
 * SetUp() makes the fixture's own registry the global one and fills it with stores and
 * configuration, and the accessors then request the services from it. Tests can work from both
 * ends, through the memory stores and through the fake service's accounts and tokens.
 * storedSession() writes matching entries at both ends, and signedIn() goes on to load them into
 * the running services. DebugLines stands apart from this and captures Qt messages for a limited
 * scope.
 */
#pragma once
// A private registry per test for the account flows: a real box store in a
// temporary folder, in-memory secure-store groups, the real client, vault and
// sync services, all pointed at a FakeAccountService on loopback.
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/secrets/keychainservice.h"
#include "core/secrets/securestore.h"
#include "core/servers/serversrepository.h"
#include "fakeaccountservice.h"
#include "features/auth/accountserviceconfig.h"
#include "features/auth/apiservice.h"
#include "features/auth/syncservice.h"
#include "memorysecurestore.h"
#include "shared/encryption/encryptionservice.h"
#include "shell/compositionroot.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::await;

// Collects the lines written to the debug output while it lives.
class DebugLines
{
public:
    // Takes the place of the current message handler, so captured lines are not passed on to it.
    // Only one instance may live at a time, because s_current is shared and the destructor clears
    // it.
    DebugLines() { s_current = this, m_previous = qInstallMessageHandler(&DebugLines::handler); }
    ~DebugLines()
    {
        // The former handler returns first, so that new messages no longer arrive here when
        // s_current is cleared.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    bool contains(const QString &part) const
    {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(part); });
    }
    QStringList lines;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_current) s_current->lines << message;
    }
    // Qt's message handler is a plain function pointer without user data, so the handler finds its
    // object through this static.
    static inline DebugLines *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

class AccountFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ServiceRegistry::setInstance(&registry);
        boxes = std::make_shared<BoxStore>(dir.path());
        registry.set(boxStoreProvider, boxes);
        // Each group gets a separate store, so tokens, the vault key and credentials do not mix,
        // and tests can inspect each one through its member.
        registry.set(secureStoreProvider, SecureStoreGroups::defaultGroup, std::shared_ptr<SecureStore>(defaults));
        registry.set(secureStoreProvider, SecureStoreGroups::encryption, std::shared_ptr<SecureStore>(vaultStore));
        registry.set(secureStoreProvider, SecureStoreGroups::credentials, std::shared_ptr<SecureStore>(credentials));
        registry.set(accountServiceConfigProvider,
                     std::make_shared<AccountServiceConfig>(AccountServiceConfig::fromText(service.baseUrl())));
        registry.set(loggerProvider, std::make_shared<Logger>(LogLevel::error));
    }
    void TearDown() override
    {
        registry.clear();
        ServiceRegistry::setInstance(nullptr);
        // The registry has let go of the box store by now, but the fixture's own pointer keeps it
        // alive for the flush, which must finish before the temporary folder is removed. The
        // pointer is null if SetUp() stopped at its first check.
        if (boxes) boxes->flush().waitForFinished();
    }

    std::shared_ptr<ApiService> api() { return registry.get(apiServiceProvider); }
    std::shared_ptr<EncryptionService> vault() { return registry.get(encryptionServiceProvider); }
    std::shared_ptr<SyncService> sync() { return registry.get(syncServiceProvider); }
    std::shared_ptr<ServersRepository> repository() { return registry.get(serversRepositoryProvider); }
    std::shared_ptr<KeychainService> keychain() { return registry.get(keychainServiceProvider); }

    // A signed-in session as a restart finds it: tokens the service knows and an unlocked vault key.
    void storedSession(const QString &email = QStringLiteral("alice@example.com"))
    {
        // An account that the test has already prepared under this address is kept, not
        // overwritten.
        if (!service.accounts.contains(email)) service.accounts.insert(email, FakeAccountService::Account{email});
        service.accessTokens.insert(QStringLiteral("stored-access"), email);
        service.refreshTokens.insert(QStringLiteral("stored-refresh"), email);
        defaults->values.insert(ApiService::accessTokenKey, QStringLiteral("stored-access"));
        defaults->values.insert(ApiService::refreshTokenKey, QStringLiteral("stored-refresh"));
        defaults->values.insert(ApiService::lastUserEmailKey, email);
        // A key of 32 equal bytes, stored as Base64 text of 44 characters.
        vaultStore->values.insert(EncryptionService::symmetricKeyKey,
                                  QString::fromLatin1(QByteArray(32, 'v').toBase64()));
    }
    // The same, loaded into the running services.
    void signedIn()
    {
        // The stores must be filled first, since both calls below read from them: the tokens from
        // the default group and the vault key from the encryption group.
        storedSession();
        await(api()->loadTokens());
        ASSERT_TRUE(await(vault()->restoreFromStorage()));
    }

    QTemporaryDir dir;
    ServiceRegistry registry;
    std::shared_ptr<BoxStore> boxes;
    std::shared_ptr<MemorySecureStore> defaults = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySecureStore> vaultStore = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemorySecureStore> credentials = std::make_shared<MemorySecureStore>();
    FakeAccountService service;
};
