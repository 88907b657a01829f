/*
 * Exercises the desktop helpers without a real notification server: a folder write check, the
 * choice of updater, notifications and the brightness sent to a window's caption. The notification
 * tests pass a scripted backend to the real front end, whose show() first runs the backend's
 * set-up and then its show(). The caption test replaces the sender with a lambda that records each
 * value.
 */
#include "core/platform/captionthemesync.h"
#include "core/platform/desktopnotifications.h"
#include "core/platform/folderaccess.h"
#include "core/platform/platforminfo.h"
#include "testsupport.h"

#include <QCoroTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

TEST(FolderAccess, CanWriteProbesAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    EXPECT_TRUE(FolderAccess::canWrite(dir.path()));
    // Hidden entries are listed as well, so a leftover probe file with a leading dot would also be
    // noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(FolderAccess::canWrite(dir.path() + QStringLiteral("/missing")));
    EXPECT_FALSE(FolderAccess::canWrite(QStringLiteral("/proc"))) << "read-only even for root";
    EXPECT_FALSE(FolderAccess::canWrite(QString()));
}

TEST(PlatformInfo, AnInstallationOutsideAPackageUpdatesItself)
{
    // Flatpak and Snap set these variables for the programs they run, and the expectations below
    // hold only outside a package.
    if (qEnvironmentVariableIsSet("FLATPAK_ID") || qEnvironmentVariableIsSet("SNAP")) GTEST_SKIP();
    EXPECT_FALSE(PlatformInfo::isWindowsStorePackage());
    EXPECT_TRUE(PlatformInfo::hasInAppUpdater());
}

namespace {
class FakeBackend : public NotificationBackend
{
public:
    QCoro::Task<void> initialise(QString name) override
    {
        // Counted before the wait, so a second set-up started during the first would be seen.
        ++initialisations;
        appName = name;
        // The set-up takes a moment, so a second caller arrives while it runs.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        co_await timer;
        // Thrown after the wait, so the failure reaches the caller through the awaited task.
        if (failSetup) throw std::runtime_error("no notification server");
    }
    QCoro::Task<void> show(QString title, QString body) override
    {
        if (failShow) throw std::runtime_error("refused");
        shown << title + QLatin1Char('|') + body;
        co_return;
    }
    int initialisations = 0;
    QString appName;
    QStringList shown;
    bool failSetup = false;
    bool failShow = false;
};

QStringList g_lines;
// Qt takes a plain function pointer as message handler, so the lines go to a global list and not
// to a captured one.
void capture(QtMsgType, const QMessageLogContext &, const QString &m) { g_lines << m; }
} // namespace

TEST(DesktopNotifications, TwoNotificationsInQuickSuccessionInitialiseOnce)
{
    auto backend = std::make_unique<FakeBackend>();
    // Ownership moves to the notifications object on the next line, so this pointer is for looking
    // only, while that object lives.
    FakeBackend *fake = backend.get();
    DesktopNotifications notifications(std::move(backend));
    int done = 0;
    // connect() does not wait, so the second call starts while the first is still inside the 30 ms
    // set-up. Both must share that set-up and still show in order, A before B.
    QCoro::connect(notifications.show(QStringLiteral("A"), QStringLiteral("first")), qApp, [&] { ++done; });
    QCoro::connect(notifications.show(QStringLiteral("B"), QStringLiteral("second")), qApp, [&] { ++done; });
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_EQ(fake->initialisations, 1);
    EXPECT_EQ(fake->appName, QStringLiteral("Varnex"));
    EXPECT_EQ(fake->shown, (QStringList{"A|first", "B|second"}));
}

TEST(DesktopNotifications, FailuresAreOnlyPrinted)
{
    auto backend = std::make_unique<FakeBackend>();
    backend->failSetup = true;
    // Both steps fail, and both messages are expected, so showing is still attempted after a
    // failed set-up.
    backend->failShow = true;
    DesktopNotifications notifications(std::move(backend));
    g_lines.clear();
    auto previous = qInstallMessageHandler(capture);
    EXPECT_NO_THROW(await(notifications.show(QStringLiteral("A"), QStringLiteral("b"))));
    // The earlier handler is put back before the checks, so their own output is not captured.
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_lines.filter(QStringLiteral("[Notifications] desktop setup failed: no notification server")).size(), 1);
    EXPECT_EQ(g_lines.filter(QStringLiteral("[Notifications] desktop notification failed: refused")).size(), 1);
}

TEST(CaptionThemeSync, SendsEachChangeOfBrightnessOnce)
{
    QWindow window;
    CaptionThemeSync sync;
    QList<bool> sent;
    sync.setSender([&](QWindow *, bool dark) { sent << dark; });
    sync.setDark(false); // no window yet: nothing to send to
    EXPECT_TRUE(sent.isEmpty());
    // Setting the window sends at once, without another call to setDark().
    sync.setWindow(&window);
    EXPECT_EQ(sent, QList<bool>{false}) << "first placement sends the current look";
    sync.setDark(true);
    sync.setDark(true); // a rebuild without a change
    EXPECT_EQ(sent, (QList<bool>{false, true}));
    sync.setDark(false);
    // Going back to an earlier value is sent again, because the comparison is with the last value
    // sent: false, true, false.
    EXPECT_EQ(sent, (QList<bool>{false, true, false}));
    EXPECT_EQ(sync.lastSent(), false);
}
