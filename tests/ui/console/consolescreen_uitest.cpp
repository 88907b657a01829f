// The SSH console screen on a real X server: a command typed and sent with
// Enter prints its output and moves the directory bar, Up recalls it, the
// saved commands panel opens; screenshots in both themes.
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
        screenComponent.createObject(root.contentItem, { objectName: "screen", wrapper: w, width: 900, height: 600 })
    }
    Component { id: screenComponent; SshConsoleScreen {} }
}
)";

// Answers like a shell: "cd" commands report /srv/app, others print two lines.
class ConsoleEngine : public FakeEngine
{
public:
    QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams, QString, QStringList args) override
    {
        if (args.size() > 2) co_return SshCommandResult{0, ("\n" + args[2] + "/srv/app\n").toUtf8(), {}};
        co_return SshCommandResult{1, "total 8\napp.js\n", "ls: cannot access 'x': No such file\n"};
    }
};

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible()) return;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem *child : item->childItems()) collect(child, name, out);
}

class ConsoleScreen : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        VXFonts::install();
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/console-test/Screen.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        window->show();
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
        uses.service = std::make_shared<ConsoleService>([engine] { return std::shared_ptr<TransferEngine>(engine); });
        uses.box = [this] { return registry.get(boxProvider, QStringLiteral("ssh_console")); };
        controller = new SshConsoleController(in, uses, window);
        controller->addSaved(QStringLiteral("Disk usage"), QStringLiteral("df -h"));
        ASSERT_TRUE(QMetaObject::invokeMethod(window, "showScreen",
                                              Q_ARG(QVariant, QVariant::fromValue<QObject *>(controller))));
        ASSERT_TRUE(all("screen").value(0));
    }
    void TearDown() override
    {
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
        for (const QChar ch : text) QTest::keyClick(window, ch.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    }
    void shoot(const QString &name)
    {
        for (bool dark : {false, true}) {
            QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, dark));
            testing_support::spin(std::chrono::milliseconds(300));
            window->grabWindow().save(
                QDir(testing_support::artifactDir())
                    .filePath(name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"))));
        }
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
    type(QStringLiteral("ls x"));
    ASSERT_TRUE(waitUntil([&] { return controller->lines()->rowCount() == 8; }));
    EXPECT_EQ(controller->lines()->lines().last().text, "Exit code: 1");
    type(QStringLiteral("cd app"));
    ASSERT_TRUE(waitUntil([&] {
        return QQmlProperty::read(all("directoryText").value(0), "text").toString() == QLatin1String("/srv/app");
    }));
    QQuickItem *field = all("commandField").value(0);
    ASSERT_TRUE(waitUntil([&] { return field->isEnabled(); }));
    field->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(QQmlProperty::read(field, "text").toString(), "cd app");
    click(all("savedCommandsButton").value(0));
    ASSERT_TRUE(waitUntil([&] { return all("savedPanel").size() == 1; }));
    shoot(QStringLiteral("ssh_console"));
}
