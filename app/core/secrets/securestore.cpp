/*
 * Picks the store for a group: credentials gets the system store itself, other groups get it
 * wrapped in the in-memory fallback.
 */
#include "securestore.h"

#include "keychainsecurestore.h"
#include "runfallbacksecurestore.h"

std::shared_ptr<SecureStore> makeSecureStore(const QString &group, std::shared_ptr<RunOnlyNotice> notice)
{
    auto system = std::make_shared<KeychainSecureStore>(group);
    if (group == SecureStoreGroups::credentials) return system;
    return std::make_shared<RunFallbackSecureStore>(system, std::move(notice));
}
