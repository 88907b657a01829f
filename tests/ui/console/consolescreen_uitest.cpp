// The SSH console screen on a real X server: a command typed and sent with
// Enter prints its output and moves the directory bar, Up recalls it, the
// saved commands panel opens; in a compact window the key toolbar, the menu
// and the bottom sheet of saved commands; screenshots in both themes.
#include "core/theme/vxfonts.h"
#include "fakeengine.h"
#include "features/console/consoleservice.h"
#include "features/console/sshconsolecontroller.h"
#include "l10n/applocalizations.h"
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

// Puts the SSH console screen into a window loaded from memory and drives it with real mouse and
// key events. SetUp builds a controller over a scripted engine, stores one saved command and hands
// the controller to the scene, which creates the screen around it. The tests look items up by
// objectName at the moment of use and compare what they show with the rows in the controller.
// Commands finish asynchronously, so a step that depends on a reply waits for its visible effect
// first.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    id: root
    width: 900; height: 600
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
    function showScreen(w) {
        screenComponent.createObject(root.contentItem, { objectName: "screen", wrapper: w })
    }
    Component { id: screenComponent; SshConsoleScreen { anchors.fill: parent } }
}
)";

// Answers like a shell: "cd" commands report /srv/app, others print two lines.
class ConsoleEngine : public FakeEngine
{
public:
    QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams, QString, QStringList args) override
    {
        // A third script argument marks the form that reports a directory. Its text is put back in
        // front of the new path on a line of its own, and the screen then shows "/srv/app" in the
        // directory bar.
        if (args.size() > 2) co_return SshCommandResult{0, ("\n" + args[2] + "/srv/app\n").toUtf8(), {}};
        // Exit code 1 together with text on both streams lets one command cover normal output,
        // error output and the closing "Exit code: 1" row.
        co_return SshCommandResult{1, "total 8\napp.js\n", "ls: cannot access 'x': No such file\n"};
    }
};

// Walks the tree parent first, so value(0) of the result is the outermost or earliest match. A
// hidden item cuts off its whole subtree, which is why an empty list can stand for "not shown". An
// item of height 0 still counts as visible and is found.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible()) return;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem *child : item->childItems()) collect(child, name, out);
}

// The window owns the controller, and the screen lives in the window's tree, so deleting the
// window ends both. The controller's box callback captures the fixture and reads its registry,
// which therefore has to be usable for as long as the controller lives.
class ConsoleScreen : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // The tests compare literal English text such as "Exit code: 1", so the language must not
        // depend on the machine.
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        VXFonts::install();
        // Has to come before loadData, which resolves the scene's "import Varnex" while loading.
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/console-test/Screen.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        window->show();
        // Key and mouse events and window grabs need a window that is really on the display.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        SshConsoleController::Inputs in;
        in.connection = ConnectionParams{QStringLiteral("example.org"),
                                         22,
                                         QStringLiteral("sftp"),
                                         QStringLiteral("deploy"),
                                         QStringLiteral("pw"),
                                         std::nullopt,
                                         std::nullopt};
        in.serverId = QStringLiteral("s1");
        in.serverName = QStringLiteral("Production");
        in.initialPath = QStringLiteral("/var/www");
        SshConsoleController::Uses uses;
        auto engine = std::make_shared<ConsoleEngine>();
        // The lambda holds the engine by shared pointer, so it lives as long as the service does,
        // and every call returns the same one.
        uses.service = std::make_shared<ConsoleService>([engine] { return std::shared_ptr<TransferEngine>(engine); });
        uses.box = [this] { return registry.get(boxProvider, QStringLiteral("ssh_console")); };
        controller = new SshConsoleController(in, uses, window);
        // Exactly one entry is stored, and the compact test counts on it when it waits for a
        // single run button, entry or delete button.
        controller->addSaved(QStringLiteral("Disk usage"), QStringLiteral("df -h"));
        ASSERT_TRUE(QMetaObject::invokeMethod(window, "showScreen",
                                              Q_ARG(QVariant, QVariant::fromValue<QObject *>(controller))));
        // The call above succeeds even when createObject yields nothing, so the screen itself is
        // looked up.
        ASSERT_TRUE(all("screen").value(0));
    }
    // An item that is not found reads as an empty string, the same as an item with no text.
    QString text(const QString &name) const { return QQmlProperty::read(all(name).value(0), "text").toString(); }
    // Below the compact width, as a phone would be.
    void makeCompact()
    {
        window->resize(440, 720);
        QQuickItem *screen = all("screen").value(0);
        // The window system applies a resize later. The screen fills the window, so its width
        // tells when the new size has arrived, and only then is its compact property meaningful.
        ASSERT_TRUE(waitUntil([&] { return screen->width() == 440; }));
        ASSERT_TRUE(QQmlProperty::read(screen, "compact").toBool());
    }
    void TearDown() override
    {
        // Goes before the base teardown, while the registry used by the controller's callback is
        // still in place.
        delete window;
        RegistryTest::TearDown();
    }
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(window->contentItem(), name, out);
        return out;
    }
    void click(QQuickItem *i)
    {
        ASSERT_TRUE(i);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    void type(const QString &text)
    {
        QQuickItem *field = all("commandField").value(0);
        ASSERT_TRUE(field);
        field->forceActiveFocus();
        // Characters are sent one by one as Latin-1, so the text must stay within that set.
        for (const QChar ch : text) QTest::keyClick(window, ch.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    }
    void shoot(const QString &name)
    {
        for (bool dark : {false, true}) {
            QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, dark));
            // Gives the colours time to settle before the picture is taken.
            testing_support::spin(std::chrono::milliseconds(300));
            window->grabWindow().save(
                QDir(testing_support::artifactDir())
                    .filePath(name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"))));
        }
        // Later steps start from the light theme again.
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, false));
    }

    QQmlApplicationEngine qml;
    QQuickWindow *window = nullptr;
    SshConsoleController *controller = nullptr;
};

} // namespace

TEST_F(ConsoleScreen, RunsCommandsAndShowsTheirOutput)
{
    EXPECT_EQ(QQmlProperty::read(all("directoryText").value(0), "text").toString(), "/var/www");
    // In the wide form the toolbar is still in the tree but takes no height, so it is found and
    // measured rather than expected to be absent.
    EXPECT_EQ(all("keyToolbar").value(0)->height(), 0);
    type(QStringLiteral("ls x"));
    ASSERT_TRUE(waitUntil([&] { return controller->lines()->rowCount() == 8; }));
    EXPECT_EQ(controller->lines()->lines().last().text, "Exit code: 1");
    type(QStringLiteral("cd app"));
    ASSERT_TRUE(waitUntil([&] {
        return QQmlProperty::read(all("directoryText").value(0), "text").toString() == QLatin1String("/srv/app");
    }));
    QQuickItem *field = all("commandField").value(0);
    // A disabled item takes no key events, so Up is sent only after the field accepts input again.
    ASSERT_TRUE(waitUntil([&] { return field->isEnabled(); }));
    field->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Up);
    // Two commands were sent, "ls x" and then "cd app"; the first Up brings back the later one.
    EXPECT_EQ(QQmlProperty::read(field, "text").toString(), "cd app");
    click(all("savedCommandsButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("savedPanel").size() == 1; }));
    shoot(QStringLiteral("ssh_console"));
}

TEST_F(ConsoleScreen, CompactWindowHasKeyToolbarMenuAndSheet)
{
    makeCompact();
    // An app bar with the server's name, the key toolbar, no side panel and
    // none of the title bar's buttons of the wide form.
    EXPECT_EQ(text("consoleTitle"), "Production");
    EXPECT_EQ(all("keyToolbar").value(0)->height(), 48);
    EXPECT_GT(all("keyToolbar").value(0)->mapToScene(QPointF(0, 0)).y(), all("commandField").value(0)->mapToScene(QPointF(0, 0)).y());
    EXPECT_EQ(all("consoleMenuButton").size(), 1);
    EXPECT_TRUE(all("copyOutputButton").isEmpty());
    EXPECT_TRUE(all("interruptButton").isEmpty());
    EXPECT_EQ(QQmlProperty::read(all("savedCommandsButton").value(0), "iconName").toString(), "bookmarks");
    controller->setShowSavedPanel(true);
    // An absence cannot be waited for, so the panel gets a fixed moment in which it could appear.
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(all("savedPanel").isEmpty());
    controller->setShowSavedPanel(false);

    // The toolbar keys: history, text at the end of the field, Ctrl+C.
    type(QStringLiteral("ls x"));
    QQuickItem *field = all("commandField").value(0);
    ASSERT_TRUE(waitUntil([&] { return controller->lines()->rowCount() == 8 && field->isEnabled(); }));
    click(all("toolbarKey_previous").value(0));
    EXPECT_EQ(text("commandField"), "ls x");
    EXPECT_TRUE(field->hasActiveFocus());
    for (const char *key : {"toolbarKey_-", "toolbarKey_|", "toolbarKey_/"}) click(all(QString::fromLatin1(key)).value(0));
    // The recalled "ls x" followed by the three keys in the order of the loop.
    EXPECT_EQ(text("commandField"), "ls x-|/");
    click(all("toolbarKey_interrupt").value(0));
    EXPECT_EQ(text("commandField"), "");
    // Interrupting at the prompt leaves the unsent text in the output with ^C behind it and
    // empties the field.
    EXPECT_EQ(controller->lines()->lines().last().text, "$ ls x-|/^C");
    click(all("toolbarKey_tab").value(0));
    EXPECT_EQ(text("commandField"), "\t");
    field->setProperty("text", QString());
    click(all("toolbarKey_esc").value(0));
    EXPECT_FALSE(field->hasActiveFocus());
    // A tap on the output leaves the keyboard down here.
    click(all("output").value(0));
    EXPECT_FALSE(field->hasActiveFocus());
    shoot(QStringLiteral("ssh_console_compact"));

    // The menu: Save Current Command, Copy Output, Clear screen; Clear empties the output.
    click(all("consoleMenuButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("clearAction").size() == 1; }));
    EXPECT_EQ(all("saveCommandAction").size(), 1);
    EXPECT_EQ(all("copyOutputAction").size(), 1);
    shoot(QStringLiteral("ssh_console_compact_menu"));
    click(all("clearAction").value(0));
    ASSERT_TRUE(waitUntil([&] { return controller->lines()->rowCount() == 0; }));

    // The saved commands come up from the bottom; Run closes the sheet and runs.
    click(all("savedCommandsButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("runSavedButton").size() == 1; }));
    QQuickItem *sheet = all("sheetList").value(0);
    // The top edge is compared because the sheet grows from the bottom: in a window 720 high it
    // must not lie above 287, which is 40 % or 288 less one pixel for rounding.
    ASSERT_TRUE(sheet);
    // At most 60 % of the window's height.
    EXPECT_GE(sheet->mapToScene(QPointF(0, 0)).y(), window->height() * 0.4 - 1);
    shoot(QStringLiteral("ssh_console_compact_saved"));
    click(all("runSavedButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("sheetList").isEmpty(); }));
    // One row is enough, since only the echoed command is checked and its reply may still be on
    // the way. The output was cleared before, so that command is the first row.
    ASSERT_TRUE(waitUntil([&] { return controller->lines()->rowCount() >= 1; }));
    EXPECT_EQ(controller->lines()->lines().first().text, "$ df -h");

    // A tap on an entry closes the sheet and puts its command into the field.
    ASSERT_TRUE(waitUntil([&] { return field->isEnabled(); }));
    click(all("savedCommandsButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("savedEntry").size() == 1; }));
    QQuickItem *entry = all("savedEntry").value(0);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, entry->mapToScene(QPointF(40, entry->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return all("sheetList").isEmpty(); }));
    EXPECT_EQ(text("commandField"), "df -h");

    // Delete keeps the sheet open and it then says there are none.
    click(all("savedCommandsButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("deleteSavedButton").size() == 1; }));
    click(all("deleteSavedButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("sheetEmptyText").size() == 1; }));
    // The same button showed "bookmarks" while an entry existed, so the icon follows the list
    // becoming empty.
    EXPECT_EQ(QQmlProperty::read(all("savedCommandsButton").value(0), "iconName").toString(), "bookmark_border");
}
