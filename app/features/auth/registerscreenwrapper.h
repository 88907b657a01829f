#pragma once
// The registration screen's route object ("/register"): checks the form,
// registers the account and then goes to the recovery-key set-up. Busy and
// the error banner follow the session (its isLoading and error).
#include "authscreenwrapper.h"

class RegisterScreenWrapper : public AuthScreenWrapper
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the router")

public:
    RegisterScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, QObject *parent = nullptr);

    // Enter in the confirmation or the button: starts createAccount unless a flow is running.
    Q_INVOKABLE void submit(const QString &name, const QString &email, const QString &password,
                            const QString &confirmation);
    Q_INVOKABLE void clearError();
    // "Sign In": back, or to "/login" when there is nothing to go back to.
    Q_INVOKABLE void signIn();

    // False without a request when busy or the form is invalid; on success
    // the router is at "/recovery-key-setup".
    QCoro::Task<bool> createAccount(QString name, QString email, QString password, QString confirmation);
};
