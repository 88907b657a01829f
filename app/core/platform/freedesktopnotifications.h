#pragma once
// Notifications through the freedesktop notification service on the session
// bus (org.freedesktop.Notifications).
#include "desktopnotifications.h"

class FreedesktopNotifications : public NotificationBackend
{
public:
    QCoro::Task<void> initialise(QString applicationName) override;
    QCoro::Task<void> show(QString title, QString body) override;

private:
    QString m_applicationName;
};
