/*
 * Takes the answer to each trust challenge from a script and passes it to a TrustPromptController,
 * whose result show() returns.
 */
#include "scriptedtrustpresenter.h"

#include "shared/trust/trustpromptcontroller.h"

QCoro::Task<bool> ScriptedTrustPresenter::show(QPointer<QObject> context, TrustChallenge challenge)
{
    shown.append(challenge);
    Answer answer = whenScriptIsEmpty;
    if (!script.empty()) {
        answer = script.front();
        script.pop_front();
    }
    // Without a service of its own, the presenter asks the registry at each show(), so the one
    // installed at that moment counts.
    TrustPromptController controller(challenge, trustedHosts ? trustedHosts
                                                             : ServiceRegistry::instance().get(trustedHostsProvider));
    if (answer == Answer::accept) {
        if (!co_await controller.acceptAndRecord()) {
            recordingFailures.append(controller.failureText());
            controller.decline();
        }
    } else {
        controller.decline();
    }
    co_return co_await controller.result();
}
