#pragma once
// One running instance per data folder: a second start asks the running one
// to bring its window forward and then exits.
#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The channel name of the instance that owns `dataFolder`.
    static QString channelName(const QString &dataFolder);
    // Asks the running instance to come forward; true when it answered.
    static bool activateRunning(const QString &dataFolder);

    // Listens for activation requests of later starts.
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);

Q_SIGNALS:
    void activationRequested();

private:
    QLocalServer *m_server;
};
