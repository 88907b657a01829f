/*
 * Carries one change of a connection to its receivers as a plain value, built by one static
 * function per type.
 */
#pragma once
// What happened to a server's connection; each event names a profile id.
#include <QMetaType>
#include <QString>

struct ConnectionEvent
{
    enum class Type { connecting, connected, disconnected, error };

    Type type = Type::connecting;
    QString serverId;
    QString message; // error events only

    static ConnectionEvent connecting(QString id) { return {Type::connecting, std::move(id), {}}; }
    static ConnectionEvent connected(QString id) { return {Type::connected, std::move(id), {}}; }
    static ConnectionEvent disconnected(QString id) { return {Type::disconnected, std::move(id), {}}; }
    static ConnectionEvent error(QString id, QString message)
    {
        return {Type::error, std::move(id), std::move(message)};
    }

    // Compares the message too, so two errors of one server with different texts are unequal.
    bool operator==(const ConnectionEvent &) const = default;
};
// Lets the event be stored in a QVariant.
Q_DECLARE_METATYPE(ConnectionEvent)
