/*
 * Ties each shared object to a string key, a lifetime and a factory. The factories run on a first
 * lookup, not when these constants are initialised.
 */
#include "coreproviders.h"

#include "base/logging/logger.h"
#include "base/store/boxstore.h"

const Provider<Logger> loggerProvider{QStringLiteral("loggerProvider"), Lifetime::run,
                                      [](ServiceRegistry &) { return std::make_shared<Logger>(); }};

const Provider<EngineAvailability> engineAvailableProvider{
    QStringLiteral("engineAvailableProvider"), Lifetime::run,
    [](ServiceRegistry &) { return std::make_shared<EngineAvailability>(); }};

const Provider<BoxStore> boxStoreProvider{
    QStringLiteral("boxStoreProvider"), Lifetime::run,
    [](ServiceRegistry &) { return std::make_shared<BoxStore>(BoxStore::defaultFolder()); }};

// The factory looks up the store itself, so asking for a box also creates the store if nothing has
// done so yet.
const ProviderFamily<Box, QString> boxProvider{
    QStringLiteral("boxProvider"), Lifetime::watched,
    [](ServiceRegistry &registry, const QString &name) { return registry.get(boxStoreProvider)->openBox(name); }};
