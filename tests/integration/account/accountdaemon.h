/*
 * Runs the account service for a test and gives access to its URL, output and stored bytes.
 * start() launches the process with its files in a temporary folder and waits for it to write its
 * port to a file; url() is meaningful only after that has succeeded. stop() leaves the folder and
 * port alone, so a later start() finds the same database under the same URL.
 */
#pragma once
// The real account service as a child process on a free loopback port with a
// temporary SQLite file, for the application's account tests.
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class AccountDaemon
{
public:
    AccountDaemon() { m_process.setProcessChannelMode(QProcess::MergedChannels); }
    ~AccountDaemon() { stop(); }

    static QString binary() { return QStringLiteral(VARNEX_BIN_DIR "/varnex-accountd"); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("accountd.sqlite")); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port); }

    // Port 0: a free one; later starts reuse the port of the first.
    bool start()
    {
        const QString portFile = m_dir.filePath(QStringLiteral("port"));
        // A file left by an earlier run would end the wait below before the new process is ready.
        QFile::remove(portFile);
        m_process.start(binary(),
                        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(m_port), QStringLiteral("--port-file"), portFile, QStringLiteral("--database"),
                         databasePath(), QStringLiteral("--outbox"), m_dir.filePath(QStringLiteral("outbox"))});
        if (!m_process.waitForStarted(10000)) return false;
        // An empty file does not count, as it may exist before the port is written.
        const bool up = testing_support::waitUntil(
            [&] {
                QFile f(portFile);
                return m_process.state() == QProcess::Running && f.open(QIODevice::ReadOnly) && f.size() > 0;
            },
            std::chrono::seconds(30));
        if (!up) return false;
        QFile f(portFile);
        if (!f.open(QIODevice::ReadOnly)) return false;
        m_port = quint16(f.readAll().trimmed().toUInt());
        return m_port != 0;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        // terminate() is only a request; a process still running after ten seconds is killed.
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QByteArray output() { return m_process.readAll(); }

    // Everything SQLite wrote: the database and its write-ahead log.
    QByteArray storedBytes() const
    {
        QByteArray all;
        // Recent commits may be only in the log, so the main file alone is not enough. A file that
        // cannot be opened adds nothing.
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile f(databasePath() + suffix);
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }

private:
    // Declared before the process, so the folder is removed after the process object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};
