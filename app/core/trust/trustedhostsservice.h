#pragma once
// The server identities the user accepted, kept in box "known_hosts" and in
// the engine's trusted set. Every change writes the box first and the engine
// second; start-up loads the box into the engine (loadIntoEngine). A single
// run service: it fetches the box store and the engine at each use (start-up
// loads the engine after the service exists), and the box store keeps
// "known_hosts" open once opened.
#include "base/lifetimes/lazy.h"
#include "trustedhost.h"

#include <QCoroTask>
#include <QList>
#include <memory>

class Box;
class BoxStore;
class TransferEngine;

class TrustedHostsService
{
public:
    static inline const QString boxName = QStringLiteral("known_hosts");

    TrustedHostsService(Lazy<BoxStore> store, Lazy<TransferEngine> engine);

    // Newest acceptance first; unreadable entries are skipped.
    QCoro::Task<QList<TrustedHost>> all();
    // Records the identity now, replacing an earlier one for the same kind,
    // host (any letter case) and port, then hands it to the engine.
    QCoro::Task<void> trust(QString fingerprint, QString host, TrustKind kind, std::optional<QString> label,
                            quint16 port);
    // Removes the entry, then tells the engine; engine errors propagate after
    // the box has changed.
    QCoro::Task<void> forget(QString host, TrustKind kind, quint16 port);
    QCoro::Task<void> forgetAll();
    // Hands every identity (in the order of all()) to the engine, replacing
    // its set; gives how many the engine took.
    QCoro::Task<quint32> loadIntoEngine();

private:
    std::shared_ptr<Box> box();
    std::shared_ptr<TransferEngine> engine();

    Lazy<BoxStore> m_store;
    Lazy<TransferEngine> m_engine;
};
