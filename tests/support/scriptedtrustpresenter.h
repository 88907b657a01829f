#pragma once
// A TrustPromptPresenter for tests: answers each challenge from a script and
// records what it was shown. "accept" goes through the dialog's own logic
// (TrustPromptController), so the identity is really recorded; when recording
// fails it takes the dialog's way out (Close) and notes the failure text.
// Install with registry.set(trustPromptPresenterProvider, presenter).
#include "core/trust/trustpromptpresenter.h"
#include "shell/compositionroot.h"

#include <QStringList>
#include <deque>

class ScriptedTrustPresenter : public TrustPromptPresenter
{
public:
    enum class Answer { accept, decline };

    // Accepted identities are recorded in `trustedHosts`; without one, in
    // the trusted hosts of the test's registry (ServiceRegistry::instance()).
    ScriptedTrustPresenter() = default;
    explicit ScriptedTrustPresenter(std::shared_ptr<TrustedHostsService> trustedHosts)
        : trustedHosts(std::move(trustedHosts))
    {}

    std::deque<Answer> script;
    Answer whenScriptIsEmpty = Answer::decline;

    QList<TrustChallenge> shown;   // every challenge presented, in order
    QStringList recordingFailures; // texts the dialog showed when recording failed

    QCoro::Task<bool> show(QPointer<QObject> context, TrustChallenge challenge) override;

private:
    std::shared_ptr<TrustedHostsService> trustedHosts;
};
