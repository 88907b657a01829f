// The updater's state holder over a scripted feed and file server on
// loopback: silent and manual checks, the offer rule, single flight, the
// refusals before and after a download, dismissing, package-managed copies
// and the automatic checks.
#include "fakehttpserver.h"
#include "l10n/applocalizations.h"
#include "serverstestfixture.h"
#include "updaterrig.h"

#include "core/settings/settingsnotifier.h"

#include <QUrlQuery>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Builds the feed's answer for an available update. Without a digest the "sha256" key is left out
// altogether, which is a different case from a key holding blank text.
QJsonObject offer(const QString &version, const QString &url, std::optional<QString> sha256)
{
    QJsonObject feed{{"update_available", true},
                     {"version", version},
                     {"download_url", url},
                     {"release_date", "2024-06-01T00:00:00Z"}};
    if (sha256) feed.insert("sha256", *sha256);
    return feed;
}

// Parameters by value: a coroutine lambda's captures would not outlive its first suspension.
QCoro::Task<void> checkInto(UpdateNotifier *notifier, bool silent, std::optional<std::optional<UpdateInfo>> *out)
{
    // The outer optional of out tells whether the check has finished, the inner one whether it
    // found an offer. A finished check without an offer therefore still sets the outer one. What
    // out points to must outlive the task.
    auto check = notifier->checkForUpdates(silent);
    *out = co_await std::move(check);
}

// Runs the notifier against a local server whose answers are plain members. A test changes an
// answer by assigning a member, even between two requests, because the handler reads them anew for
// each one.
class UpdateNotifierTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        settings = registry.get(settingsProvider);
        // Two routes are served: the feed and anything under /files/. Other paths get 404.
        server.setHandler([this](const FakeRequest &request, const FakeResponder &responder) {
            if (request.path() == "/api/updates/latest") {
                // A held request gets no answer until the test takes its responder from the list,
                // which keeps a check in flight for as long as needed.
                if (holdFeed) {
                    held.append(responder);
                    return;
                }
                // A status other than 200 or a raw body takes precedence over the JSON feed. That
                // is how a test sends an empty 204 or a body that is not JSON.
                if (feedStatus != 200 || !feedBody.isEmpty()) return responder.respond(feedStatus, feedBody);
                return responder.respondJson(200, feed);
            }
            if (request.path().startsWith("/files/")) {
                if (holdFile) {
                    held.append(responder);
                    return;
                }
                // The Location header is carried in the content type argument, after a line break,
                // so that it reaches the client as a header of its own.
                if (!fileLocation.isEmpty())
                    return responder.respond(302, {}, "text/plain\r\nLocation: " + fileLocation);
                return responder.respond(fileStatus, fileBytes, "application/octet-stream");
            }
            responder.respond(404, "{}");
        });
    }
    // Called by each test and not by SetUp, so that the install form and the rig's timings can be
    // chosen first.
    void build(InstallForm form = InstallForm::appImage) { rig.build(server.baseUrl(), settings, form); }
    QString fileUrl(const char *name = "Varnex-2.0.0.AppImage") const
    {
        return server.baseUrl(QStringLiteral("/files/")) + QString::fromLatin1(name);
    }

    FakeHttpServer server;
    std::shared_ptr<SettingsNotifier> settings;
    // Declared after the server and the settings, so it is destroyed before them.
    UpdaterRig rig;
    QJsonObject feed{{"update_available", false}};
    int feedStatus = 200;
    QByteArray feedBody;
    bool holdFeed = false;
    bool holdFile = false;
    QList<FakeResponder> held;
    int fileStatus = 200;
    QByteArray fileLocation; // answers the file with a redirect there
    // 300 * 1024 gives 307200 bytes. Tests that expect a good download compute their digest from
    // the same bytes.
    QByteArray fileBytes = QByteArray(300 * 1024, 'v');
};

} // namespace

TEST_F(UpdateNotifierTest, SilentChecksHideWhatManualChecksShow)
{
    build();
    // Each row is one feed answer and the error a manual check must show for it. An
    // "update_available" that is text and not a boolean counts as no update, while an offer that
    // lacks its download address counts as unreadable.
    struct Case
    {
        int status;
        QByteArray body;
        QJsonObject json;
        const char *manualError; // null: no update
    } cases[] = {
        {204, {}, {}, nullptr},
        {200, {}, QJsonObject{{"update_available", false}}, nullptr},
        {200, {}, QJsonObject{{"update_available", "yes"}}, nullptr},
        {500, "{}", {}, "Update server responded with 500"},
        {200, "not json", {}, "The update server sent an answer that could not be read."},
        {200, {}, QJsonObject{{"update_available", true}, {"version", "2.0.0"}},
         "The update server sent an answer that could not be read."},
    };
    for (const auto &c : cases) {
        feedStatus = c.status;
        feedBody = c.body;
        feed = c.json;
        // The silent check runs first, against the same answer: it must return nothing and stay
        // idle even when the server fails.
        EXPECT_FALSE(await(rig.notifier->checkForUpdates(true)));
        EXPECT_EQ(rig.status(), UpdateStatus::idle) << c.status;
        EXPECT_FALSE(rig.notifier->state().error);

        EXPECT_FALSE(await(rig.notifier->checkForUpdates(false)));
        if (c.manualError) {
            EXPECT_EQ(rig.status(), UpdateStatus::error);
            EXPECT_EQ(rig.notifier->errorText(), QString::fromUtf8(c.manualError));
            EXPECT_TRUE(rig.notifier->inErrorState());
            // Returns the state to idle, which the next row's silent check expects to find.
            rig.notifier->clearError();
            EXPECT_EQ(rig.status(), UpdateStatus::idle);
            EXPECT_FALSE(rig.notifier->state().error);
        } else {
            // "Up to Date" for a moment, then idle by itself.
            EXPECT_EQ(rig.status(), UpdateStatus::upToDate);
            // The next row expects idle as well, so the passing "up to date" state has to end
            // before the loop goes on.
            EXPECT_TRUE(rig.waitFor(UpdateStatus::idle));
        }
    }
    // What the feed is told, and by whom.
    const FakeRequest &last = server.requests().last();
    // The recorded target is a path with its query, so it is parsed as a URL to read the
    // parameters one by one.
    const QUrlQuery query(QUrl(QString::fromUtf8(last.target)).query());
    EXPECT_EQ(query.queryItemValue("platform"), u"linux");
    EXPECT_EQ(query.queryItemValue("current"), u"1.2.10");
    EXPECT_EQ(query.queryItemValue("channel"), u"stable");
    EXPECT_EQ(query.queryItemValue("build"), u"7");
    EXPECT_EQ(last.header("accept"), "application/json");
    EXPECT_TRUE(last.header("user-agent").startsWith("Varnex/1.2.10 (linux; ")) << last.header("user-agent").data();
}

TEST_F(UpdateNotifierTest, OlderVersionsAreNotOfferedEqualOnesAreAndTheChannelSettingIsAsked)
{
    build();
    // Changed after the notifier was built, so the channel has to be read when a check is made.
    settings->setUpdateChannel(QStringLiteral("beta"));
    // Versions compare by number: 9 is less than 10, so 1.2.9 is older than the running 1.2.10.
    // Compared as text it would come out newer and be offered.
    feed = offer("1.2.9", fileUrl(), QString(64, 'a'));
    EXPECT_FALSE(await(rig.notifier->checkForUpdates(false)));
    EXPECT_EQ(rig.status(), UpdateStatus::upToDate);
    EXPECT_FALSE(rig.notifier->bannerVisible());

    // The same version as the running one is still offered. The digest is only a filler of 64
    // letters, since nothing is downloaded here.
    feed = offer("1.2.10", fileUrl(), QString(64, 'a'));
    const auto offered = await(rig.notifier->checkForUpdates(false));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->version, u"1.2.10");
    EXPECT_EQ(rig.status(), UpdateStatus::available);
    EXPECT_TRUE(rig.notifier->bannerVisible());
    EXPECT_EQ(rig.notifier->version(), u"1.2.10");
    const QUrlQuery query(QUrl(QString::fromUtf8(server.requests().last().target)).query());
    EXPECT_EQ(query.queryItemValue("channel"), u"beta");
    // The banner's close button.
    rig.notifier->dismissUpdate();
    EXPECT_EQ(rig.status(), UpdateStatus::idle);
    EXPECT_FALSE(rig.notifier->bannerVisible());
}

TEST_F(UpdateNotifierTest, ChecksThatOverlapShareOneRequest)
{
    build();
    holdFeed = true;
    feed = offer("2.0.0", fileUrl(), QString(64, 'a'));
    std::optional<std::optional<UpdateInfo>> first, second;
    // One silent and one manual check start before the feed has answered, so the second has to
    // join the first.
    auto a = checkInto(rig.notifier.get(), true, &first);
    auto b = checkInto(rig.notifier.get(), false, &second);
    // One held responder means one request reached the server, although two checks are waiting.
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    EXPECT_EQ(rig.status(), UpdateStatus::checking);
    held.takeFirst().respondJson(200, feed);
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    // Counted after both checks have finished, so a second request sent late would show up too.
    EXPECT_EQ(server.count("/api/updates/latest"), 1);
    ASSERT_TRUE(*first && *second);
    EXPECT_EQ(**first, **second);
    // The flight is over: the next check asks again.
    holdFeed = false;
    await(rig.notifier->checkForUpdates(true));
    EXPECT_EQ(server.count("/api/updates/latest"), 2);
}

TEST_F(UpdateNotifierTest, DownloadsAreRefusedWithoutADigestOverPlainHttpAndWhenTheyDoNotMatch)
{
    build();
    // The first three rows must be refused before the file is requested: digest missing, digest
    // blank, plain HTTP to another host. The last two fail only after the request, by a wrong
    // digest and by a 404.
    struct Case
    {
        QJsonObject feed;
        int fileStatus;
        const char *error;
        bool fileRequested;
    } cases[] = {
        {offer("2.0.0", fileUrl(), std::nullopt), 200,
         "This update comes without a SHA-256 checksum, so it was not downloaded.", false},
        {offer("2.0.0", fileUrl(), QStringLiteral("  ")), 200,
         "This update comes without a SHA-256 checksum, so it was not downloaded.", false},
        {offer("2.0.0", "http://downloads.example.com/Varnex.AppImage", QString(64, 'a')), 200,
         "Updates are only fetched over HTTPS; this address was refused.", false},
        {offer("2.0.0", fileUrl(), UpdaterRig::sha256("other bytes")), 200, "Checksum verification failed", true},
        {offer("2.0.0", fileUrl(), UpdaterRig::sha256(QByteArray(300 * 1024, 'v'))), 404, "Download failed: 404",
         true},
    };
    for (const auto &c : cases) {
        // Forgets the previous row's requests, so that the count below concerns this download
        // alone.
        server.clearRequests();
        feed = c.feed;
        fileStatus = c.fileStatus;
        // The check itself still succeeds: an offer that cannot be downloaded is shown, and the
        // refusal comes with the download.
        ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
        await(rig.notifier->downloadUpdate());
        EXPECT_EQ(rig.status(), UpdateStatus::error) << c.error;
        EXPECT_EQ(rig.notifier->errorText(), QString::fromUtf8(c.error));
        EXPECT_EQ(server.count("/files/Varnex-2.0.0.AppImage") > 0, c.fileRequested) << c.error;
        // Nothing is left behind to install.
        EXPECT_TRUE(rig.updateFiles().isEmpty()) << rig.updateFiles().join(", ").toStdString();
        // Installing after a failed download must do nothing that leads to a restart.
        await(rig.notifier->installUpdate());
        EXPECT_TRUE(rig.restarts.isEmpty());
        rig.notifier->clearError();
    }
}

TEST_F(UpdateNotifierTest, ADigestInUpperCaseWithSpacesMatchesAndTheLastProgressIsWhole)
{
    build();
    // Two leading spaces, capital letters and a trailing newline surround a correct digest, so it
    // matches only after trimming and with case ignored.
    feed = offer("2.0.0", fileUrl(), QStringLiteral("  ") + UpdaterRig::sha256(fileBytes).toUpper() + "\n");
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    QList<UpdateProgress> seen;
    // Connected before the download starts, so that the very first progress is recorded. States
    // without progress are skipped.
    QObject::connect(rig.notifier.get(), &UpdateNotifier::stateChanged, [&] {
        if (rig.notifier->state().progress) seen.append(*rig.notifier->state().progress);
    });
    await(rig.notifier->downloadUpdate());
    EXPECT_EQ(rig.status(), UpdateStatus::readyToInstall) << rig.notifier->errorText().toStdString();
    ASSERT_FALSE(seen.isEmpty());
    // Progress starts at 0 of 0, before any size is known.
    EXPECT_EQ(seen.first(), (UpdateProgress{0, 0}));
    // The last report has to be 307200 of 307200, which is what makes the text read 100%.
    EXPECT_EQ(seen.last(), (UpdateProgress{fileBytes.size(), fileBytes.size()}));
    EXPECT_EQ(rig.notifier->percentText(), u"100%");
    EXPECT_EQ(rig.updateFiles(), QStringList{"Varnex-2.0.0.AppImage"});
}

TEST_F(UpdateNotifierTest, DismissingWhileDownloadingStopsItLeavesNoFileAndChecksWaitMeanwhile)
{
    build();
    feed = offer("2.0.0", fileUrl(), UpdaterRig::sha256(fileBytes));
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    holdFile = true;
    // The task is kept and not awaited: with the file held it could not finish, and the test needs
    // to act in the meantime.
    auto download = rig.notifier->downloadUpdate();
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    EXPECT_EQ(rig.status(), UpdateStatus::downloading);
    // No size has arrived yet, so there is no figure to show.
    EXPECT_EQ(rig.notifier->progressText(), u"...");
    // A check while downloading answers with the offer at hand, without asking.
    const int asked = server.count("/api/updates/latest");
    const auto during = await(rig.notifier->checkForUpdates(false));
    ASSERT_TRUE(during);
    EXPECT_EQ(during->version, u"2.0.0");
    EXPECT_EQ(server.count("/api/updates/latest"), asked);

    rig.notifier->dismissUpdate();
    EXPECT_EQ(rig.status(), UpdateStatus::idle);
    // The download must end by itself although the server has not answered, and its ending must
    // not replace the idle state.
    await(std::move(download));
    EXPECT_EQ(rig.status(), UpdateStatus::idle);
    EXPECT_TRUE(rig.updateFiles().isEmpty());
    // The held answer arrives late and changes nothing.
    held.takeFirst().respond(200, fileBytes, "application/octet-stream");
    // Leaves the late answer 100 ms to arrive; checking at once would prove nothing.
    testing_support::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.status(), UpdateStatus::idle);
    EXPECT_TRUE(rig.updateFiles().isEmpty());
}

TEST_F(UpdateNotifierTest, PackageManagedCopiesOnlyHearOfUpdatesAndSandboxesDoNotCheck)
{
    build(InstallForm::packageManaged);
    feed = offer("2.0.0", fileUrl("varnex_2.0.0_amd64.deb"), UpdaterRig::sha256(fileBytes));
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    EXPECT_TRUE(rig.notifier->bannerVisible());
    EXPECT_FALSE(rig.notifier->installsUpdates());
    EXPECT_TRUE(rig.notifier->updatesSectionShown());
    // With a package-managed copy this call returns without effect: the offer stays available and
    // no file is requested.
    await(rig.notifier->downloadUpdate());
    EXPECT_EQ(rig.status(), UpdateStatus::available);
    EXPECT_EQ(server.count("/files/varnex_2.0.0_amd64.deb"), 0);

    UpdaterRig sandboxed;
    // Set before build(), and so short that the 100 ms wait below would certainly reveal a check
    // if one were made.
    sandboxed.timing.firstCheck = std::chrono::milliseconds(1);
    sandboxed.build(server.baseUrl(), settings, InstallForm::sandboxed);
    EXPECT_FALSE(sandboxed.notifier->updatesSectionShown());
    const int asked = server.count("/api/updates/latest");
    sandboxed.notifier->startAutomaticChecks();
    testing_support::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(server.count("/api/updates/latest"), asked);
}

TEST_F(UpdateNotifierTest, AutomaticChecksRunSilentlyOnlyWhileTheSettingAllowsThem)
{
    // With a first check after 1 ms and a period of 50 ms, the 200 ms wait below spans several
    // periods. No request in that time means that the setting held them back.
    rig.timing.firstCheck = std::chrono::milliseconds(1);
    rig.timing.period = std::chrono::milliseconds(50);
    build();
    // A failing feed makes the silence visible: a manual check would end in the error state.
    feedStatus = 500;
    settings->setCheckForUpdates(false);
    rig.notifier->startAutomaticChecks();
    testing_support::spin(std::chrono::milliseconds(200));
    EXPECT_EQ(server.count("/api/updates/latest"), 0);
    // The automatic checks are not started again, so they have to notice the changed setting by
    // themselves.
    settings->setCheckForUpdates(true);
    // Two requests show that the checks repeat, and not just that the first one ran.
    ASSERT_TRUE(waitUntil([&] { return server.count("/api/updates/latest") >= 2; }));
    // Silent: the failures never show.
    EXPECT_NE(rig.status(), UpdateStatus::error);
    rig.notifier.reset(); // disposal stops both timers
    const int asked = server.count("/api/updates/latest");
    testing_support::spin(std::chrono::milliseconds(200));
    EXPECT_LE(server.count("/api/updates/latest"), asked + 1); // at most one already on its way
}

TEST_F(UpdateNotifierTest, ARedirectToPlainHttpElsewhereIsNotFollowed)
{
    build();
    // The offered address is acceptable by itself; only the redirect leads to plain HTTP on
    // another host, so the rule must hold for redirects too.
    fileLocation = "http://downloads.example.com/Varnex-2.0.0.AppImage";
    feed = offer("2.0.0", fileUrl(), UpdaterRig::sha256(fileBytes));
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    await(rig.notifier->downloadUpdate());
    EXPECT_EQ(rig.status(), UpdateStatus::error);
    EXPECT_EQ(rig.notifier->errorText(), u"Updates are only fetched over HTTPS; this address was refused.");
    EXPECT_TRUE(rig.updateFiles().isEmpty());

    // A redirect that stays on this machine is followed.
    rig.notifier->clearError();
    fileLocation = server.baseUrl(QStringLiteral("/files/elsewhere.AppImage")).toUtf8();
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    fileLocation.clear();
    await(rig.notifier->downloadUpdate());
    EXPECT_EQ(rig.status(), UpdateStatus::readyToInstall) << rig.notifier->errorText().toStdString();
}

TEST_F(UpdateNotifierTest, AFileChangedAfterItsDownloadIsNotInstalled)
{
    build();
    feed = offer("2.0.0", fileUrl(), UpdaterRig::sha256(fileBytes));
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    await(rig.notifier->downloadUpdate());
    ASSERT_EQ(rig.status(), UpdateStatus::readyToInstall);
    {
        // The file passed its check when it was downloaded, so only a second check at install time
        // can notice the added bytes. The inner scope closes the file, which writes them out
        // before the install reads it.
        QFile downloaded(QDir(rig.updatesFolder()).filePath("Varnex-2.0.0.AppImage"));
        ASSERT_TRUE(downloaded.open(QIODevice::Append));
        downloaded.write("#!/bin/sh\nrm -rf ~\n");
    }
    await(rig.notifier->installUpdate());
    EXPECT_EQ(rig.status(), UpdateStatus::error);
    EXPECT_EQ(rig.notifier->errorText(), u"Checksum verification failed");
    EXPECT_TRUE(rig.restarts.isEmpty());
    EXPECT_TRUE(rig.updateFiles().isEmpty());
    QFile standIn(rig.appImage());
    ASSERT_TRUE(standIn.open(QIODevice::ReadOnly));
    // The running copy must be untouched: it still has the contents it had before the refused
    // install.
    EXPECT_EQ(standIn.readAll(), "#!/bin/sh\necho old\n");

    // And a file that is gone cannot be installed.
    rig.notifier->clearError();
    // The offer is renewed but not downloaded, so there is no file when the install looks for it.
    ASSERT_TRUE(await(rig.notifier->checkForUpdates(false)));
    await(rig.notifier->installUpdate());
    EXPECT_EQ(rig.notifier->errorText(), u"Update file not found");
}

TEST_F(UpdateNotifierTest, ANewDownloadStopsTheOneBeforeWhichLeavesItsFileAlone)
{
    build();
    feed = offer("2.0.0", fileUrl(), UpdaterRig::sha256(fileBytes));
    const auto info = await(rig.notifier->checkForUpdates(false));
    ASSERT_TRUE(info);
    holdFile = true;
    // Started on the service directly, so that two downloads of the same offer, and thus the same
    // file name, can overlap.
    auto first = rig.service->downloadUpdate(*info, [](const UpdateProgress &) { return true; });
    // The first request has to be held before holdFile is cleared, or it would be answered like
    // the second.
    ASSERT_TRUE(testing_support::waitUntil([&] { return held.size() == 1; }));
    holdFile = false;
    auto second = rig.service->downloadUpdate(*info, [](const UpdateProgress &) { return true; });
    EXPECT_TRUE(await(std::move(second)));
    // The replaced download ends with an empty or false result even though its request was never
    // answered.
    EXPECT_FALSE(await(std::move(first)));
    // These bytes differ from the good ones, so the file's contents would show it if the first
    // download still wrote to the shared name.
    held.takeFirst().respond(200, "late and wrong", "application/octet-stream");
    testing_support::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.updateFiles(), QStringList{"Varnex-2.0.0.AppImage"});
    QFile downloaded(QDir(rig.updatesFolder()).filePath("Varnex-2.0.0.AppImage"));
    ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE so that a failure does not print 300 KiB of data.
    EXPECT_TRUE(downloaded.readAll() == fileBytes);
}
