// The logic's entry, called by the window host with the command line.
#include "appoptions.h"
#include "core/platform/hostbridge.h"
#include "startup.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <cstdio>

namespace {
// Without a display Qt would abort; say what is missing instead.
bool displayAvailable()
{
#ifdef _WIN32
    return true;
#else
    // One of the three is enough; QT_QPA_PLATFORM counts because a platform such as offscreen
    // needs no display server.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
}
} // namespace

extern "C" Q_DECL_EXPORT int varnex_app_main(int argc, char **argv, const VarnexHostApi *host)
{
    if (!displayAvailable()) {
        std::fputs("Varnex needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n", stderr);
        return 1;
    }
    // 1. The UI toolkit's binding.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Varnex"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Varnex"));
    QGuiApplication::setOrganizationName(QStringLiteral("Varnex"));
    QGuiApplication::setApplicationVersion(QStringLiteral(VARNEX_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("varnex"));
    // Installed before the engine and start-up exist, so what they reach, such as
    // AppShell::systemPrefersDark(), already has the host.
    HostBridge::install(host);

    QQmlApplicationEngine engine;
    // Declared after the engine it points to, so it is destroyed before it.
    Startup startup(AppOptions::fromArguments(QGuiApplication::arguments()), &engine);
    // exit() has no effect until the event loop runs, so run() is queued to begin inside exec().
    // An empty result leaves the application running; a number ends the loop and is returned to
    // the host.
    QTimer::singleShot(0, &app, [&startup] {
        QCoro::connect(startup.run(), &startup, [](std::optional<int> exitCode) {
            if (exitCode) QCoreApplication::exit(*exitCode);
        });
    });
    return app.exec();
}
