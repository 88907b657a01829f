/*
 * Keeps accepted identities under storage keys that are compared without regard to letter case.
 * trust() and forget() scan the box's keys for other spellings, so one identity does not stay
 * behind under a second key. loadIntoEngine() builds on all(), so entries that cannot be read do
 * not reach the engine. An exception from a box step ends the coroutine before its engine step
 * runs.
 */
#include "trustedhostsservice.h"

#include "base/store/box.h"
#include "base/store/boxstore.h"
#include "engine/transferengine.h"

#include <QCoroFuture>
#include <algorithm>

TrustedHostsService::TrustedHostsService(Lazy<BoxStore> store, Lazy<TransferEngine> engine)
    : m_store(std::move(store)), m_engine(std::move(engine))
{}

std::shared_ptr<Box> TrustedHostsService::box() { return m_store()->openBox(boxName); }

std::shared_ptr<TransferEngine> TrustedHostsService::engine() { return m_engine(); }

QCoro::Task<QList<TrustedHost>> TrustedHostsService::all()
{
    const std::shared_ptr<Box> known = box();
    const IsoDateTime now = IsoDateTime::now();
    QList<TrustedHost> hosts;
    // A QHash iterates in no fixed order, so the list gets its order only from the sort below.
    const QHash<QString, QVariant> entries = known->entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (auto host = TrustedHost::fromStoredValue(it.value(), now)) hosts.append(*host);
    }
    // Ties (entries without a time) keep a fixed order: by key.
    std::sort(hosts.begin(), hosts.end(), [](const TrustedHost &a, const TrustedHost &b) {
        // Later times sort first: 2000 comes before 1000.
        if (a.acceptedAt.microsecondsSinceEpoch() != b.acceptedAt.microsecondsSinceEpoch())
            return a.acceptedAt.microsecondsSinceEpoch() > b.acceptedAt.microsecondsSinceEpoch();
        return a.storageKey() < b.storageKey();
    });
    co_return hosts;
}

QCoro::Task<void> TrustedHostsService::trust(QString fingerprint, QString host, TrustKind kind,
                                             std::optional<QString> label, quint16 port)
{
    const TrustedHost accepted{host, port, kind, fingerprint, IsoDateTime::now(), label};
    const std::shared_ptr<Box> known = box();
    const QString key = accepted.storageKey();
    // Entries written under another spelling of the same key are replaced too.
    const QStringList keys = known->keys();
    for (const QString &other : keys) {
        // The exact key is skipped because put() writes it below; only differing spellings need
        // removing.
        if (other != key && other.compare(key, Qt::CaseInsensitive) == 0) co_await known->remove(other);
    }
    co_await known->put(key, accepted.toStoredValue());
    co_await engine()->trustHost(host, port, trustKindWireName(kind), fingerprint);
}

QCoro::Task<void> TrustedHostsService::forget(QString host, TrustKind kind, quint16 port)
{
    const std::shared_ptr<Box> known = box();
    const QString key = TrustedHost::storageKey(kind, host, port);
    const QStringList keys = known->keys();
    for (const QString &other : keys) {
        // Unlike in trust(), the exact spelling is removed too, as nothing is written afterwards.
        if (other.compare(key, Qt::CaseInsensitive) == 0) co_await known->remove(other);
    }
    co_await engine()->forgetTrustedHost(host, port, trustKindWireName(kind));
}

QCoro::Task<void> TrustedHostsService::forgetAll()
{
    co_await box()->clear();
    co_await engine()->clearTrustedHosts();
}

QCoro::Task<quint32> TrustedHostsService::loadIntoEngine()
{
    const QList<TrustedHost> hosts = co_await all();
    QList<TrustedHostEntry> entries;
    entries.reserve(hosts.size());
    for (const TrustedHost &h : hosts)
        entries.append(TrustedHostEntry{h.host, h.port, trustKindWireName(h.kind), h.fingerprint});
    // The call is made for an empty list as well, so the engine's earlier set is replaced even
    // then; the count given is 0 in that case.
    const quint32 taken = co_await engine()->loadTrustedHosts(entries);
    co_return hosts.isEmpty() ? 0 : taken;
}
