// Starts the real application on the test's X server, lets its first screen settle and
// checks the screenshot and the report it writes (development builds only).
#include "base/store/boxstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// What one run of the application left behind. A missing report stays an empty object and a
// missing picture a null image, so checks on them fail instead of reading invalid data.
struct AppRun
{
    int exitCode = -1;
    QJsonObject report;
    QImage image;
    QString output;
};

// Starts the program with --screenshot, waits for it to end and collects its exit code, output,
// picture and report. `extra` is added to the command line. With an empty `dataDir` the run gets a
// fresh folder of its own, deleted on return; a test that prepares data passes its own folder.
AppRun runApp(const QString &program, const QString &name, const QStringList &extra = {}, const QString &dataDir = {})
{
    QTemporaryDir data;
    const QString png = testing_support::artifactDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    // Without this, a picture from an earlier run could pass for the result of a run that wrote
    // none.
    QFile::remove(png);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARNEX_DATA_DIR"), dataDir.isEmpty() ? data.path() : dataDir);
    // A loopback address, so these runs do not contact a real account service.
    env.insert(QStringLiteral("VARNEX_ACCOUNT_URL"), QStringLiteral("http://127.0.0.1:9/api"));
    // The program has to find its libraries as an installed one would; a path inherited from the
    // test run could lead it to libraries outside its own folder.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    p.setProcessEnvironment(env);
    // Error output is merged into standard output, so the message of a failed exit-code check
    // shows both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, QStringList{QStringLiteral("--screenshot"), png} + extra);
    AppRun run;
    if (!p.waitForFinished(60000)) p.kill();
    run.exitCode = p.exitCode();
    run.output = QString::fromLocal8Bit(p.readAll());
    // The report lies next to the picture, with ".json" added to the full name:
    // shell-first-screen.png.json.
    QFile report(png + QStringLiteral(".json"));
    if (report.open(QIODevice::ReadOnly)) run.report = QJsonDocument::fromJson(report.readAll()).object();
    run.image.load(png);
    return run;
}

// Not blank: many colours, and a fair share of pixels away from the background.
void expectNotBlank(const QImage &image)
{
    ASSERT_FALSE(image.isNull());
    // One fixed format makes the pixel values comparable whatever the file was saved in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The bottom left corner stands for the background.
    const QRgb background = rgb.pixel(0, rgb.height() - 1);
    QSet<QRgb> colours;
    qint64 other = 0;
    // Samples every second pixel in both directions, a quarter of the picture: 1280 by 800 gives
    // 256,000 samples, of which more than 200 must differ from the corner.
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2) {
            const QRgb px = rgb.pixel(x, y);
            colours.insert(px);
            if (px != background) ++other;
        }
    EXPECT_GT(colours.size(), 8);
    EXPECT_GT(other, 200);
}

// VARNEX_BIN_DIR must expand to a string literal, because QStringLiteral works only on literals.
QString varnex() { return QStringLiteral(VARNEX_BIN_DIR) + QStringLiteral("/varnex"); }
} // namespace

TEST(ShellScreenshot, TheFirstScreenFollowsTheSignInState)
{
    const AppRun run = runApp(varnex(), QStringLiteral("shell-first-screen"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Nobody is signed in here: after the splash, the signed-out start location.
    EXPECT_EQ(run.report.value(QStringLiteral("location")).toString(), QStringLiteral("/"));
    EXPECT_EQ(run.report.value(QStringLiteral("title")).toString(), QStringLiteral("Varnex"));
    EXPECT_EQ(run.report.value(QStringLiteral("width")).toInt(), 1280);
    EXPECT_EQ(run.report.value(QStringLiteral("height")).toInt(), 800);
    EXPECT_EQ(run.report.value(QStringLiteral("minimumWidth")).toInt(), 900);
    EXPECT_EQ(run.report.value(QStringLiteral("minimumHeight")).toInt(), 600);
    // The expectation follows the build: the banner must show exactly when the engine library is
    // absent, so the test holds with and without it.
    const bool engineBuilt = QFile::exists(QStringLiteral(VARNEX_BIN_DIR) + QStringLiteral("/librelaycore.so"));
    EXPECT_EQ(run.report.value(QStringLiteral("bannerVisible")).toBool(), !engineBuilt);
    expectNotBlank(run.image);
}

TEST(ShellScreenshot, AHeldSplashIsTheFirstScreen)
{
    // The sign-in status never resolves: the switch takes the splash instead of waiting for a screen after it.
    const AppRun run = runApp(varnex(), QStringLiteral("shell-held-splash"), {QStringLiteral("--hold-splash")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.report.value(QStringLiteral("location")).toString(), QStringLiteral("/splash"));
    expectNotBlank(run.image);
}

TEST(ShellScreenshot, WithoutTheEngineTheBannerShowsAboveTheScreen)
{
    // A copy of the installation without the engine library.
    QTemporaryDir install;
    // QFile::copy() does not create folders, so "data" has to exist before the library is copied
    // into it.
    QDir().mkpath(install.filePath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::copy(varnex(), install.filePath(QStringLiteral("varnex"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VARNEX_BIN_DIR) + QStringLiteral("/data/libapp.so"),
                            install.filePath(QStringLiteral("data/libapp.so"))));
    // Only the program and data/libapp.so were copied, so no engine library lies beside this
    // program.
    const AppRun run = runApp(install.filePath(QStringLiteral("varnex")), QStringLiteral("shell-engine-missing"));
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.report.value(QStringLiteral("bannerVisible")).toBool());
    expectNotBlank(run.image);
}

TEST(ShellScreenshot, DevelopmentRoutesOpenDirectly)
{
    // The route is given on the command line, and the report must name it as the location reached.
    const AppRun run = runApp(varnex(), QStringLiteral("shell-kit-gallery"),
                              {QStringLiteral("--route"), QStringLiteral("/dev/gallery")});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.report.value(QStringLiteral("location")).toString(), QStringLiteral("/dev/gallery"));
    expectNotBlank(run.image);
}

TEST(ShellScreenshot, ASavedWindowFrameIsRestored)
{
    QTemporaryDir data;
    {
        // The data folder as a previous run left it.
        BoxStore store(data.path());
        // The inner scope ends this store before the application opens the same folder. The saved
        // 1000 by 700 differs from the 1280 by 800 of a first start and lies above the minimum of
        // 900 by 600, so neither the default nor the minimum can explain the result.
        store.openBox(QStringLiteral("settings"))
            ->put(QStringLiteral("window_bounds"),
                  QStringLiteral(R"({"x":40.0,"y":50.0,"width":1000.0,"height":700.0})"));
    }
    const AppRun run = runApp(varnex(), QStringLiteral("shell-restored-frame"), {}, data.path());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The saved frame is the outer one, decoration included.
    EXPECT_EQ(run.report.value(QStringLiteral("frameX")).toInt(), 40);
    EXPECT_EQ(run.report.value(QStringLiteral("frameY")).toInt(), 50);
    EXPECT_EQ(run.report.value(QStringLiteral("frameWidth")).toInt(), 1000);
    EXPECT_EQ(run.report.value(QStringLiteral("frameHeight")).toInt(), 700);
}

TEST(ShellScreenshot, TheStoredThemeModeChoosesThePalette)
{
    // The window's canvas in the corner: the palette the settings' theme mode resolves to.
    const std::pair<const char *, QRgb> cases[] = {{"dark", qRgb(0x0D, 0x11, 0x17)}, {"light", qRgb(0xFF, 0xFF, 0xFF)}};
    for (const auto &[mode, canvas] : cases) {
        // A new folder for each mode, so the second case does not find the record of the first.
        QTemporaryDir data;
        {
            // Closed at the end of the scope, before the application starts on the folder. The
            // record holds only the theme mode; the other settings are left out.
            BoxStore store(data.path());
            store.openBox(QStringLiteral("settings"))
                ->put(QStringLiteral("app_settings"),
                      QStringLiteral(R"({"themeMode":"%1"})").arg(QString::fromLatin1(mode)));
        }
        const AppRun run =
            runApp(varnex(), QStringLiteral("shell-theme-") + QString::fromLatin1(mode), {}, data.path());
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        ASSERT_FALSE(run.image.isNull()) << mode;
        const QImage rgb = run.image.convertToFormat(QImage::Format_RGB32);
        // Read in the bottom left corner, where only canvas is expected. Both sides are opaque
        // colours, so the comparison depends on red, green and blue alone.
        EXPECT_EQ(rgb.pixel(0, rgb.height() - 1), canvas) << mode;
    }
}

// Runs two processes with the same environment and thus the same data folder. The second must end
// by itself with code 0 while the first keeps running.
TEST(ShellScreenshot, ASecondInstanceOnTheSameDataFolderDoesNotStartAnotherWindow)
{
    QTemporaryDir data;
    // Declared after `data`, so it is destroyed first: if an ASSERT leaves the test early,
    // QProcess kills the application before its folder is removed.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARNEX_DATA_DIR"), data.path());
    env.insert(QStringLiteral("VARNEX_ACCOUNT_URL"), QStringLiteral("http://127.0.0.1:9/api"));
    first.setProcessEnvironment(env);
    first.start(varnex(), {});
    ASSERT_TRUE(first.waitForStarted());
    // Wait for the first one to hold the store.
    ASSERT_TRUE(testing_support::waitUntil([&] { return QFile::exists(data.filePath(QStringLiteral("boxes.sqlite"))); },
                                           std::chrono::seconds(20)));
    // The file exists as soon as the store is created; the pause gives the first instance time to
    // get further into its start.
    testing_support::spin(std::chrono::milliseconds(500));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(varnex(), {});
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second start ends by itself";
    EXPECT_EQ(second.exitCode(), 0) << "it brought the running window forward";
    // Checked after the second has ended, so it also shows that the second start did not close the
    // first.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    // Waits for the first instance to exit before the data folder is deleted under it.
    first.waitForFinished(10000);
}
