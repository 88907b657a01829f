#pragma once
// The recovery screen's route object ("/recover-with-key"): checks the form,
// recovers the account with the recovery key and a new password, shows the
// success for 2 seconds, then reloads the server list and, half a second
// later, leads to the first server or to adding one.
#include "authscreenwrapper.h"

#include <chrono>

class RecoverWithKeyScreenWrapper : public AuthScreenWrapper
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the router")
    // The account was recovered: the screen shows its success view.
    Q_PROPERTY(bool succeeded READ hasSucceeded NOTIFY changed)

public:
    // reloadServers: rebuilds the server list; home: where to go afterwards.
    RecoverWithKeyScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, ServersHome home,
                                std::function<void()> reloadServers, QObject *parent = nullptr);

    bool hasSucceeded() const { return m_succeeded; }

    Q_INVOKABLE void submit(const QString &email, const QString &recoveryKey, const QString &newPassword,
                            const QString &confirmation);
    // "Back to Login": back, or to "/forgot-password".
    Q_INVOKABLE void back();
    // The key field's text after an edit (upper case, dashes every four characters).
    Q_INVOKABLE QString formatRecoveryKey(const QString &text) const;

    // False without a request when busy or the form is invalid. The moves
    // after a success happen later, while this wrapper still exists.
    QCoro::Task<bool> recover(QString email, QString recoveryKey, QString newPassword, QString confirmation);

    // How long the success view shows, and the wait after the reload (tests shorten them).
    void setDelays(std::chrono::milliseconds successView, std::chrono::milliseconds afterReload);

private:
    QCoro::Task<void> leave();

    ServersHome m_home;
    std::function<void()> m_reloadServers;
    bool m_succeeded = false;
    std::chrono::milliseconds m_successView{2000};
    std::chrono::milliseconds m_afterReload{500};
};
