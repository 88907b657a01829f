/*
 * Brings the application up as one coroutine: it takes the data folder's lock, opens the store,
 * wires router and settings, loads the QML window and starts the router. Steps share services
 * through the registry, so the store has to be set there before a step asks for something built on
 * it. An early return yields an exit code, and an empty result leaves the application running.
 */
#include "startup.h"

#include "approutes.h"
#include "appshell.h"
#include "base/logging/debugline.h"
#include "base/store/boxstore.h"
#include "base/store/instancelock.h"
#include "compositionroot.h"
#include "core/platform/folderaccess.h"
#include "core/router/approuter.h"
#include "core/settings/settingsnotifier.h"
#include "core/theme/vxfonts.h"
#include "core/trust/trustedhostsservice.h"
#include "desktopwindow.h"
#include "engine/engineloader.h"
#include "knownhostshandover.h"
#include "l10n/applocalizations.h"
#include "screenshot.h"
#include "sessionrouting.h"
#include "singleinstance.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <cstdio>

namespace {
void tellUser(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
}
} // namespace

Startup::Startup(AppOptions options, QQmlApplicationEngine *engine) : m_options(std::move(options)), m_engine(engine) {}

// Defined here because the header only declares InstanceLock, and unique_ptr needs the full type
// to delete it.
Startup::~Startup() = default;

// Members are used again after the waits, so this object must outlive the returned task.
QCoro::Task<std::optional<int>> Startup::run()
{
    ServiceRegistry &registry = ServiceRegistry::instance();

    bindRunInstances();

    // 2. The transfer engine (the availability is published for the run).
    installEngine(registry, QCoreApplication::applicationDirPath());

    // 3. The box store and the boxes every run needs. One instance per data
    // folder: a second start brings the first one forward and ends.
    const QString folder = BoxStore::defaultFolder();
    InstanceLock::Outcome outcome{};
    QString lockError;
    m_lock = InstanceLock::tryAcquire(folder, &outcome, &lockError);
    // Exit code 0 means the running instance answered; 1 means the lock is held but no answer
    // came.
    if (outcome == InstanceLock::Outcome::heldByAnother) {
        if (SingleInstance::activateRunning(folder)) co_return 0;
        tellUser(QStringLiteral("Varnex is already running with the data folder %1.").arg(folder));
        co_return 1;
    }
    // Any other lock failure is only logged, and start-up goes on without the lock.
    if (!m_lock) debugLine(QStringLiteral("[Startup] Could not lock the data folder: ") + lockError);
    std::shared_ptr<BoxStore> store;
    try {
        store = std::make_shared<BoxStore>(folder);
    } catch (const std::exception &e) {
        tellUser(QStringLiteral("Varnex cannot open its data folder %1: %2").arg(folder, QString::fromUtf8(e.what())));
        co_return 1;
    }
    registry.set(boxStoreProvider, store);
    for (const char *box : {"servers", "settings", "transfers"}) store->openBox(QLatin1String(box));
    // Comes after the lock check: its constructor removes an existing socket of this name, which
    // would cut a running instance off from later starts.
    m_singleInstance = new SingleInstance(folder, this);

    // 4. Remembered folders (none to reopen on this platform).
    co_await FolderAccess::reopen();

    // 5. Accepted server identities into the engine.
    const std::shared_ptr<TrustedHostsService> trustedHosts = registry.get(trustedHostsProvider);
    co_await handOverKnownHosts(*trustedHosts);

    // 6. The desktop window: the root builds it hidden; theme and language
    // come from the settings.
    VXFonts::install();
    auto settings = registry.get(settingsProvider);
    AppShell::instance()->followSettings(settings.get());
    AppLocalizations::instance().addEngine(m_engine);
    auto router = registry.get(appRouterProvider);
    registerAppRoutes(*router, registry);
    // With a held splash the status stays unknown and the session is not connected here, so a
    // sign-in change does not move the router.
    if (m_options.holdSplash)
        router->setSignInStatus([] { return SignInStatus::unknown; });
    else
        connectRouterToSession(*router, registry);
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Varnex/VarnexApp.qml")));
    // A failed load leaves no root objects, and first() must not be called on an empty list.
    auto *window =
        m_engine->rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (!window) {
        tellUser(QStringLiteral("Varnex could not create its window."));
        co_return 1;
    }
    // showNormal() comes first because raising alone does not bring back a minimized window.
    connect(m_singleInstance, &SingleInstance::activationRequested, window, [window] {
        window->showNormal();
        window->raise();
        window->requestActivate();
    });
    auto settingsBox = store->openBox(QStringLiteral("settings"));
    co_await setUpDesktopWindow(window, settingsBox);

    // 7. The UI: the router shows the first screen.
    router->start(m_options.initialRoute);
#ifdef VARNEX_DEVELOPMENT_BUILD
    if (!m_options.screenshotPath.isEmpty())
        saveScreenshotAndQuit(window, router.get(), m_options.screenshotPath, m_options.holdSplash);
#endif
    co_return std::nullopt;
}
