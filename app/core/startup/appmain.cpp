/*
 * Runs the Qt Quick application within the caller's thread: loads the root QML, then blocks in the
 * event loop until the application quits.
 */
#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "varnexhost.h"

extern "C" Q_DECL_EXPORT int varnex_app_main(int argc, char **argv, const VarnexHostApi *host)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Varnex/VarnexApp.qml")));
    // A failed QML load leaves no root object; without this exit the event loop would run with no
    // window.
    if (engine.rootObjects().isEmpty()) return 1;
    return app.exec();
}
