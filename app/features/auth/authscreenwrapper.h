#pragma once
// What every sign-in screen's wrapper shares: the session's flows, the
// router for the screen's callbacks, the busy flag and error banner text the
// screen binds to, and the messages under its fields. The router builds one
// per visit and deletes it when the page leaves; a flow that finishes later
// checks that its wrapper still exists before it touches anything.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppRouter;
class AuthNotifier;

// Where a user goes once recovery or a recovery-key set-up is done: the first
// saved server's browser without connecting, or "/servers/add" when there is
// none. Given by the shell, which knows the server list.
using ServersHome = std::function<QCoro::Task<QString>()>;

class AuthScreenWrapper : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // A flow of this screen is running: its button shows progress and Enter starts nothing.
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
    // The error banner's text, "" for none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Field name -> catalogue key of the message under it; absent when the field is fine.
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY changed)
    // The application logo (an image the shell provides); empty shows the fall-back icon.
    Q_PROPERTY(QUrl logoSource READ logoSource CONSTANT)

public:
    AuthScreenWrapper(std::shared_ptr<AuthNotifier> auth, AppRouter *router, QObject *parent = nullptr);
    ~AuthScreenWrapper() override;

    bool isBusy() const { return m_busy; }
    QString error() const { return m_error; }
    QVariantMap fieldErrors() const { return m_fieldErrors; }
    QUrl logoSource() const { return m_logoSource; }
    void setLogoSource(QUrl source) { m_logoSource = std::move(source); }

Q_SIGNALS:
    void changed();

protected:
    // Records the field messages; true when there are none.
    bool checkFields(const QVariantMap &errors);
    void setBusy(bool busy);
    void setError(const QString &error);
    // Busy and error follow the session's isLoading and error (sign-in, registration).
    void followSessionState();

    std::shared_ptr<AuthNotifier> m_auth;
    QPointer<AppRouter> m_router;

private:
    bool m_busy = false;
    QString m_error;
    QVariantMap m_fieldErrors;
    QUrl m_logoSource;
};
