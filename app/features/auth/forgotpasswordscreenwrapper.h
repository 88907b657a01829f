#pragma once
// The forgot-password screen's route object ("/forgot-password"): sends the
// reset request (which always "succeeds", so the screen never tells whether
// an address has an account), opens the web reset page, and leads back or to
// the recovery with the recovery key.
#include "authscreenwrapper.h"

class ForgotPasswordScreenWrapper : public AuthScreenWrapper
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the router")
    // The request was sent: the screen shows its sent view.
    Q_PROPERTY(bool sent READ isSent NOTIFY changed)
    // The trimmed address the link was sent to.
    Q_PROPERTY(QString sentTo READ sentTo NOTIFY changed)

public:
    using OpenUrl = std::function<bool(const QUrl &)>;

    // resetPage: the web password reset page; openUrl: hands it to the
    // default browser (tests record it instead).
    ForgotPasswordScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, QUrl resetPage, OpenUrl openUrl,
                                QObject *parent = nullptr);

    bool isSent() const { return m_sent; }
    QString sentTo() const { return m_sentTo; }

    Q_INVOKABLE void submit(const QString &email);
    // "Reset via website" and "Open reset page in browser".
    Q_INVOKABLE void openResetPage();
    // "Back to login": back, or to "/login".
    Q_INVOKABLE void back();
    Q_INVOKABLE void useRecoveryKey();

    QCoro::Task<bool> sendResetLink(QString email);

    // The configured web reset page (build setting VARNEX_WEB_URL + "/forgot-password").
    static QUrl defaultResetPage();

private:
    QUrl m_resetPage;
    OpenUrl m_openUrl;
    bool m_sent = false;
    QString m_sentTo;
};
