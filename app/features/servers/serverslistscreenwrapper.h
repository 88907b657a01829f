#pragma once
// The route object of "/servers": combines the profile list and the
// per-profile connection states into the cards of ServersListScreen and turns
// the screen's actions into navigation and service calls:
//   open -> go to the server's browser; add, edit -> their editor routes;
//   delete -> after a confirmation, remove the profile (closing it first when
//   it is open); test -> open the server with its stored secrets inside the
//   trust gate, so its card shows the live state; settings, transfers ->
//   push their routes; the account menu -> change password, recovery key,
//   sign out (after a confirmation, then to "/login").
#include "accountlink.h"
#include "serverlistmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppRouter;
class ConnectionService;
class DialogPresenter;
class ServerConnectionStates;
class ServersNotifier;

class ServersListScreenWrapper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route of /servers")
    // True until the list is first loaded.
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    // "Error: {message}" when the list cannot be read, else "".
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY changed)
    Q_PROPERTY(ServerListModel *servers READ servers CONSTANT)
    Q_PROPERTY(bool signedIn READ signedIn CONSTANT)

public:
    struct Uses
    {
        std::shared_ptr<ServersNotifier> servers;
        std::shared_ptr<ServerConnectionStates> states;
        std::shared_ptr<ConnectionService> connection;
        AppRouter *router = nullptr;
        std::shared_ptr<DialogPresenter> dialogs;
        AccountLink account;
        std::function<QDateTime()> clock; // empty: the current time
    };
    explicit ServersListScreenWrapper(Uses uses, QObject *parent = nullptr);
    ~ServersListScreenWrapper() override;

    bool isLoading() const;
    QString errorText() const;
    bool isEmpty() const;
    ServerListModel *servers() const { return m_model; }
    bool signedIn() const { return m_uses.account.isSignedIn(); }

    Q_INVOKABLE void open(const QString &id);
    Q_INVOKABLE void add();
    Q_INVOKABLE void edit(const QString &id);
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void test(const QString &id);
    Q_INVOKABLE void settings();
    Q_INVOKABLE void transfers();
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void recoveryKey();
    Q_INVOKABLE void signOut();

    // The awaited flows behind remove, test and signOut. false: not confirmed
    // (or no such profile).
    QCoro::Task<bool> removeServer(QString id);
    QCoro::Task<bool> testServer(QString id);
    QCoro::Task<bool> signOutNow();

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    std::optional<ServerModel> profile(const QString &id) const;

    Uses m_uses;
    ServerListModel *m_model;
    QTimer m_minuteTimer;
};
