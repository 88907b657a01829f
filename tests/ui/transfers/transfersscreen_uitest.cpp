// The transfers screen as a user meets it, on a real X server: the real route
// table and router, the real transfer queue and engine against OpenSSH sshd on
// 127.0.0.1. The server is reached through a relay that can freeze the
// connection mid-file, so a transfer stays running until the test acts on it.
// Controls are found by objectName and clicked; the confirmations are the
// kit's dialogs. Screenshots in both themes go to the test artefacts.
#include "core/router/approuter.h"
#include "core/router/redirect.h"
#include "core/servers/serversrepository.h"
#include "core/theme/vxfonts.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "features/transfers/transferqueueservice.h"
#include "l10n/applocalizations.h"
#include "peers.h"
#include "serverstestfixture.h"
#include "shell/approutes.h"
#include "stallrelay.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QtTest>
#include <random>

using namespace varnex::testpeers;
using testing_support::await;
using testing_support::waitUntil;

namespace {

// Runs real downloads and checks each step twice, in the queue's own lists and in what the window
// shows. The engine and the SSH server are shared by the suite, while relay, queue, router and
// window are made anew for each test. Every connection goes through the relay, which can be told
// beforehand to freeze after a number of bytes; that holds a transfer in a known state while the
// test clicks. The queue runs one transfer at a time, so a second download stays queued behind the
// held one. The queue in the registry is the same object the test holds, so a click on the screen
// shows up in it.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1000; height: 760
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
    RouterView { anchors.fill: parent }
    VXSnackbarHost {}
}
)";

// The same seed gives the same bytes on every run. Content without a pattern matters for the hash
// check: a block that is lost, doubled or misplaced changes the result.
std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string data(size, '\0');
    for (auto &c : data) c = char(gen() & 0xff);
    return data;
}

// Reads the file through the hash without loading it whole, and returns 64 hex digits. A file that
// cannot be opened gives an empty array, which matches no real hash.
QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// Depth-first search that starts with `item` itself and passes over invisible branches, so null
// means "not on screen", whether the item is hidden or does not exist.
QQuickItem *findBelow(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findBelow(child, name)) return found;
    return nullptr;
}

// The UI lookups go through findBelow and accept a null item, and the queue helpers read the queue
// directly. Most steps wait on one or the other instead of sleeping for a fixed time.
class TransfersScreenTest : public RegistryTest
{
protected:
    static void SetUpTestSuite()
    {
        // Done once for the suite. If no engine comes back, the check in SetUp stops each test
        // before the engine is used.
        engine = loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()}).engine;
        ssh = std::make_unique<SshServer>();
    }
    static void TearDownTestSuite()
    {
        // The engine goes first, while the server it talked to is still there.
        engine.reset();
        ssh.reset();
    }

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test needs its own X server";
        // The base class comes first, since the steps below put their own objects into `registry`.
        RegistryTest::SetUp();
        ASSERT_TRUE(engine);
        ASSERT_TRUE(local.isValid());
        registry.set(transferEngineProvider, engine);
        relay = std::make_unique<enginetest::StallRelay>(ssh->port(), false);
        // The client connects to the relay's port but is shown sshd's own host key, so that pair
        // is what has to be trusted.
        await(engine->trustHost(QStringLiteral("127.0.0.1"), relay->port(), QStringLiteral("ssh"),
                                QString::fromStdString(ssh->hostKeyFingerprint())));
        // The saved server also points at the relay's port. With sshd's port here, transfers would
        // pass the relay by and could not be frozen.
        ServerModel server = ServerModel::create(QStringLiteral("Build box"), QStringLiteral("127.0.0.1"), relay->port(),
                                                 QString::fromStdString(testAccount().user), Protocol::sftp,
                                                 AuthMethod::password);
        // A fixed id, because download() asks the queue for "srv" by name.
        server.id = QStringLiteral("srv");
        await(registry.get(serversRepositoryProvider)
                  ->saveServerWithPassword(server, {QString::fromStdString(testAccount().password), {}}));

        TransferQueueService::Uses uses;
        uses.logger = logger;
        // Returns the suite's engine each time it is asked; the member is static, so nothing needs
        // to be captured.
        uses.engine = [] { return engine; };
        uses.servers = registry.get(serversRepositoryProvider);
        uses.keychain = registry.get(keychainServiceProvider);
        // Short intervals, in milliseconds, so that progress and retries show up well within the
        // waits of the test.
        uses.timing = {.pollMs = 50, .persistDebounceMs = 100, .persistMaxWaitMs = 500, .retryUnitMs = 100};
        queue = std::make_shared<TransferQueueService>(std::move(uses));
        // One slot is what makes "next.bin" wait while "big.bin" is held.
        queue->setMaxConcurrent(1);
        // Without retries the missing file fails at the first attempt. The test raises this once
        // it starts cutting connections itself.
        queue->setMaxRetryAttempts(0);
        queue->setNotificationsEnabled(false);
        // Registered before the scene is loaded, so that the screen finds this queue in the
        // registry.
        registry.set(transferQueueServiceProvider, queue);

        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        VXFonts::install();
        router = registry.get(appRouterProvider);
        router->setSignInStatus([] { return SignInStatus::signedIn; });
        registerAppRoutes(*router, registry);
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The scene comes from memory; the URL only serves as its base address and as its name in
        // messages, and no such file has to exist.
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/transfers-test/Scene.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        ASSERT_TRUE(window);
        window->show();
        // Clicks and screenshots need a window that is really on the display.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // The null checks let this run after a SetUp that stopped halfway. Frozen connections are cut
    // before the queue is disposed, so it is not left with a transfer that cannot move. The test's
    // own hold on the queue is released last, after the base class has cleaned up.
    void TearDown() override
    {
        if (window) QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, false));
        if (relay) relay->dropAll();
        if (queue) queue->dispose();
        relay.reset();
        RegistryTest::TearDown();
        queue.reset();
    }

    QQuickItem *item(const QString &name) const { return findBelow(window->contentItem(), name); }
    QQuickItem *tile(const QString &id) const { return item(QStringLiteral("transferTile_") + id); }
    QQuickItem *in(QQuickItem *root, const QString &name) const { return findBelow(root, name); }
    QString textOf(QQuickItem *i) const { return i ? QQmlProperty::read(i, QStringLiteral("text")).toString() : QString(); }
    // A section that is not shown gives an empty string, which differs from any count, "0"
    // included.
    QString sectionCount(const QString &section) const
    {
        return textOf(in(item(QStringLiteral("sectionHeader_") + section), QStringLiteral("sectionCount")));
    }
    QString statusOf(const QString &id) const { return textOf(in(tile(id), QStringLiteral("statusText"))); }

    // Waits for the screen to exist, then for the router to be idle and the screen's left edge to
    // be at 0. While a page is still sliding in, a click would aim at a place the button is about
    // to leave. Both items are looked up again on each try, so no old pointer is kept.
    bool showScreen(const QString &name)
    {
        if (!waitUntil([&] { return item(name) != nullptr; })) return false;
        return waitUntil([&] {
            QQuickItem *view = item(QStringLiteral("routerView"));
            QQuickItem *screen = item(name);
            return view && screen && !QQmlProperty::read(view, QStringLiteral("busy")).toBool() &&
                   qFuzzyIsNull(screen->mapToScene(QPointF(0, 0)).x());
        });
    }
    // Whether a popup (a tooltip, a dialog) is on screen.
    static bool popupShown(QQuickItem *item)
    {
        if (!item->isVisible()) return false;
        // Matched by part of the class name, as the popup item class is private to Qt. Menus and
        // dialogs match as well as tooltips.
        if (QByteArray(item->metaObject()->className()).contains("PopupItem")) return true;
        for (QQuickItem *child : item->childItems())
            if (popupShown(child)) return true;
        return false;
    }
    // The pointer first leaves the last button, so its tooltip does not lie
    // over the next one.
    void clearPointer()
    {
        QTest::mouseMove(window, QPoint(2, 2));
        QQuickItem *top = window->contentItem();
        while (top->parentItem()) top = top->parentItem();
        // The result is not checked: if a popup stays open, the test goes on after three seconds.
        waitUntil([&] { return !popupShown(top); }, std::chrono::seconds(3));
    }
    void click(QQuickItem *i)
    {
        ASSERT_TRUE(i);
        // The click goes to the centre of the item in window coordinates, so whatever lies on top
        // there receives it, as with a real mouse.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    // Does not clear the pointer first. confirm() relies on that: its dialog is itself a popup,
    // and waiting for it to vanish would use up the three seconds.
    void click(const QString &name)
    {
        QQuickItem *i = item(name);
        ASSERT_TRUE(i) << name.toStdString();
        click(i);
    }
    void clickOnTile(const QString &id, const QString &button)
    {
        clearPointer();
        QQuickItem *t = tile(id);
        ASSERT_TRUE(t) << id.toStdString();
        click(in(t, button));
    }
    void confirm()
    {
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) != nullptr; }));
        // Lets the dialog finish opening, so the button is in its place when it is clicked.
        testing_support::spin(std::chrono::milliseconds(250));
        click(QStringLiteral("confirmButton"));
        // Waits for the dialog to be gone, so that it does not cover what the next step clicks.
        ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("confirmButton")) == nullptr; }));
    }
    void shot(const QString &name, bool dark)
    {
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, dark));
        testing_support::spin(std::chrono::milliseconds(400));
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(QDir(testing_support::artifactDir()).filePath(name)));
    }
    // Ends in the light theme again and gives it time to settle, so the steps that follow do not
    // depend on a screenshot having been taken.
    void bothThemes(const QString &screen)
    {
        shot(screen + QStringLiteral("_light.png"), false);
        shot(screen + QStringLiteral("_dark.png"), true);
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, false));
        testing_support::spin(std::chrono::milliseconds(300));
    }

    QString download(const std::string &name, const std::string &data)
    {
        // Empty data means that no file is written: the path then names something that does not
        // exist on the server, which is how the test gets a failed download.
        const std::string remote = data.empty() ? scratch / name : scratch.writeFile(name, data);
        const EnqueueOutcome outcome = queue->enqueueDownload(QStringLiteral("srv"), QString::fromStdString(remote),
                                                              local.path(), qint64(data.size()));
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        // A refused download has been reported by the check above and gives an empty id, which the
        // later waits will not find.
        return outcome.id.value_or(QString());
    }
    std::optional<TransferModel> inHistory(const QString &id) const
    {
        for (const TransferModel &r : queue->historyTransfers())
            if (r.id == id) return r;
        return std::nullopt;
    }
    // Only the wanted status ends the wait early. A transfer that finishes in another way keeps it
    // going for the full 60 seconds, and then it returns false.
    bool waitFinished(const QString &id, TransferStatus status)
    {
        return waitUntil([&] { return inHistory(id) && inHistory(id)->status == status; }, std::chrono::seconds(60));
    }
    // Being in the active list is not enough: some bytes must have arrived, so that a pause or
    // cancel really happens in the middle of a file.
    bool runningWithBytes(const QString &id) const
    {
        for (const TransferModel &r : queue->activeTransfers())
            if (r.id == id && r.transferredBytes > 0) return true;
        return false;
    }

    static inline std::shared_ptr<TransferEngine> engine;
    static inline std::unique_ptr<SshServer> ssh;
    std::unique_ptr<enginetest::StallRelay> relay;
    ScratchDir scratch;
    QTemporaryDir local;
    std::shared_ptr<TransferQueueService> queue;
    std::shared_ptr<AppRouter> router;
    QQmlApplicationEngine qml;
    // Owned by `qml`; null until the scene has loaded, which is why TearDown checks it.
    QQuickWindow *window = nullptr;
};

} // namespace

// One long story on a single queue, in which later checks count on earlier downloads: the history
// grows to two, then three, four and five entries before it is cleared.
TEST_F(TransfersScreenTest, WatchPauseResumeCancelAllRetryAndClearHistory)
{
    // Nothing yet: the empty state.
    router->start(QStringLiteral("/transfers"));
    ASSERT_TRUE(showScreen(QStringLiteral("transfersScreen")));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("emptyState")) != nullptr; }));
    EXPECT_FALSE(item(QStringLiteral("transfersList")));
    bothThemes(QStringLiteral("transfers_empty"));

    // A finished download and a failed one (no such file) for the history.
    const std::string small = randomBytes(64 << 10, 1);
    const QString doneId = download("small.bin", small);
    ASSERT_TRUE(waitFinished(doneId, TransferStatus::completed));
    const QString missingId = download("missing.bin", {});
    ASSERT_TRUE(waitFinished(missingId, TransferStatus::failed));
    // From here on a connection the test cuts is retried.
    queue->setMaxRetryAttempts(2);

    // One download held mid-file by the relay, another waiting behind it.
    const std::string big = randomBytes(24 << 20, 2);
    // Armed before the download is queued, so the limit is in place when the data starts. 4 << 20
    // is 4 MiB of a 24 MiB file, so about a sixth gets through.
    relay->freezeAfter(enginetest::StallRelay::Stream::Control, enginetest::StallRelay::Direction::ToClient, 4 << 20);
    const QString bigId = download("big.bin", big);
    const QString nextId = download("next.bin", randomBytes(32 << 10, 3));
    // Both conditions are needed: the bytes show that the transfer has begun, and fired() that the
    // relay has stopped it, so it cannot finish during the checks below.
    ASSERT_TRUE(waitUntil([&] { return runningWithBytes(bigId) && relay->fired(); }, std::chrono::seconds(60)));

    // The sections with their counts (nothing is paused yet).
    ASSERT_TRUE(waitUntil([&] { return tile(bigId) && tile(nextId) && tile(doneId) && tile(missingId); }));
    // Active is big.bin, queued is next.bin, and the history holds small.bin and the missing file.
    EXPECT_EQ(sectionCount(QStringLiteral("active")), u"1");
    EXPECT_EQ(sectionCount(QStringLiteral("queued")), u"1");
    EXPECT_EQ(sectionCount(QStringLiteral("history")), u"2");
    EXPECT_FALSE(item(QStringLiteral("sectionHeader_paused")));
    EXPECT_EQ(textOf(in(item(QStringLiteral("sectionHeader_active")), QStringLiteral("sectionTitle"))), u"ACTIVE");
    // "Build box" is the name the server was saved under in SetUp, not its address.
    EXPECT_EQ(statusOf(bigId), u"Build box · Transferring");
    EXPECT_EQ(statusOf(nextId), u"Build box · Queued");
    EXPECT_EQ(statusOf(doneId), u"Build box · Completed");
    EXPECT_EQ(statusOf(missingId), u"Build box · Failed");
    EXPECT_TRUE(in(tile(bigId), QStringLiteral("progressRow")));
    EXPECT_FALSE(in(tile(nextId), QStringLiteral("progressRow")));
    // Only asks that a reason is shown, since its wording is not fixed here.
    EXPECT_FALSE(textOf(in(tile(missingId), QStringLiteral("detailText"))).isEmpty());
    EXPECT_TRUE(item(QStringLiteral("pauseAllButton")));
    EXPECT_FALSE(item(QStringLiteral("resumeAllButton")));
    bothThemes(QStringLiteral("transfers_sections"));

    // A compact window: the two bulk buttons become a menu.
    window->setWidth(420);
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("moreActionsButton")) != nullptr; }));
    EXPECT_FALSE(item(QStringLiteral("clearHistoryButton")));
    EXPECT_FALSE(item(QStringLiteral("cancelAllButton")));
    click(QStringLiteral("moreActionsButton"));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("cancelAllItem")) != nullptr; }));
    EXPECT_TRUE(item(QStringLiteral("clearHistoryItem")));
    bothThemes(QStringLiteral("transfers_compact_menu"));
    // Escape closes the menu without choosing anything, so the held download is still running
    // afterwards.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("cancelAllItem")) == nullptr; }));
    window->setWidth(1000);
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("cancelAllButton")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(300));

    // Pause the running download from its tile: it moves to the paused section.
    clickOnTile(bigId, QStringLiteral("firstActionButton"));
    // The queue is checked first and the screen after it, each with its own wait, because the
    // screen follows the queue with some delay.
    ASSERT_TRUE(waitUntil([&] { return queue->pausedTransfers().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("sectionHeader_paused")) != nullptr; }));
    EXPECT_EQ(sectionCount(QStringLiteral("paused")), u"1");
    ASSERT_TRUE(waitUntil([&] { return statusOf(bigId) == u"Build box · Paused"; }));
    EXPECT_TRUE(item(QStringLiteral("resumeAllButton")));
    // Let the frozen connection go: the waiting download runs and completes.
    relay->dropAll();
    // The paused download has given up the only slot, so next.bin can run without big.bin being
    // resumed.
    ASSERT_TRUE(waitFinished(nextId, TransferStatus::completed));
    bothThemes(QStringLiteral("transfers_paused"));

    // Resume it: it finishes whole.
    clickOnTile(bigId, QStringLiteral("firstActionButton"));
    ASSERT_TRUE(waitFinished(bigId, TransferStatus::completed));
    // Compares with the bytes that were generated, not with the file on the server. A gap or an
    // overlap where the resumed part joins the first would change the hash.
    EXPECT_EQ(sha256Of(local.filePath(QStringLiteral("big.bin"))),
              QCryptographicHash::hash(QByteArray::fromStdString(big), QCryptographicHash::Sha256).toHex());
    ASSERT_TRUE(waitUntil([&] { return statusOf(bigId) == u"Build box · Completed"; }));
    EXPECT_FALSE(item(QStringLiteral("sectionHeader_paused")));

    // Cancel all, after the confirmation, stops a held download.
    relay->freezeAfter(enginetest::StallRelay::Stream::Control, enginetest::StallRelay::Direction::ToClient, 2 << 20);
    // 16 MiB against a freeze after 2 MiB, so the download is held at about an eighth.
    const QString heldId = download("held.bin", randomBytes(16 << 20, 4));
    ASSERT_TRUE(waitUntil([&] { return runningWithBytes(heldId) && relay->fired(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("sectionHeader_active")) != nullptr; }));
    clearPointer();
    click(QStringLiteral("cancelAllButton"));
    confirm();
    ASSERT_TRUE(waitFinished(heldId, TransferStatus::cancelled));
    ASSERT_TRUE(waitUntil([&] { return statusOf(heldId) == u"Build box · Cancelled"; }));
    EXPECT_FALSE(item(QStringLiteral("sectionHeader_active")));
    EXPECT_FALSE(item(QStringLiteral("pauseAllButton")));
    // Cuts the frozen connection so that the retry does not depend on it.
    relay->dropAll();

    // Retry the cancelled one: it starts afresh and completes.
    clickOnTile(heldId, QStringLiteral("firstActionButton"));
    // The retry keeps its id. The old entry under that id was cancelled, so it cannot satisfy this
    // wait for a completed one.
    ASSERT_TRUE(waitFinished(heldId, TransferStatus::completed));

    // Clear the history, after the confirmation: back to the empty state.
    ASSERT_TRUE(waitUntil([&] { return sectionCount(QStringLiteral("history")) == u"5"; }));
    clearPointer();
    click(QStringLiteral("clearHistoryButton"));
    confirm();
    ASSERT_TRUE(waitUntil([&] { return item(QStringLiteral("emptyState")) != nullptr; }));
    EXPECT_TRUE(queue->historyTransfers().isEmpty());
}
