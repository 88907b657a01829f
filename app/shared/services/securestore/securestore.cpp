/*
 * Builds a KeychainSecureStore for a requested group string, registered with the run lifetime.
 */
#include "securestore.h"

#include "keychainsecurestore.h"

const ProviderFamily<SecureStore, QString> secureStoreProvider{
    QStringLiteral("secureStoreProvider"), Lifetime::run,
    [](ServiceRegistry &, const QString &group) { return std::make_shared<KeychainSecureStore>(group); }};
