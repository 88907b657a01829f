// TrustedServersScreen in an offscreen window: entries with their icons and
// labels, forgetting through the (scripted) confirmation, the empty text.
#include "core/theme/vxfonts.h"
#include "core/trust/trustedhostsservice.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "features/settings/trustedserverscontroller.h"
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

// The screen is created without its controller, which load() writes in later after finding the
// item by the objectName "screen".
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 640; height: 480
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
    TrustedServersScreen { objectName: "screen"; anchors.fill: parent }
    VXSnackbarHost {}
}
)";

// Walks depth first and adds a parent before its children, so the results follow childItems()
// order. A hidden item ends the walk for its whole subtree, so a name missing from out may exist
// but not be visible.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible()) return;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem *child : item->childItems()) collect(child, name, out);
}

class TrustedServersScreenTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        engine = std::make_shared<FakeEngine>();
        // The test keeps its own FakeEngine pointer to the object that the registry hands out as a
        // TransferEngine, so it can read the recorded calls afterwards.
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        VXFonts::install();
        dialogs = std::make_shared<ScriptedDialogPresenter>();
    }
    // Called by the test rather than by SetUp(), because the entries have to be stored before the
    // controller reads them. The controller is attached after the window is exposed, and the
    // method returns once loading has ended.
    void load()
    {
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml.loadData(kScene, QUrl(QStringLiteral("qrc:/trust-test/Screen.qml")));
        ASSERT_FALSE(qml.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The scripted presenter stands in for a real confirmation dialog, so each question is
        // answered by what the test passed to answerConfirm().
        controller = new TrustedServersController(registry.get(trustedHostsProvider), dialogs, window);
        QQuickItem *screen = all("screen").value(0);
        ASSERT_TRUE(screen);
        QQmlProperty::write(screen, "controller", QVariant::fromValue(controller));
        ASSERT_TRUE(waitUntil([&] { return !controller->isLoading(); }));
        // The end of loading only says that the data is there; the extra time lets the scene build
        // and lay out the entries.
        testing_support::spin(std::chrono::milliseconds(100));
    }
    QList<QQuickItem *> all(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(window->contentItem(), name, out);
        return out;
    }
    QString prop(QQuickItem *item, const char *name) const { return QQmlProperty::read(item, name).toString(); }
    // mouseClick() takes window coordinates, so the item's centre is mapped to the scene first. An
    // item of 80 by 30 whose corner is at (500, 100) is clicked at (540, 115).
    void click(QQuickItem *i)
    {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }

    QQmlApplicationEngine qml;
    QQuickWindow *window = nullptr;
    TrustedServersController *controller = nullptr;
    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<ScriptedDialogPresenter> dialogs;
};

} // namespace

TEST_F(TrustedServersScreenTest, ShowsEntriesAndForgetsThem)
{
    testing_support::await(registry.get(trustedHostsProvider)->trust("SHA256:hostkey", "sftp.example.org",
                                                                 TrustKind::hostKey, QString("ssh-ed25519"), 22));
    // Keeps the moments of acceptance apart. The checks below expect the newest entry first, an
    // order that two equal times would leave open.
    testing_support::spin(std::chrono::milliseconds(2));
    testing_support::await(registry.get(trustedHostsProvider)->trust(
        "SHA256:certificate", "ftp.example.org", TrustKind::certificate, QString("CN=ftp.example.org"), 21));
    testing_support::spin(std::chrono::milliseconds(2));
    testing_support::await(registry.get(trustedHostsProvider)->trust("SHA256:nolabel", "old.example.org",
                                                                 TrustKind::hostKey, std::nullopt, 2222));
    load();

    const QList<QQuickItem *> titles = all("entryTitle");
    ASSERT_EQ(titles.size(), 3);
    // The entries were stored as sftp, ftp, old and appear in reverse, so index 0 is the one
    // trusted last.
    EXPECT_EQ(prop(titles[0], "text"), "old.example.org:2222");
    EXPECT_EQ(prop(titles[1], "text"), "ftp.example.org:21");
    EXPECT_EQ(prop(titles[2], "text"), "sftp.example.org:22");
    const QList<QQuickItem *> icons = all("entryIcon");
    EXPECT_EQ(prop(icons[1], "name"), "lock");
    EXPECT_EQ(prop(icons[2], "name"), "terminal");
    const QList<QQuickItem *> labels = all("entryLabel"); // none for the entry without one
    ASSERT_EQ(labels.size(), 2);
    // The indexes shift against titles here: old.example.org has no label, so labels[0] belongs to
    // titles[1] and labels[1] to titles[2].
    EXPECT_EQ(prop(labels[0], "text"), "CN=ftp.example.org");
    EXPECT_EQ(prop(labels[1], "text"), "ssh-ed25519");
    EXPECT_EQ(all("entryFingerprint").size(), 3);
    EXPECT_TRUE(all("emptyText").isEmpty());
    window->grabWindow().save(QDir(testing_support::artifactDir()).filePath("trusted_servers_light.png"));

    // Dismissed: nothing changes.
    dialogs->answerConfirm(false);
    // The answer is set before the click so that it is ready when the question comes. Index 1 is
    // ftp.example.org, the certificate entry.
    click(all("forgetButton")[1]);
    ASSERT_TRUE(waitUntil([&] { return dialogs->confirmRequests().size() == 1; }));
    // Nothing signals that an entry was kept, so a wrong removal gets 50 ms to show before the
    // count is taken.
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(all("entryTitle").size(), 3);

    dialogs->answerConfirm(true);
    click(all("forgetButton")[1]);
    // The same button is clicked again, now with a positive answer, so the list must shrink from
    // three entries to two.
    ASSERT_TRUE(waitUntil([&] { return all("entryTitle").size() == 2; }));
    EXPECT_EQ(dialogs->confirmRequests().last().message,
              "Forget ftp.example.org:21? The next connection will ask you again.");
    // A certificate entry reaches the engine under the kind "tls".
    EXPECT_EQ(engine->callsTo("forgetTrustedHost").first().args, QStringList({"tls"}));

    dialogs->answerConfirm(true);
    // Forgetting everything asks for confirmation as well, which is why another answer is set
    // first. The empty text is hidden while entries remain, so its appearance shows that the last
    // two are gone.
    click(all("forgetAllButton").first());
    ASSERT_TRUE(waitUntil([&] { return !all("emptyText").isEmpty(); }));
    EXPECT_EQ(prop(all("emptyText").first(), "text"), "No server identity has been accepted yet.");
    window->grabWindow().save(QDir(testing_support::artifactDir()).filePath("trusted_servers_empty_light.png"));
}
