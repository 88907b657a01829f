#pragma once
// The sign-in screen's route object ("/login"): checks the form, runs the
// session's sign-in and opens registration or the password reset. Busy and
// the error banner follow the session (its isLoading and error). A successful
// sign-in changes the session's status, and the router then moves on.
#include "authscreenwrapper.h"

class LoginScreenWrapper : public AuthScreenWrapper
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the router")

public:
    LoginScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, QObject *parent = nullptr);

    // Enter or the button: starts signIn unless a flow is running.
    Q_INVOKABLE void submit(const QString &email, const QString &password);
    // The banner's close button.
    Q_INVOKABLE void clearError();
    Q_INVOKABLE void forgotPassword();
    Q_INVOKABLE void signUp();

    // False without a request when busy or the form is invalid.
    QCoro::Task<bool> signIn(QString email, QString password);
};
