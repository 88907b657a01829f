#pragma once
// Signing out from any screen that offers it: the question, the sign-out
// itself, then the sign-in screen and the confirmation message.
#include <QCoroTask>
#include <functional>
#include <memory>

class AppRouter;
class DialogPresenter;

namespace signoutflow {

// false when the user did not confirm. signOut may be empty (nothing to end).
QCoro::Task<bool> confirmAndSignOut(std::shared_ptr<DialogPresenter> dialogs, AppRouter *router,
                                    std::function<QCoro::Task<void>()> signOut);

} // namespace signoutflow
