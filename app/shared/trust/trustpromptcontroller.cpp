/*
 * Supplies the texts of a trust prompt and carries its decision from the buttons to whoever awaits
 * it. Accepting first records the identity with the trusted hosts service and answers true only
 * once that succeeds; a failed recording leaves the prompt unanswered with an error text, after
 * which it can still be declined. Both ways of answering meet in answer, which settles the result
 * once and emits finished, the signal that result waits for.
 */
#include "trustpromptcontroller.h"

#include "core/trust/trustedhostsservice.h"
#include "engine/apierror.h"
#include "l10n/applocalizations.h"
#include "l10n/l10n.h"

#include "base/utils/signalwait.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

TrustPromptController::TrustPromptController(TrustChallenge challenge,
                                             std::shared_ptr<TrustedHostsService> trustedHosts, QObject *parent)
    : QObject(parent), m_challenge(std::move(challenge)), m_trustedHosts(std::move(trustedHosts))
{
    // Texts are translated when read, so a language change just has to announce them. Passing this
    // as the context ends the connection with the controller.
    connect(&AppLocalizations::instance(), &AppLocalizations::languageChanged, this, [this] {
        Q_EMIT textsChanged();
        if (!m_failureText.isEmpty()) Q_EMIT failureTextChanged();
    });
}

TrustPromptController::Kind TrustPromptController::kind() const
{
    switch (m_challenge.kind) {
    case TrustChallengeKind::unknownHostKey: return UnknownHostKey;
    case TrustChallengeKind::changedHostKey: return ChangedHostKey;
    case TrustChallengeKind::untrustedCertificate: return UntrustedCertificate;
    case TrustChallengeKind::changedCertificate: return ChangedCertificate;
    }
    // Reached just for a value outside the enumerators; the first-contact wording is then used.
    return UnknownHostKey;
}

QString TrustPromptController::hostPort() const
{
    return m_challenge.host + QLatin1Char(':') + QString::number(m_challenge.port);
}

QString TrustPromptController::title() const
{
    switch (kind()) {
    case ChangedHostKey: return qtTrId("trust_changedHostTitle");
    case UntrustedCertificate: return qtTrId("trust_untrustedCertTitle");
    case ChangedCertificate: return qtTrId("trust_changedCertTitle");
    case UnknownHostKey: break;
    }
    return qtTrId("trust_unknownHostTitle");
}

QString TrustPromptController::body() const
{
    const l10n::Args args{{QStringLiteral("host"), hostPort()}};
    switch (kind()) {
    case ChangedHostKey: return l10n::text("trust_changedHostBody", args);
    case UntrustedCertificate: return l10n::text("trust_untrustedCertBody", args);
    case ChangedCertificate: return l10n::text("trust_changedCertBody", args);
    case UnknownHostKey: break;
    }
    return l10n::text("trust_unknownHostBody", args);
}

QString TrustPromptController::hostRole() const
{
    // An empty string means the host is not a bastion, so there is no role to show.
    if (!m_challenge.bastion) return QString();
    return l10n::text("trust_bastionRole", {{QStringLiteral("host"), hostPort()}});
}

QString TrustPromptController::fingerprintTitle() const
{
    return isChange() ? qtTrId("trust_presentedFingerprint") : qtTrId("trust_fingerprint");
}

QString TrustPromptController::note() const
{
    return isChange() ? qtTrId("trust_mismatchWarning") : qtTrId("trust_compareHint");
}

QString TrustPromptController::acceptLabel() const
{
    return isChange() ? qtTrId("trust_acceptAnyway") : qtTrId("trust_accept");
}

QString TrustPromptController::failureMessage() const
{
    // m_failureText holds the untranslated detail and the surrounding sentence is looked up on
    // each call, which lets it follow a language change.
    if (m_failureText.isEmpty()) return QString();
    return l10n::text("router_error", {{QStringLiteral("message"), m_failureText}});
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without an
// awaiter. The outcome shows through the signals.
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
    // The first answer is final. It is stored before the signals go out, so their handlers already
    // see it.
    if (m_answer) return;
    m_answer = accepted;
    Q_EMIT answeredChanged();
    Q_EMIT finished(accepted);
}

QCoro::Task<bool> TrustPromptController::acceptAndRecord()
{
    // Refuses a second recording while one runs, after an answer, and after a failure.
    if (m_busy || m_answer || !m_failureText.isEmpty()) co_return false;
    const QPointer<TrustPromptController> guard(this);
    // A copy in the coroutine's own frame, so the values outlive the controller during the await.
    const TrustChallenge c = m_challenge;
    const std::shared_ptr<TrustedHostsService> trustedHosts = m_trustedHosts; // the controller may go meanwhile
    m_busy = true;
    Q_EMIT busyChanged();
    QString failure;
    try {
        co_await trustedHosts->trust(c.fingerprint, c.host, c.trustKind(), c.label(), c.port);
    } catch (const ApiError &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // With the controller gone no member may be touched, so just the outcome of the recording is
    // returned.
    if (!guard) co_return failure.isEmpty();
    // Cleared before the failure branch, because decline does nothing while busy and would
    // otherwise stay blocked after an error.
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
    // An answer given earlier is returned directly, since finished has already been emitted and
    // waiting for it would not end.
    if (!m_answer) {
        const auto emitted = co_await SignalWait::nextEmission(this, &TrustPromptController::finished);
        // A controller destroyed during the wait, or a wait that ends without an emission, gives
        // false.
        co_return guard &&emitted &&std::get<0>(*emitted);
    }
    co_return *m_answer;
}
