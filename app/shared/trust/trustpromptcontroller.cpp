#include "trustpromptcontroller.h"

#include "core/trust/trustedhostsservice.h"
#include "engine/apierror.h"

#include <QClipboard>
#include "base/utils/signalwait.h"
#include <QGuiApplication>
#include <QPointer>

TrustPromptController::TrustPromptController(TrustChallenge challenge, QObject *parent)
    : QObject(parent), m_challenge(std::move(challenge))
{
}

TrustPromptController::Kind TrustPromptController::kind() const
{
    switch (m_challenge.kind) {
    case TrustChallengeKind::unknownHostKey: return UnknownHostKey;
    case TrustChallengeKind::changedHostKey: return ChangedHostKey;
    case TrustChallengeKind::untrustedCertificate: return UntrustedCertificate;
    case TrustChallengeKind::changedCertificate: return ChangedCertificate;
    }
    return UnknownHostKey;
}

QString TrustPromptController::hostPort() const
{
    return m_challenge.host + QLatin1Char(':') + QString::number(m_challenge.port);
}

void TrustPromptController::accept() { acceptAndRecord(); }

void TrustPromptController::decline()
{
    if (m_busy) return; // the recording decides
    answer(false);
}

void TrustPromptController::copyToClipboard(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

void TrustPromptController::answer(bool accepted)
{
    if (m_answer) return;
    m_answer = accepted;
    Q_EMIT answeredChanged();
    Q_EMIT finished(accepted);
}

QCoro::Task<bool> TrustPromptController::acceptAndRecord()
{
    if (m_busy || m_answer || !m_failureText.isEmpty()) co_return false;
    const QPointer<TrustPromptController> guard(this);
    const TrustChallenge c = m_challenge;
    m_busy = true;
    Q_EMIT busyChanged();
    QString failure;
    try {
        co_await TrustedHostsService::instance().trust(c.fingerprint, c.host, c.trustKind(), c.label(), c.port);
    } catch (const ApiError &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!guard) co_return failure.isEmpty();
    m_busy = false;
    Q_EMIT busyChanged();
    if (!failure.isEmpty()) {
        m_failureText = failure;
        Q_EMIT failureTextChanged();
        co_return false;
    }
    answer(true);
    co_return true;
}

QCoro::Task<bool> TrustPromptController::result()
{
    const QPointer<TrustPromptController> guard(this);
    if (!m_answer) {
        const auto emitted = co_await SignalWait::nextEmission(this, &TrustPromptController::finished);
        co_return guard && emitted && std::get<0>(*emitted);
    }
    co_return *m_answer;
}
