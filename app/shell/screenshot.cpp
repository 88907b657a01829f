#include "screenshot.h"

#include "core/router/approuter.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

void saveScreenshotAndQuit(QQuickWindow *window, AppRouter *router, const QString &path, int settleMs)
{
    QPointer<QQuickWindow> w(window);
    QTimer::singleShot(settleMs, window, [w, router, path] {
        if (!w) return;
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
        QCoreApplication::exit(saved ? 0 : 3);
    });
}
