// Renders the kit gallery headless in both themes (and with a dialog open),
// saves the screenshots as artefacts and checks that they show a page.
#include "quickscene.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlProperty>
#include <QSet>
#include <QTranslator>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// The canvas property lets C++ watch the theme's colour while it changes, and the alias gives
// access to the gallery item for its height and its sample dialog.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1280; height: 900
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    property color canvas: VXTheme.canvasColor
    property alias gallery: gallery
    function setDark(value) { VXTheme.isDarkMode = value }
    KitGallery { id: gallery; objectName: "gallery"; anchors.fill: parent }
}
)";

struct ImageStats
{
    int distinctColours = 0;
    double foregroundShare = 0; // pixels that differ from the background colour
};

// Reads each scan line as 32-bit pixels, so the image must be in a format such as RGB32. An empty
// image would divide zero by zero; callers rule that out by checking isNull() first.
ImageStats statsOf(const QImage &image, QRgb background)
{
    QSet<QRgb> colours;
    qint64 foreground = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // RGB32 does not use its top byte, so it is forced to 0xFF here and in the background.
            // Equal colours then compare equal whatever that byte held: a background of 0 becomes
            // opaque black, 0xFF000000.
            const QRgb pixel = line[x] | 0xFF000000u;
            colours.insert(pixel);
            if (pixel != (background | 0xFF000000u)) ++foreground;
        }
    }
    // The size is multiplied as double, which avoids integer overflow for large images.
    return {int(colours.size()), double(foreground) / (double(image.width()) * image.height())};
}

class GalleryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The English catalogue, when the build has one, gives the kit's own captions.
        static QTranslator translator;
        // The translator is static because installTranslator keeps only a pointer to it. A missing
        // or unreadable catalogue is tolerated, and no translator is installed then.
        if (QFile::exists(QStringLiteral(":/i18n/varnex_en.qm")) &&
            translator.load(QStringLiteral(":/i18n/varnex_en.qm")))
            QCoreApplication::installTranslator(&translator);
    }

    // The canvas argument is the colour the theme should end on. It serves as the signal that the
    // switch has arrived, so a wrong colour makes the wait time out.
    QImage render(QuickScene &scene, bool dark, const QColor &canvas)
    {
        QObject *root = scene.root();
        QMetaObject::invokeMethod(root, "setDark", Q_ARG(QVariant, dark));
        // EXPECT is used because the ASSERT macros return without a value and cannot appear in a
        // function that returns an image.
        EXPECT_TRUE(
            waitUntil([&] { return QQmlProperty::read(root, QStringLiteral("canvas")).value<QColor>() == canvas; }));
        // Let the remaining colour animations and layouts settle.
        testing_support::spin(std::chrono::milliseconds(400));
        return scene.window()->grabWindow();
    }

    // Returns void so that ASSERT can be used; a failed ASSERT leaves this function only, and the
    // calling test goes on.
    void saveAndCheck(const QImage &image, const QString &name, const QColor &canvas)
    {
        ASSERT_FALSE(image.isNull());
        const QString path = QDir(testing_support::artifactDir()).filePath(name);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        // statsOf() needs 32-bit pixels, and a grabbed image may come in another format.
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        // The page margin shows the theme's canvas colour.
        EXPECT_EQ(QColor(rgb.pixel(8, 8)), canvas) << name.toStdString();
        const ImageStats stats = statsOf(rgb, canvas.rgb());
        // A blank or barely drawn page would have few colours and little besides canvas. At least
        // 200 colours are required, and 15 of every 100 pixels must differ from the background.
        EXPECT_GE(stats.distinctColours, 200) << name.toStdString();
        EXPECT_GE(stats.foregroundShare, 0.15) << name.toStdString();
    }
};

TEST_F(GalleryTest, ScreenshotsInBothThemesShowThePage)
{
    QuickScene scene(kScene);
    ASSERT_TRUE(scene.loaded());
    QObject *gallery = QQmlProperty::read(scene.root(), QStringLiteral("gallery")).value<QObject *>();
    ASSERT_NE(gallery, nullptr);
    // Tall enough to show the whole page in one picture.
    const int height = int(QQmlProperty::read(gallery, QStringLiteral("contentHeight")).toDouble());
    // The window starts 900 high, so a taller page proves that the content was laid out and that
    // the resize below enlarges the window.
    ASSERT_GT(height, 900);
    scene.window()->resize(1280, height);

    const QColor lightCanvas(0xFF, 0xFF, 0xFF);
    const QColor darkCanvas(0x0D, 0x11, 0x17);
    const QImage light = render(scene, false, lightCanvas);
    saveAndCheck(light, QStringLiteral("kit-gallery-light.png"), lightCanvas);
    const QImage dark = render(scene, true, darkCanvas);
    saveAndCheck(dark, QStringLiteral("kit-gallery-dark.png"), darkCanvas);
    // Guards against a theme switch that changes nothing in the picture.
    EXPECT_NE(light, dark);
}

TEST_F(GalleryTest, ScreenshotsWithTheConfirmDialogOpen)
{
    QuickScene scene(kScene);
    ASSERT_TRUE(scene.loaded());
    QObject *gallery = QQmlProperty::read(scene.root(), QStringLiteral("gallery")).value<QObject *>();
    ASSERT_NE(gallery, nullptr);
    for (const bool dark : {false, true}) {
        const QColor canvas = dark ? QColor(0x0D, 0x11, 0x17) : QColor(0xFF, 0xFF, 0xFF);
        QMetaObject::invokeMethod(scene.root(), "setDark", Q_ARG(QVariant, dark));
        // The theme is set before the dialog opens. render() sets the same value again below,
        // which changes nothing but adds its waits for the colours to settle.
        QMetaObject::invokeMethod(gallery, "openConfirmSample");
        ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("confirmButton")) != nullptr; }));
        const QImage image = render(scene, dark, canvas);
        ASSERT_FALSE(image.isNull());
        const QString name = dark ? QStringLiteral("kit-dialog-dark.png") : QStringLiteral("kit-dialog-light.png");
        EXPECT_TRUE(image.save(QDir(testing_support::artifactDir()).filePath(name)));
        // Only the colour count is used here, so the background passed is a dummy 0 and the
        // foreground share is ignored.
        EXPECT_GE(statsOf(image.convertToFormat(QImage::Format_RGB32), 0).distinctColours, 100);
        scene.key(Qt::Key_Escape);
        // The next pass waits for a confirmButton to appear, so the one from this pass must be
        // gone first.
        ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("confirmButton")) == nullptr; }));
    }
}

} // namespace
