/*
 * Resolves string keys to shared objects, building each on demand through the callback it is
 * given. A lookup tries overrides, then stored entries, and creates only when both miss. Factories
 * may call back into the registry, so lookups nest, and the list of keys under creation is what
 * detects a loop.
 */
#include "serviceregistry.h"

namespace {
ServiceRegistry *g_installed = nullptr;
}

ServiceRegistry &ServiceRegistry::instance()
{
    if (g_installed) return *g_installed;
    static ServiceRegistry appRegistry;
    return appRegistry;
}

// The pointer is not owned, and passing null brings back the built-in registry.
void ServiceRegistry::setInstance(ServiceRegistry *registry) { g_installed = registry; }

bool ServiceRegistry::isAlive(const QString &key) const
{
    if (m_overrides.contains(key)) return true;
    const auto it = m_entries.constFind(key);
    // An entry that records only a failure has neither pointer, so it counts as not alive.
    return it != m_entries.constEnd() && (it->strong || !it->weak.expired());
}

void ServiceRegistry::clear()
{
    // Destroy outside the maps: destructors may look things up.
    auto entries = std::move(m_entries);
    auto overrides = std::move(m_overrides);
    m_entries.clear();
    m_overrides.clear();
    entries.clear();
    overrides.clear();
}

std::shared_ptr<void> ServiceRegistry::lookup(const QString &key, Lifetime lifetime,
                                              const std::function<std::shared_ptr<void>()> &create)
{
    if (const auto o = m_overrides.constFind(key); o != m_overrides.constEnd()) return *o;

    if (auto it = m_entries.find(key); it != m_entries.end()) {
        if (it->failure) std::rethrow_exception(it->failure);
        if (it->strong) return it->strong;
        if (auto alive = it->weak.lock()) return alive;
    }
    // If A's factory asks for B and B's factory asks for A, the second lookup of A stops here
    // instead of recursing forever.
    if (m_creating.contains(key)) throw ProviderCycleError("Provider cycle through " + key.toStdString());

    m_creating.append(key);
    std::shared_ptr<void> created;
    try {
        created = create();
    } catch (...) {
        m_creating.removeAll(key);
        // Failed run lookups stay failed; watched ones are built again on the next lookup.
        if (lifetime == Lifetime::run) m_entries.insert(key, Entry{nullptr, {}, std::current_exception()});
        throw;
    }
    m_creating.removeAll(key);

    Entry entry;
    if (lifetime == Lifetime::run)
        entry.strong = created;
    else
        entry.weak = created;
    // Inserted by key only now, because nested lookups inside create() may have changed the map
    // and made earlier iterators invalid.
    m_entries.insert(key, entry);
    return created;
}
