/*
 * Runs each secure-store operation as one QtKeychain job and turns its outcome into a value or a
 * SecureStoreError. The three operations create and fill a job, hand it to `run` to be started and
 * awaited, and then read the error from the job. `toError` sorts failures into unavailable, denied
 * and other, while a time-out is thrown by the operations themselves.
 */
#include "keychainsecurestore.h"

#include "base/utils/signalwait.h"
#include <QPointer>
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#endif
#include <qt6keychain/keychain.h>

namespace {

// QtKeychain reports a session bus without any Secret Service as a generic
// error carrying the bus's message; the bus itself tells whether one exists.
bool secretServiceMissing()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus no Secret Service can be reached.
    if (!bus.isConnected() || !bus.interface()) return true;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(name).value()) return false;
    // A service that isn't running can still be started on demand by the bus, so it counts as
    // present when listed here. A failed query counts as missing.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return !(activatable.isValid() && activatable.value().contains(name));
#else
    return false;
#endif
}

// Access errors map directly. The default case asks the bus first, so on a Linux desktop without a
// Secret Service a generic error becomes `unavailable`; on Windows and macOS it stays `other`.
SecureStoreError toError(QKeychain::Error error, const QString &text)
{
    using Kind = SecureStoreError::Kind;
    switch (error) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented: return SecureStoreError(Kind::unavailable, text);
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser: return SecureStoreError(Kind::denied, text);
    default: return SecureStoreError(secretServiceMissing() ? Kind::unavailable : Kind::other, text);
    }
}

// Starts the job and waits for it, at most `timeout`. The job deletes itself
// once finished, also after a time-out.
QCoro::Task<bool> run(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    // Tracks whether the job still exists after the wait, because callers read its error next.
    QPointer<QKeychain::Job> guard(job);
    job->setAutoDelete(true);
    // Set up before the start, so that a job finishing at once isn't missed.
    auto finished = SignalWait::nextEmission(job, &QKeychain::Job::finished, timeout);
    job->start();
    const auto result = co_await finished;
    // False means no usable job: the wait timed out or the job is gone. A time-out ends only the
    // wait and doesn't cancel the job, so a late write can still reach the store.
    co_return result.has_value() && guard;
}

} // namespace

// The service name is given to every job and the time-out applies to each job separately.
KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    // Checked again after `run` returns, before the job is read.
    QPointer<QKeychain::ReadPasswordJob> guard(job);
    if (!co_await run(job, m_timeout) || !guard)
        throw SecureStoreError(SecureStoreError::Kind::timedOut, QStringLiteral("The secure store did not answer"));
    // A missing entry is a normal answer, told apart from a failure by the empty result.
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) throw toError(job->error(), job->errorString());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    if (!co_await run(job, m_timeout))
        throw SecureStoreError(SecureStoreError::Kind::timedOut, QStringLiteral("The secure store did not answer"));
    if (job->error() != QKeychain::NoError) throw toError(job->error(), job->errorString());
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!co_await run(job, m_timeout))
        throw SecureStoreError(SecureStoreError::Kind::timedOut, QStringLiteral("The secure store did not answer"));
    // Deleting an entry that doesn't exist counts as success, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw toError(job->error(), job->errorString());
}
