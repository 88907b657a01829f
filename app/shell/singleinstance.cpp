/*
 * Gives each data folder a local socket through which a later start can reach the running one.
 * activateRunning() connects, sends a request and waits for the answer; the server made in the
 * constructor answers, emits activationRequested() and hangs up. Both sides find each other
 * through channelName().
 */
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray kActivate = "activate\n";
const QByteArray kAcknowledge = "ok\n";
} // namespace

QString SingleInstance::channelName(const QString &dataFolder)
{
    // The absolute path makes relative and full spellings of a folder agree; 16 hex digits keep 64
    // bits of the hash, so the name stays short.
    const QByteArray hash =
        QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("varnex-") + QString::fromLatin1(hash.toHex().left(16));
}

bool SingleInstance::activateRunning(const QString &dataFolder)
{
    QLocalSocket socket;
    socket.connectToServer(channelName(dataFolder));
    if (!socket.waitForConnected(1000)) return false;
    socket.write(kActivate);
    socket.flush();
    if (!socket.waitForReadyRead(2000)) return false;
    return socket.readAll().startsWith(kAcknowledge);
}

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    const QString name = channelName(dataFolder);
    // We hold the store's lock, so a socket left by a crashed instance is stale.
    QLocalServer::removeServer(name);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(name);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the loop empties the queue.
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().startsWith(kActivate)) {
                    socket->write(kAcknowledge);
                    socket->flush();
                    Q_EMIT activationRequested();
                }
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}
