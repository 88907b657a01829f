// The Node.js dashboard on a real X server: the process cards and the online
// pill, a refresh, the start dialog's validation, the log viewer's level
// filters, the compact window's arrangement, and screenshots of each in both
// themes.
#include "core/servers/serversession.h"
#include "core/theme/vxfonts.h"
#include "fakeengine.h"
#include "features/nodejs/nodejsdashboardwrapper.h"
#include "l10n/applocalizations.h"
#include "scripteddialogpresenter.h"
#include "serverstestfixture.h"
#include "shell/compositionroot.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QtTest>

using testing_support::waitUntil;

namespace {

// The screen sits in a Component, so loading this scene makes only the window; showScreen creates
// the dashboard later with its wrapper as an initial property, so its bindings never run without
// one. The object name "screen" given there is what the fixture's lookups start from, and setDark
// and showScreen are called from C++ by name.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1000; height: 720
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    id: root
    function setDark(value) { VXTheme.isDarkMode = value }
    // As the router does: the wrapper is there when the screen is made.
    function showScreen(w) {
        screenComponent.createObject(root.contentItem, { objectName: "screen", wrapper: w })
    }
    Component { id: screenComponent; NodeJsDashboard { anchors.fill: parent } }
    VXSnackbarHost {}
}
)";

// Stands in for a server: a script is answered by the first entry whose key it starts with, and a
// script that matches no key gets a default-constructed result.
class ScriptedEngine : public FakeEngine
{
public:
    // Keys are the beginnings of scripts. A QHash has no fixed order, so no key may be the
    // beginning of another one: "pm2 jlist" and "pm2 logs" can live together, a plain "pm2" beside
    // them would answer at random.
    QHash<QString, SshCommandResult> answers;
    // Counts the requests for the PM2 list, which lets a test tell a real second reading from
    // cards that simply stayed on screen.
    int listings = 0;
    QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams, QString script, QStringList) override
    {
        if (script.startsWith(QLatin1String("pm2 jlist"))) ++listings;
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            if (script.startsWith(it.key())) co_return it.value();
        co_return SshCommandResult{};
    }
};

SshCommandResult out(const char *text) { return {0, QByteArray(text), {}}; }

// Walks the item tree depth first, parents before children, and adds matches in that order. A
// hidden item ends the walk for its whole subtree, so "not found" in these tests means "not
// shown", even when the item exists. A null item adds nothing.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible()) return;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem *child : item->childItems()) collect(child, name, out);
}

class DashboardScreen : public RegistryTest
{
protected:
    // The order matters: the base class first, then the engine and its answers, the open session,
    // the window, and last the wrapper and screen that read all of these. A failed ASSERT leaves
    // SetUp early; GoogleTest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        RegistryTest::SetUp();
        // Set before the scene is loaded, because the tests compare English texts such as "Working
        // directory is required".
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        VXFonts::install();
        engine = std::make_shared<ScriptedEngine>();
        engine->answers.insert(QStringLiteral("node --version"), out("v20.20.2\n"));
        engine->answers.insert(QStringLiteral("npm --version"), out("11.19.1\n"));
        engine->answers.insert(QStringLiteral("pm2 --version"), out("6.0.14\n"));
        // Two PM2 processes: "api" is online with 52428800 bytes, which is 50 MiB, and "worker" is
        // stopped. The worker's path is joined from neighbouring literals and is long enough to
        // hit the line limit of both layouts, two lines when wide and four when compact.
        engine->answers.insert(
            QStringLiteral("pm2 jlist"),
            out(R"([{"pid":4101,"name":"api","pm_id":0,"pm2_env":{"status":"online","pm_exec_path":"/srv/api/server.js","restart_time":7,"pm_uptime":1},"monit":{"cpu":2.5,"memory":52428800}},)"
                R"({"pid":0,"name":"worker","pm_id":1,"pm2_env":{"status":"stopped","pm_exec_path":")"
                R"(/srv/workers/reports/monthly/2024/aggregation/customers/with/a/very/deeply/nested/folder/structure/)"
                R"(that/keeps/going/on/and/on/well/past/what/fits/on/two/lines/even/of/a/wide/window/worker.js"}}])"));
        // One line in the column order of ps aux: process 4200, 0.4 % CPU and 30720 KiB resident,
        // which is 30 MiB. It is not in the PM2 list, so it becomes the third card, the plain one.
        engine->answers.insert(QStringLiteral("ps aux"),
                               out("www 4200 0.4 0.5 100 30720 ? S 10:00 0:00 node /srv/cron/job.mjs\n"));
        // Four lines, one for each level chip. The counts in the tests rest on this: 4 entries, 3
        // with the first chip off, 2 with the first two off, none with all four off.
        engine->answers.insert(QStringLiteral("pm2 logs"),
                               out("2024-06-10T09:05:03: Server started\nWarning: slow request\nError: failed\n"
                                   "debug: cache hit\n"));
        // Replaced before the session is opened below, so that whatever is built from the registry
        // afterwards finds the scripted engine.
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        ServerModel s = ServerModel::create(QStringLiteral("Box"), QStringLiteral("127.0.0.1"), 22, QStringLiteral("u"),
                                            Protocol::sftp, AuthMethod::password);
        // This fixed id ties the pieces together: the secret's key ends in it, the providers are
        // asked with it and the wrapper gets it. Changing it in one place only would separate
        // them.
        s.id = QStringLiteral("s1");
        secrets->values.insert(QStringLiteral("varnex_server_s1"), QStringLiteral("pw"));
        ASSERT_TRUE(testing_support::await(registry.get(serverSessionProvider)->open(s)).success);

        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/nodejs-test/Screen.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        window->show();
        // Mouse events and grabbed pictures need a window that is really on the screen, and show()
        // alone does not wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

        NodeJsDashboardWrapper::Uses uses;
        uses.capabilities = registry.get(nodeCapabilitiesProvider, QStringLiteral("s1"));
        uses.processes = registry.get(runningProcessesProvider, QStringLiteral("s1"));
        uses.actions = registry.get(processActionsProvider);
        // Asked once per process whose logs are wanted; the process id, the optional name and the
        // server id together form the key. The lambda holds the fixture's pointer, so it may only
        // be called while the fixture lives.
        uses.logs = [this](qint64 pid, std::optional<QString> name) {
            return registry.get(processLogsProvider, ProcessLogsKey{pid, name, QStringLiteral("s1")});
        };
        wrapper = new NodeJsDashboardWrapper(QStringLiteral("s1"), uses, window);
        wrapper->setDialogPresenter(std::make_shared<ScriptedDialogPresenter>());
        // Parameters of a QML function are QVariants, so the wrapper travels as a QObject pointer
        // inside one; another argument type would not match. The call is direct, and the screen
        // can be looked up on the next line.
        ASSERT_TRUE(
            QMetaObject::invokeMethod(window, "showScreen", Q_ARG(QVariant, QVariant::fromValue<QObject *>(wrapper))));
        ASSERT_TRUE(all("screen").value(0));
        // Cards count from 0, so the third one proves that both the PM2 list and the ps output
        // have arrived. The result is kept instead of asserted at once, so that a picture of the
        // state is saved even when the wait fails.
        const bool shown = waitUntil([&] { return all("processCard2").size() == 1; });
        window->grabWindow().save(
            QDir(testing_support::artifactDir()).filePath(QStringLiteral("nodejs_dashboard_start.png")));
        ASSERT_TRUE(shown) << wrapper->capabilitiesState() << " " << wrapper->processesState() << " "
                           << all("processCard0").size() << all("content").size();
    }
    void TearDown() override
    {
        // The window goes first, and the screen with it, while the registry that the base class
        // tears down is still there.
        delete window;
        RegistryTest::TearDown();
    }
    // Returns a new list at each call, empty when nothing visible has the name. Callers use
    // value(0), which gives null on an empty list instead of failing as first() would.
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(window->contentItem(), name, out);
        return out;
    }
    // Presses the middle of the item, in window coordinates. The event goes to whatever lies on
    // top at that point, so an open popup or an item still moving can take it. A null item fails
    // the test, but the ASSERT only leaves this method.
    void click(QQuickItem *i)
    {
        ASSERT_TRUE(i);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    // The same search below one item, used to reach the button of a particular card when every
    // card has one by that name.
    QList<QQuickItem *> within(QQuickItem *root, const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(root, name, out);
        return out;
    }
    // Reads how many lines the script text of a card really takes after wrapping and cutting. A
    // missing card or text gives 0, which no expectation here accepts.
    int scriptLines(int card) const
    {
        return QQmlProperty::read(within(all(QStringLiteral("processCard%1").arg(card)).value(0), "processScript").value(0),
                                  "lineCount")
            .toInt();
    }
    // A QML popup is a QObject but not an item, so the walk over visible items cannot find it.
    // This finds closed popups as well; callers must also check "opened".
    QObject *popup(const char *name) const { return all("screen").value(0)->findChild<QObject *>(QLatin1String(name)); }
    // Takes the light picture, then the dark one, each after 400 ms for the colours to change, and
    // sets the theme back to light for the steps that follow.
    void shoot(const QString &name)
    {
        for (bool dark : {false, true}) {
            QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, dark));
            testing_support::spin(std::chrono::milliseconds(400));
            window->grabWindow().save(
                QDir(testing_support::artifactDir())
                    .filePath(name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"))));
        }
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, false));
    }

    QQmlApplicationEngine qml;
    QQuickWindow *window = nullptr;
    NodeJsDashboardWrapper *wrapper = nullptr;
    // Shared with the registry, so the test reads the counter of the very engine that the
    // providers use.
    std::shared_ptr<ScriptedEngine> engine;
};

} // namespace

// Runs in the wide window as one chain of steps. Each dialog is closed and seen to be gone before
// the next step, since lookups go by name over the whole window and would mix old and new items.
TEST_F(DashboardScreen, ProcessesRefreshStartDialogAndLogViewer)
{
    // Three cards, two online; the plain process has no restart button.
    QQuickItem *pill = all("onlinePill").value(0);
    ASSERT_TRUE(pill);
    // "api" and the plain node process count as online; the stopped "worker" does not.
    EXPECT_EQ(wrapper->onlineCount(), 2);
    EXPECT_EQ(all("restartButton").size(), 2);
    EXPECT_EQ(all("badgePM2").size(), 1);
    EXPECT_EQ(scriptLines(1), 2);
    shoot(QStringLiteral("nodejs_dashboard"));

    // The refresh button reads the list again.
    const int before = engine->listings;
    click(all("refreshButton").value(0));
    // Both conditions are needed: the old cards would satisfy the second one at once, and the
    // first alone would be true before the new list is shown.
    ASSERT_TRUE(waitUntil([&] { return engine->listings > before && all("processCard2").size() == 1; }));

    // The start dialog: npm start without a folder is refused.
    click(all("startButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("confirmStartButton").size() == 1; }));
    // A button can be visible while its dialog is still moving into place, and click works out the
    // position only once, so the dialog gets time to settle.
    testing_support::spin(std::chrono::milliseconds(300));
    click(all("confirmStartButton").value(0));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *field = all("workingDirectoryField").value(0);
        return field &&
               QQmlProperty::read(field, "errorText").toString() == QLatin1String("Working directory is required");
    }));
    EXPECT_EQ(all("processNameField").size(), 1); // PM2 is available and on
    EXPECT_EQ(all("logFileField").size(), 0);
    shoot(QStringLiteral("nodejs_start_dialog"));
    // Turning PM2 off brings in the log file field, which was absent two checks earlier.
    click(all("usePm2Switch").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("logFileField").size() == 1; }));
    click(all("cancelButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("confirmStartButton").isEmpty(); }));

    // The log viewer: four entries; INFO and WARN off leave two.
    click(all("viewLogsButton").value(0));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *list = all("logList").value(0);
        return list && QQmlProperty::read(list, "count").toInt() == 4;
    }));
    shoot(QStringLiteral("nodejs_log_viewer"));
    click(all("levelChip0").value(0));
    click(all("levelChip1").value(0));
    // Four entries less the two hidden levels. The entries themselves stay loaded, as the footer
    // shows further down.
    ASSERT_TRUE(waitUntil([&] { return QQmlProperty::read(all("logList").value(0), "count").toInt() == 2; }));
    click(all("levelChip2").value(0));
    click(all("levelChip3").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("logsEmpty").size() == 1; }));
    EXPECT_EQ(QQmlProperty::read(all("logsEmpty").value(0), "title").toString(), "No logs match the filter");
    // The footer counts what was loaded, not what the filter lets through: it still says 4 while
    // the list is empty.
    EXPECT_EQ(QQmlProperty::read(all("logFooter").value(0), "text").toString(), "4 log entries");
    click(all("closeLogsButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("closeLogsButton").isEmpty(); }));
}

TEST_F(DashboardScreen, CompactWindowUsesMenusAndFullScreenPages)
{
    window->resize(440, 760);
    QQuickItem *screen = all("screen").value(0);
    // A resize goes through the window system and arrives later, so the layout may only be checked
    // once the screen itself has the new width.
    ASSERT_TRUE(waitUntil([&] { return screen->width() == 440; }));
    ASSERT_TRUE(QQmlProperty::read(screen, "compact").toBool());

    // The start button under the title across the width; an action menu per
    // card instead of icon buttons; a long script keeps up to four lines.
    QQuickItem *start = all("startButton").value(0);
    ASSERT_TRUE(start);
    EXPECT_EQ(all("startButton").size(), 1);
    // The window's 440 less 32 for the side margins, less one pixel for rounding: at least 407.
    EXPECT_GE(start->width(), screen->width() - 32 - 1);
    EXPECT_EQ(all("actionsButton").size(), 3);
    // These are the icon buttons of the wide layout; none of them may be visible beside the menus.
    for (const char *name : {"viewLogsButton", "restartButton", "stopButton"}) EXPECT_TRUE(all(QLatin1String(name)).isEmpty()) << name;
    EXPECT_EQ(scriptLines(1), 4);
    shoot(QStringLiteral("nodejs_dashboard_compact"));

    // The menu of the plain process has no Restart; a PM2 one has all three.
    struct MenuCase
    {
        int card;
        bool restart;
    };
    // The order is deliberate: the plain card's menu is checked and closed first, and the PM2 card
    // comes last because its menu stays open for the log viewer step.
    for (const MenuCase c : {MenuCase{2, false}, MenuCase{0, true}}) {
        click(within(all(QStringLiteral("processCard%1").arg(c.card)).value(0), "actionsButton").value(0));
        ASSERT_TRUE(waitUntil([&] { return all("stopAction").size() == 1; })) << c.card;
        EXPECT_EQ(all("viewLogsAction").size(), 1);
        EXPECT_EQ(all("restartAction").size(), c.restart ? 1 : 0) << c.card;
        if (c.restart) shoot(QStringLiteral("nodejs_actions_menu_compact"));
        if (c.card == 0) break; // the log viewer is opened from this menu below
        QTest::keyClick(window, Qt::Key_Escape);
        // The menu must be gone before the next card is clicked, or the wait for a single
        // stopAction could be met by the old menu.
        ASSERT_TRUE(waitUntil([&] { return all("stopAction").isEmpty(); }));
    }

    // The log viewer over the whole window: an app bar, chips that scroll,
    // auto-scroll as a toggle, each message under its time and level.
    click(all("viewLogsAction").value(0));
    QObject *logs = nullptr;
    // Looked up anew at each try, because the dialog may not exist yet. "opened" becomes true only
    // when the opening transition has finished, so the sizes read below are final.
    ASSERT_TRUE(waitUntil([&] {
        logs = popup("logViewerDialog");
        QQuickItem *list = all("logList").value(0);
        return logs && QQmlProperty::read(logs, "opened").toBool() && list &&
               QQmlProperty::read(list, "count").toInt() == 4;
    }));
    EXPECT_EQ(QQmlProperty::read(logs, "width").toInt(), 440);
    EXPECT_EQ(QQmlProperty::read(logs, "height").toInt(), 760);
    EXPECT_EQ(QQmlProperty::read(all("logAppBarTitle").value(0), "text").toString(), "api");
    for (const char *name : {"logCloseButton", "copyAllIcon", "refreshLogsIcon", "autoScrollToggle", "levelChipStrip", "logFooter"})
        EXPECT_EQ(all(QLatin1String(name)).size(), 1) << name;
    for (const char *name : {"autoScrollSwitch", "copyAllButton", "closeLogsButton"}) EXPECT_TRUE(all(QLatin1String(name)).isEmpty()) << name;
    QQuickItem *stamp = all("logTimestamp").value(0);
    QQuickItem *message = all("logMessage").value(0);
    ASSERT_TRUE(stamp && message);
    // The top of the message must lie at or below the bottom of the time stamp, with one pixel
    // allowed for rounding; side by side, both would start at about the same height.
    EXPECT_GT(message->mapToScene(QPointF(0, 0)).y(), stamp->mapToScene(QPointF(0, 0)).y() + stamp->height() - 1);
    shoot(QStringLiteral("nodejs_log_viewer_compact"));
    QQuickItem *toggle = all("autoScrollToggle").value(0);
    click(toggle);
    // Read without waiting, since the simulated click is handled before it returns. One click has
    // to leave the toggle off.
    EXPECT_FALSE(QQmlProperty::read(toggle, "checked").toBool());
    click(all("levelChip0").value(0));
    // Only the first level is hidden here, so three of the four entries remain.
    ASSERT_TRUE(waitUntil([&] { return QQmlProperty::read(all("logList").value(0), "count").toInt() == 3; }));
    click(all("logCloseButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("logCloseButton").isEmpty(); }));

    // The start dialog over the whole window, with a close button in its app bar.
    click(all("startButton").value(0));
    QObject *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = popup("startProcessDialog");
        return dialog && QQmlProperty::read(dialog, "opened").toBool() && all("startCloseButton").size() == 1;
    }));
    EXPECT_EQ(QQmlProperty::read(dialog, "width").toInt(), 440);
    EXPECT_EQ(QQmlProperty::read(dialog, "height").toInt(), 760);
    EXPECT_EQ(all("startAppBarTitle").size(), 1);
    shoot(QStringLiteral("nodejs_start_dialog_compact"));
    click(all("startCloseButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("confirmStartButton").isEmpty(); }));
}
