#pragma once
// The welcome screen's route object ("/"): its primary action leads a
// signed-in user to adding a server and everyone else to signing in; the
// secondary action always leads to signing in.
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppRouter;
class LoggedInState;

class WelcomeScreenWrapper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the router")
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY changed)
    // The application logo (an image the shell provides); empty shows the fall-back icon.
    Q_PROPERTY(QUrl logoSource READ logoSource CONSTANT)

public:
    WelcomeScreenWrapper(std::shared_ptr<LoggedInState> loggedIn, AppRouter *router, QObject *parent = nullptr);
    ~WelcomeScreenWrapper() override;

    bool isSignedIn() const;
    QUrl logoSource() const { return m_logoSource; }
    void setLogoSource(QUrl source) { m_logoSource = std::move(source); }

    // "Get Started".
    Q_INVOKABLE void primaryAction();
    // "I already have an account".
    Q_INVOKABLE void secondaryAction();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<LoggedInState> m_loggedIn;
    QPointer<AppRouter> m_router;
    QUrl m_logoSource;
};
