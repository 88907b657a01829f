#pragma once
// Holds an inhibitor lock of the freedesktop login manager
// (org.freedesktop.login1.Manager.Inhibit, what "sleep", mode "block") on the
// system bus while started, so the system does not suspend in the middle of
// a transfer; closing the lock's file descriptor releases it. Without a
// system bus or a login manager it does nothing and says so once in the log.
#include "keepalive.h"

#include <QObject>
#include <memory>

class Logger;

class LoginManagerKeepAlive : public QObject, public KeepAlive
{
    Q_OBJECT
public:
    explicit LoginManagerKeepAlive(std::shared_ptr<Logger> logger, QObject *parent = nullptr);
    ~LoginManagerKeepAlive() override;

    void start(const QString &body) override;
    void stop() override;

    // A lock is held now (tests).
    bool holdsLock() const { return m_fd >= 0; }

private:
    void release();
    void unavailable(const QString &why);

    std::shared_ptr<Logger> m_logger;
    bool m_wanted = false;
    bool m_asking = false;
    bool m_saidUnavailable = false;
    int m_fd = -1;
};
