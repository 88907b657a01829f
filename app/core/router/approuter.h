#pragma once
// The router of the run: one stack of pages, changed by go (replace the
// stack), push and pop. Every navigation passes the redirect rules (at most 5
// redirects); they are evaluated again whenever the sign-in status changes.
// Unknown locations show the error page. RouterView.qml draws the stack.
#include "redirect.h"
#include "routetable.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

class AppRouter : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Router)
    QML_SINGLETON
    // The location of the page on top.
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)

public:
    // Not default-constructible on purpose: QML then takes the registry's
    // router through create() instead of building one of its own.
    explicit AppRouter(QObject *parent);
    ~AppRouter() override;

    RouteTable &routes() { return m_routes; }
    void setErrorPage(QUrl page) { m_errorPage = std::move(page); }

    // The sign-in status source: read on every navigation; call
    // signInStatusChanged() whenever it changes.
    void setSignInStatus(std::function<SignInStatus()> status) { m_status = std::move(status); }
    void setSignedInHome(SignedInHome home) { m_signedInHome = std::move(home); }
    void signInStatusChanged();

    // Shows the first page: the start location through the redirects.
    void start(const QString &initialLocation = QStringLiteral("/"));

    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void push(const QString &location);
    Q_INVOKABLE void pop();
    // Back when there is a page to go back to, otherwise go to the location.
    Q_INVOKABLE void popOr(const QString &location);

    QString location() const;
    bool canPop() const { return m_stack.size() > 1; }
    // The route names on the stack, bottom first (tests).
    QStringList stackNames() const;
    // Completes when the last started navigation has been applied (tests).
    bool isNavigating() const { return m_pendingNavigation > m_appliedNavigation; }

    static AppRouter *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void locationChanged();
    // For the view. operation: "replace", "push" or "pop". page: url,
    // transition ("fade"/"slide") and properties for the page item.
    void pageRequested(const QString &operation, const QVariantMap &page);

private:
    struct Entry
    {
        QString name;
        QString location;
        QVariantMap page;
        QPointer<QObject> wrapper;
    };
    enum class Op { replace, push };
    QCoro::Task<void> navigate(QString location, Op op);
    Entry resolve(const QString &location, const QString &error = {});
    void apply(Entry entry, Op op);

    RouteTable m_routes;
    QUrl m_errorPage;
    std::vector<Entry> m_stack;
    std::function<SignInStatus()> m_status;
    SignedInHome m_signedInHome;
    quint64 m_pendingNavigation = 0;
    quint64 m_appliedNavigation = 0;
};

// The router of the run (run lookup).
