/*
 * Drives the Qt event loop from plain test code, so timers, queued signals and coroutines progress
 * while a test waits. The waiting functions share one step, turn(), and sleep briefly between
 * steps.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace testing_support {

namespace {
// One turn of the event loop, deferred deletions included (plain
// processEvents leaves deleteLater() objects alone outside exec()).
void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        // A last check, as the condition may have become true since the loop tested it.
        if (timer.elapsed() > timeout.count()) return cond();
        turn();
        QThread::msleep(1);
    }
    return true;
}

namespace detail {
// `done` refers to a flag that a coroutine sets during turn(). There is no timeout, so a task that
// never completes keeps the test here.
void spinUntilDone(const bool &done)
{
    while (!done) {
        turn();
        if (!done) QThread::msleep(1);
    }
}
} // namespace detail

void spin(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        turn();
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
