/*
 * Asks for confirmation, awaits the sign-out, then moves to the login route and posts a success
 * message. The shared_ptr keeps the presenter alive across the waits, but the router is a bare
 * pointer and must outlive the whole flow.
 */
#include "signoutflow.h"

#include "core/router/approuter.h"
#include "dialogpresenter.h"
#include "vxsnackbar.h"

namespace signoutflow {

QCoro::Task<bool> confirmAndSignOut(std::shared_ptr<DialogPresenter> dialogs, AppRouter *router,
                                    std::function<QCoro::Task<void>()> signOut)
{
    ConfirmDialogRequest request;
    request.icon = QStringLiteral("logout");
    request.title = qtTrId("auth_logout_confirmTitle");
    request.message = qtTrId("auth_logout_confirmMessage");
    request.confirmLabel = qtTrId("settings_account_logout");
    QCoro::Task<bool> confirmation = dialogs->confirm(request);
    if (!co_await std::move(confirmation)) co_return false;
    // An exception from signOut leaves the coroutine here, so neither the navigation nor the
    // success message happens.
    if (signOut) {
        QCoro::Task<void> signingOut = signOut();
        co_await std::move(signingOut);
    }
    router->go(QStringLiteral("/login"));
    VXSnackbar::instance()->show(qtTrId("settings_loggedOutSuccess"), VXSnackbar::Success);
    co_return true;
}

} // namespace signoutflow
