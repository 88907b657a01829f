/*
 * Leads the screen from the password through generating to ready with a key, or to failed, from
 * where generate may run again. continueOn and skip both end in done, which takes effect once.
 * Phase, key, tick box and copied mark share the changed signal, so one emission makes bound views
 * read them all.
 */
#include "recoverykeysetupscreenwrapper.h"

#include "authnotifier.h"
#include "authvalidation.h"
#include "core/router/approuter.h"

#include <QTimer>

namespace {
// Built outside the coroutine: g++ 12 mishandles braced temporaries in coroutine bodies.
QVariantMap fieldErrorsOf(const QString &currentPassword)
{
    return {{QStringLiteral("currentPassword"), AuthValidation::password(currentPassword)}};
}
} // namespace

RecoveryKeySetupScreenWrapper::RecoveryKeySetupScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router,
                                                             ServersHome home, CopyText copy, QObject *parent)
    : AuthScreenWrapper(std::move(auth), router, parent), m_home(std::move(home)), m_copy(std::move(copy))
{}

RecoveryKeySetupScreenWrapper::~RecoveryKeySetupScreenWrapper()
{
    // This copy is overwritten before it is freed.
    m_key.fill(QLatin1Char('0'));
}

QString RecoveryKeySetupScreenWrapper::phaseName() const
{
    switch (m_phase) {
    case Phase::password: return QStringLiteral("password");
    case Phase::generating: return QStringLiteral("generating");
    case Phase::failed: return QStringLiteral("failed");
    case Phase::ready: return QStringLiteral("ready");
    }
    return {};
}

void RecoveryKeySetupScreenWrapper::setPhase(Phase phase)
{
    if (phase == m_phase) return;
    m_phase = phase;
    Q_EMIT changed();
}

void RecoveryKeySetupScreenWrapper::setConfirmed(bool confirmed)
{
    if (confirmed == m_confirmed) return;
    m_confirmed = confirmed;
    Q_EMIT changed();
}

void RecoveryKeySetupScreenWrapper::submit(const QString &currentPassword) { generate(currentPassword); }

QCoro::Task<bool> RecoveryKeySetupScreenWrapper::generate(QString currentPassword)
{
    // A ready key is not replaced, and nothing starts while the screen is being left. The failed
    // phase passes, which makes a retry possible.
    if (isBusy() || m_phase == Phase::ready || m_leaving) co_return false;
    const QVariantMap errors = fieldErrorsOf(currentPassword);
    if (!checkFields(errors)) co_return false;
    setBusy(true);
    setPhase(Phase::generating);
    QPointer<RecoveryKeySetupScreenWrapper> self(this);
    std::shared_ptr<AuthNotifier> auth = m_auth;
    const std::optional<QString> key = co_await auth->setupRecoveryKey(currentPassword);
    if (!self) co_return key.has_value();
    // Stored before the phase becomes ready, because setPhase emits the signal on which views read
    // the key.
    if (key) m_key = *key;
    setBusy(false);
    setPhase(key ? Phase::ready : Phase::failed);
    co_return key.has_value();
}

void RecoveryKeySetupScreenWrapper::copyKey()
{
    if (m_key.isEmpty() || !m_copy) return;
    m_copy(m_key);
    m_copied = true;
    // Each timer remembers the number of its copy. With copies at 0 and 1.5 seconds, the first
    // timer finds 1 against 2 and leaves the mark; the second clears it at 3.5 seconds.
    const quint64 copy = ++m_copies;
    Q_EMIT changed();
    // Passing this as the context drops the callback when the screen is destroyed first.
    QTimer::singleShot(m_copiedDuration, this, [this, copy] {
        if (copy != m_copies) return; // a later copy restarted the 2 seconds
        m_copied = false;
        Q_EMIT changed();
    });
}

void RecoveryKeySetupScreenWrapper::continueOn()
{
    if (canContinue()) done();
}

void RecoveryKeySetupScreenWrapper::skip() { done(); }

QCoro::Task<void> RecoveryKeySetupScreenWrapper::done()
{
    if (m_leaving) co_return;
    // Set before the wait and not cleared again, so a second press while home is running cannot
    // navigate twice.
    m_leaving = true;
    QPointer<RecoveryKeySetupScreenWrapper> self(this);
    const ServersHome home = m_home;
    QString location = QStringLiteral("/servers/add");
    if (home) location = co_await home();
    if (self && self->m_router) self->m_router->go(location);
}
