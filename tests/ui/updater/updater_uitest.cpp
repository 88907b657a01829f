// The update banner above the page and the update dialog, as the
// application frame shows them: the offer, the download to the install, a
// refused download and a mandatory update, with screenshots in both themes.
#include "core/settings/settingsnotifier.h"
#include "core/theme/vxfonts.h"
#include "fakehttpserver.h"
#include "l10n/applocalizations.h"
#include "serverstestfixture.h"
#include "updaterrig.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QtTest>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// The banner has no direct link to the dialog here. The dialog opens when Updater emits
// dialogRequested, whether that comes from the banner's button or from a call on the notifier.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex
import Varnex.Updater
ApplicationWindow {
    width: 900; height: 640
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        UpdateBanner { Layout.fillWidth: true }
        Item { Layout.fillWidth: true; Layout.fillHeight: true }
    }
    UpdateDialog { id: updateDialog }
    Connections {
        target: Updater
        function onDialogRequested() { updateDialog.open() }
    }
}
)";

// Skips hidden items together with their children, so a lookup by name answers whether something
// is on screen, not merely whether it exists.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible()) return;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem *child : item->childItems()) collect(child, name, out);
}

class UpdaterUiTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        VXFonts::install();
        // The feed is read anew for each request, so a later offer() changes what the next check
        // finds. Any path other than the update check receives the file bytes, whatever version
        // the URL names.
        server.setHandler([this](const FakeRequest &request, const FakeResponder &responder) {
            if (request.path() == "/api/updates/latest") return responder.respondJson(200, feed);
            responder.respond(200, fileBytes, "application/octet-stream");
        });
        rig.build(server.baseUrl(), registry.get(settingsProvider));
        // Has to come before load(), so that the scene works with the same notifier that the tests
        // drive and inspect.
        registry.set(updateProvider, rig.notifier);
    }
    void TearDown() override
    {
        // Destroys the scene, and the window with it, while the registry and the notifier are
        // still in place.
        qml.reset();
        RegistryTest::TearDown();
    }
    void load()
    {
        qml = std::make_unique<QQmlApplicationEngine>();
        qml->addImportPath(QStringLiteral("qrc:/qt/qml"));
        qml->loadData(kScene, QUrl(QStringLiteral("qrc:/updater-test/Scene.qml")));
        ASSERT_FALSE(qml->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow *>(qml->rootObjects().first());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Only changes what the server will answer; nothing is visible until the next
    // checkForUpdates(). The digest is passed separately from the served bytes, so a test can
    // announce one that does not fit and have the download refused.
    void offer(const QString &version, const QString &digest, bool mandatory = false)
    {
        // For version 2.0.0 the download path becomes /files/Varnex-2.0.0.AppImage, which the
        // handler answers with fileBytes. The file size is taken from the same bytes, so only the
        // digest can disagree.
        feed = QJsonObject{{"update_available", true},
                           {"version", version},
                           {"download_url", server.baseUrl(QStringLiteral("/files/Varnex-")) + version + ".AppImage"},
                           {"release_date", "2024-06-01T00:00:00Z"},
                           {"release_notes", "Faster listings.\nA new update banner."},
                           {"file_size", fileBytes.size()},
                           {"mandatory", mandatory},
                           {"sha256", digest}};
    }
    // Takes the first visible match; value(0) yields null for an empty list, which shown() and
    // text() rely on.
    QQuickItem *one(const QString &name) const
    {
        QList<QQuickItem *> out;
        collect(window->contentItem(), name, out);
        return out.value(0);
    }
    bool shown(const QString &name) const { return one(name) != nullptr; }
    // Searches the QObject tree by objectName instead of the visible items, then asks the dialog
    // itself whether it is open. A dialog that is not found counts as closed.
    bool dialogOpen() const
    {
        QObject *dialog = window->findChild<QObject *>(QStringLiteral("updateDialog"));
        return dialog && QQmlProperty::read(dialog, "visible").toBool();
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = one(name);
        return item ? QQmlProperty::read(item, "text").toString() : QString();
    }
    void click(const QString &name)
    {
        QQuickItem *i = one(name);
        ASSERT_TRUE(i) << name.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }
    // Switches the theme and leaves it that way, so a later screenshot must name the theme it
    // wants. The arguments "offer" and true give updater_offer_dark.png.
    void screenshot(const QString &name, bool dark)
    {
        QMetaObject::invokeMethod(window, "setDark", Q_ARG(QVariant, dark));
        testing_support::spin(std::chrono::milliseconds(200));
        window->grabWindow().save(QDir(testing_support::artifactDir())
                                      .filePath(QStringLiteral("updater_%1_%2.png").arg(name, dark ? "dark" : "light")));
    }

    FakeHttpServer server;
    // Until a test calls offer(), the server reports that there is no update.
    QJsonObject feed{{"update_available", false}};
    // 716800 bytes of one repeated letter, from which both the announced size and the matching
    // digest are computed.
    QByteArray fileBytes = QByteArray(700 * 1024, 'u');
    UpdaterRig rig;
    std::unique_ptr<QQmlApplicationEngine> qml;
    QQuickWindow *window = nullptr;
};

} // namespace

TEST_F(UpdaterUiTest, TheBannerOpensTheDialogWhichDownloadsAndInstalls)
{
    load();
    // The banner must stay away until a check has found something.
    EXPECT_FALSE(shown("updateBanner"));
    offer("2.0.0", UpdaterRig::sha256(fileBytes));
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(true)));
    ASSERT_TRUE(waitUntil([&] { return shown("updateBanner"); }));
    EXPECT_EQ(text("updateBannerText"), u"Version 2.0.0 is available");
    screenshot("banner", false);

    click("updateNowButton");
    // Waits for the button as well as for the dialog, since the checks that follow read the
    // dialog's contents.
    ASSERT_TRUE(waitUntil([&] { return dialogOpen() && shown("downloadButton"); }));
    EXPECT_EQ(text("newVersionRow"), u"New Version: 2.0.0");
    EXPECT_EQ(text("releaseNotes"), u"Faster listings.\nA new update banner.");
    // The offer was made with mandatory left at false, so it can be postponed and carries no
    // warning.
    EXPECT_TRUE(shown("laterButton"));
    EXPECT_FALSE(shown("mandatoryWarning"));
    screenshot("offer", false);
    screenshot("offer", true);

    click("downloadButton");
    // The button appears only if the download passed its digest check; if the wait runs out, the
    // notifier's own error text explains why.
    ASSERT_TRUE(waitUntil([&] { return shown("installButton"); })) << rig.notifier->errorText().toStdString();
    EXPECT_EQ(text("readyText"), u"Download complete! Click \"Install & Restart\" to apply the update.");
    screenshot("ready", false);
    click("installButton");
    // The rig records restarts in a list, so the test can confirm that installing leads to one,
    // and for which file.
    ASSERT_TRUE(waitUntil([&] { return !rig.restarts.isEmpty(); }));
    EXPECT_EQ(rig.restarts.first(), rig.appImage());
}

TEST_F(UpdaterUiTest, ARefusedDownloadShowsItsErrorAndAMandatoryUpdateCannotBePostponed)
{
    load();
    // The digest belongs to other bytes than those served, so the download itself succeeds and
    // only the comparison fails.
    offer("2.1.0", UpdaterRig::sha256("not these bytes"), true);
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    // Opens the dialog through the notifier, without a click on the banner.
    rig.notifier->requestDialog();
    ASSERT_TRUE(waitUntil([&] { return shown("downloadButton"); }));
    EXPECT_TRUE(shown("mandatoryWarning"));
    EXPECT_FALSE(shown("laterButton"));
    screenshot("mandatory", true);

    click("downloadButton");
    ASSERT_TRUE(waitUntil([&] { return shown("errorText"); }));
    EXPECT_EQ(text("errorText"), u"Checksum verification failed");
    EXPECT_TRUE(shown("retryButton"));
    screenshot("error", false);
    click("closeErrorButton");
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(); }));
    // Closing the error takes the updater back to idle, from where the next check can start.
    EXPECT_EQ(rig.status(), UpdateStatus::idle);
    // The banner's close button dismisses an offer, mandatory or not.
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(true)));
    // The feed was not changed, so the second check offers the mandatory 2.1.0 again and brings
    // the banner back with its close button.
    ASSERT_TRUE(waitUntil([&] { return shown("dismissUpdateButton"); }));
    click("dismissUpdateButton");
    ASSERT_TRUE(waitUntil([&] { return !shown("updateBanner"); }));
}
