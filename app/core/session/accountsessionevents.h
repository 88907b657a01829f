#pragma once
// What the account session changes outside itself. The account feature emits
// these; the shell connects the parts that show what changed (the server list,
// the connection states), so that features never call one another.
#include <QObject>

class AccountSessionEvents : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // The stored servers changed behind the server list's back (a sync).
    void storedServersChanged();
    // Signing out or another account's sign-in removed every local server.
    void localServersCleared();
};
