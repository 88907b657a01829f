#pragma once
// The application's TrustPromptPresenter: TrustPromptDialog in the window of
// the asking screen (the context's window when it is an item, else the
// current window).
#include "core/trust/trustpromptpresenter.h"

#include <memory>

class TrustedHostsService;

class QmlTrustPromptPresenter : public TrustPromptPresenter
{
public:
    // Accepted identities are recorded in `trustedHosts`.
    explicit QmlTrustPromptPresenter(std::shared_ptr<TrustedHostsService> trustedHosts);

    QCoro::Task<bool> show(QPointer<QObject> context, TrustChallenge challenge) override;

private:
    std::shared_ptr<TrustedHostsService> m_trustedHosts;
};
