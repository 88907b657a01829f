#pragma once
// The password change screen's route object ("/change-password"): checks the
// form and changes the password (the vault is re-wrapped with the new one).
// A wrong current password gives the screen's own failure message.
#include "authscreenwrapper.h"

class ChangePasswordScreenWrapper : public AuthScreenWrapper
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the router")
    // The password was changed: the screen shows its success view.
    Q_PROPERTY(bool succeeded READ hasSucceeded NOTIFY changed)

public:
    ChangePasswordScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, QObject *parent = nullptr);

    bool hasSucceeded() const { return m_succeeded; }

    Q_INVOKABLE void submit(const QString &currentPassword, const QString &newPassword, const QString &confirmation);
    // "Back" (also after the success): back, or to the server list.
    Q_INVOKABLE void back();

    // False without a request when busy or the form is invalid.
    QCoro::Task<bool> change(QString currentPassword, QString newPassword, QString confirmation);

private:
    bool m_succeeded = false;
};
