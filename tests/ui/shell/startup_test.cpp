// The real `varnex` binary on a real X server (the test's own Xvfb, xcb), as a
// user starts it: with an empty data folder the splash shows the logo, and
// the process keeps running while frames are drawn.
#include "testsupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

constexpr int logoSize = 72; // the splash's logo item, in device pixels at scale 1

QString varnex() { return QStringLiteral(VARNEX_BIN_DIR) + QStringLiteral("/varnex"); }

// The application on this test's display, with nothing of the user's.
class AppProcess
{
public:
    explicit AppProcess(const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VARNEX_DATA_DIR"), m_data.path());
        // Nothing may leave loopback: a port where nobody listens.
        env.insert(QStringLiteral("VARNEX_ACCOUNT_URL"), QStringLiteral("http://127.0.0.1:9/api"));
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(varnex(), arguments);
    }
    ~AppProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QProcess &process() { return m_process; }
    QString output() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    QTemporaryDir m_data;
    QProcess m_process;
};

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// The logo's tile is the only strongly blue area of the splash besides the
// small spinner below it: its top-left corner is the first such pixel.
bool isLogoBlue(QRgb px) { return qBlue(px) > 180 && qBlue(px) - qRed(px) > 80 && qGreen(px) < 200; }

std::optional<QPoint> blueTopLeft(const QImage &shot)
{
    int minX = shot.width(), minY = shot.height();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (isLogoBlue(shot.pixel(x, y))) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    if (minX == shot.width()) return std::nullopt;
    return QPoint(minX, minY);
}

QImage renderedLogo(QRgb background)
{
    QImage logo(logoSize, logoSize, QImage::Format_RGB32);
    logo.fill(background);
    QSvgRenderer svg(QStringLiteral(VARNEX_SOURCE_DIR "/app/shell/images/varnex-logo.svg"));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(0, 0, logoSize, logoSize));
    return logo;
}

// Mean difference per channel between the logo drawn at `at` and the expected one.
double difference(const QImage &shot, const QImage &logo, QPoint at)
{
    double sum = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const QRgb a = shot.pixel(at.x() + x, at.y() + y), b = logo.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    return sum / (3.0 * logo.width() * logo.height());
}

// The best match of the logo near the blue corner (the tile starts a few
// pixels inside the image's box).
double bestLogoMatch(const QImage &shot)
{
    const std::optional<QPoint> corner = blueTopLeft(shot);
    if (!corner) return 255;
    const QRgb background = shot.pixel(std::max(0, corner->x() - 12), std::max(0, corner->y() - 12));
    const QImage logo = renderedLogo(background);
    double best = 255;
    for (int dy = -6; dy <= 2; ++dy)
        for (int dx = -6; dx <= 2; ++dx) {
            const QPoint at = *corner + QPoint(dx, dy);
            if (at.x() < 0 || at.y() < 0 || at.x() + logoSize > shot.width() || at.y() + logoSize > shot.height())
                continue;
            best = std::min(best, difference(shot, logo, at));
        }
    return best;
}

} // namespace

TEST(Startup, TheSplashShowsTheLogoOnARealDisplay)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "this test needs the test's own X server";
    AppProcess app({QStringLiteral("--hold-splash")});
    ASSERT_TRUE(app.process().waitForStarted(10000));

    double match = 255;
    QImage shot;
    const bool seen = testing_support::waitUntil(
        [&] {
            if (app.process().state() != QProcess::Running) return true;
            shot = grabScreen();
            match = bestLogoMatch(shot);
            return match < 12;
        },
        std::chrono::seconds(30));
    shot.save(testing_support::artifactDir() + QStringLiteral("/startup-splash.png"));
    ASSERT_EQ(app.process().state(), QProcess::Running) << app.output().toStdString();
    EXPECT_TRUE(seen) << "the logo was not found on screen (best difference " << match << ")";
    const QString output = app.output();
    EXPECT_FALSE(output.contains(QStringLiteral("Cannot open"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral(".qml:"))) << output.toStdString();
}

TEST(Startup, TheApplicationKeepsRunningWhileItDrawsFrames)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Held on the splash: its spinner swaps frames all the time.
    AppProcess held({QStringLiteral("--hold-splash")});
    // And a normal start, to the signed-out location.
    AppProcess normal({});
    ASSERT_TRUE(held.process().waitForStarted(10000));
    ASSERT_TRUE(normal.process().waitForStarted(10000));
    testing_support::spin(std::chrono::seconds(10));
    EXPECT_EQ(held.process().state(), QProcess::Running) << held.output().toStdString();
    EXPECT_EQ(normal.process().state(), QProcess::Running) << normal.output().toStdString();
}
