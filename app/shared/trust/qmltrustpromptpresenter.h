#pragma once
// The application's TrustPromptPresenter: TrustPromptDialog in the window of
// the asking screen (the context's window when it is an item, else the
// current window).
#include "core/trust/trustpromptpresenter.h"

class QmlTrustPromptPresenter : public TrustPromptPresenter
{
public:
    QCoro::Task<bool> show(QPointer<QObject> context, TrustChallenge challenge) override;
};
