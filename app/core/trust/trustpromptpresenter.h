#pragma once
// How flows ask the user about a server identity: TrustPromptDialog in the
// application, a scripted presenter in tests. show() completes with true only
// once the acceptance has been recorded (TrustedHostsService::trust); a
// decline, a closed dialog or a failed recording give false.
//
// The application's presenter lives with the dialog (shared/controls/trust),
// which installs its factory when the library loads; until one is installed
// the provider hands out a presenter that declines (there is no dialog to
// ask with). Tests replace it with
//   registry.set(trustPromptPresenterProvider, presenter).
#include "base/lifetimes/serviceregistry.h"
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

using TrustPromptPresenterFactory = std::function<std::shared_ptr<TrustPromptPresenter>()>;
// Used by lookups that create the presenter from now on.
void installTrustPromptPresenterFactory(TrustPromptPresenterFactory factory);

extern const Provider<TrustPromptPresenter> trustPromptPresenterProvider; // run
