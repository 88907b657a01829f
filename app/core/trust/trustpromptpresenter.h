#pragma once
// How flows ask the user about a server identity: TrustPromptDialog in the
// application, a scripted presenter in tests. show() completes with true only
// once the acceptance has been recorded (TrustedHostsService::trust); a
// decline, a closed dialog or a failed recording give false.
// The application's presenter lives with the dialog (shared/trust).
#include "trustchallenge.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class TrustPromptPresenter
{
public:
    virtual ~TrustPromptPresenter() = default;
    // context: the object of the screen that asks (a QQuickItem or its
    // controller); it tells the presenter which window to use.
    virtual QCoro::Task<bool> show(QPointer<QObject> context, TrustChallenge challenge) = 0;
};
