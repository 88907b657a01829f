#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace testing_support {

bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > timeout.count()) return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void spin(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

QString artifactDir()
{
    const QString dir = QStringLiteral(VARNEX_TEST_ARTIFACTS);
    QDir().mkpath(dir);
    return dir;
}

} // namespace testing_support
