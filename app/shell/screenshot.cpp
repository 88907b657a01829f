/*
 * Polls a window until its first screen has stood still, then writes a PNG and a JSON report
 * beside it and ends the application with an exit code. Each timer tick asks firstScreenShown()
 * and either lets the settle clock run on or resets it; saveNow() runs once, when that clock or
 * the overall timeout is reached. The work happens in the event loop, so saveScreenshotAndQuit()
 * itself returns at once.
 */
#include "screenshot.h"

#include "core/router/approuter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace {

bool firstScreenShown(QQuickWindow *w, AppRouter *router, bool splashIsFirstScreen)
{
    if (!w->isExposed() || router->isNavigating()) return false;
    const QString location = router->location();
    if (location.isEmpty()) return false;
    if (!splashIsFirstScreen && location == QLatin1String("/splash")) return false;
    // The stack view is busy while a page fades or slides in.
    const QObject *view = w->findChild<QObject *>(QStringLiteral("routerView"));
    // A missing view counts as not busy, so its absence does not hold up the capture.
    return !(view && view->property("busy").toBool());
}

void saveNow(QQuickWindow *w, AppRouter *router, const QString &path)
{
    const QImage image = w->grabWindow();
    const bool saved = image.save(path, "PNG");
    const QObject *banner = w->findChild<QObject *>(QStringLiteral("engineUnavailableBanner"));
    QJsonObject report{
        {QStringLiteral("saved"), saved},
        {QStringLiteral("location"), router->location()},
        {QStringLiteral("title"), w->title()},
        {QStringLiteral("frameX"), w->frameGeometry().x()},
        {QStringLiteral("frameY"), w->frameGeometry().y()},
        {QStringLiteral("frameWidth"), w->frameGeometry().width()},
        {QStringLiteral("frameHeight"), w->frameGeometry().height()},
        {QStringLiteral("width"), w->width()},
        {QStringLiteral("height"), w->height()},
        {QStringLiteral("minimumWidth"), w->minimumWidth()},
        {QStringLiteral("minimumHeight"), w->minimumHeight()},
        {QStringLiteral("bannerVisible"), banner && banner->property("visible").toBool()},
    };
    QFile file(path + QStringLiteral(".json"));
    if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(report).toJson());
    // The exit code speaks for the image only: 0 when it was written, 3 when not, also after a
    // timeout.
    QCoreApplication::exit(saved ? 0 : 3);
}

} // namespace

void saveScreenshotAndQuit(QQuickWindow *window, AppRouter *router, const QString &path, bool splashIsFirstScreen,
                           int settleMs, int timeoutMs)
{
    QPointer<QQuickWindow> w(window);
    QPointer<AppRouter> r(router);
    auto *poll = new QTimer(window);
    poll->setInterval(50);
    // Shared because the ticks come after this function has returned.
    auto sinceStart = std::make_shared<QElapsedTimer>();
    auto settled = std::make_shared<QElapsedTimer>(); // invalid while the screen is not settled
    sinceStart->start();
    QObject::connect(poll, &QTimer::timeout, window, [=] {
        if (!w || !r) return;
        // One bad tick starts the wait over: with settleMs 1000, settled at 3.00 s, busy at 3.40 s
        // and settled again at 3.45 s, the save comes at about 4.45 s.
        if (!firstScreenShown(w, r, splashIsFirstScreen))
            settled->invalidate();
        else if (!settled->isValid())
            settled->start();
        const bool ready = settled->isValid() && settled->elapsed() >= settleMs;
        if (!ready && sinceStart->elapsed() < timeoutMs) return;
        poll->stop();
        saveNow(w, r, path);
    });
    poll->start();
}
