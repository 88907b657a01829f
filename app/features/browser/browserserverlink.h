#pragma once
// What the browser needs of the saved profiles, the open connection and the
// account, without depending on the features that keep them: the shell
// implements it over the server list, the connection service and the
// signed-in state. Signals are forwarded as those services emit them
// (connection events arrive on a later turn than the call that caused them).
#include "core/servers/servermodel.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

// A change of one server's connection.
struct BrowserConnectionEvent
{
    enum class Type { connecting, connected, disconnected, error };
    Type type = Type::connecting;
    QString serverId;
    QString message; // error events only
};

class BrowserServerLink : public QObject
{
    Q_OBJECT
public:
    enum class ListStatus { loading, value, error };

    using QObject::QObject;

    virtual ListStatus listStatus() const = 0;
    // The profiles; empty while the list loads or after it failed.
    virtual QList<ServerModel> servers() const = 0;
    // Why the list failed ("" otherwise).
    virtual QString listError() const = 0;
    virtual bool isSignedIn() const = 0;
    virtual QCoro::Task<void> removeServer(QString id) = 0;

    // Opens the server with its stored secrets: true once it is open, false
    // after an error event. Raises TrustChallengeException when its identity
    // needs the user's decision (run it inside runWithTrustPrompt).
    virtual QCoro::Task<bool> openServer(ServerModel server) = 0;
    virtual void closeServer(const QString &id) = 0;
    virtual bool isConnected(const QString &id) const = 0;
    virtual std::optional<QString> connectedServerId() const = 0;

Q_SIGNALS:
    void serversChanged();
    void signedInChanged();
    void connectionEvent(const BrowserConnectionEvent &event);
};
