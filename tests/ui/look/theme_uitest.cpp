// Theme switching, fonts and icons as a screen sees them.
#include "core/theme/vxfonts.h"
#include "quickscene.h"
#include "testsupport.h"

#include <QFontInfo>
#include <QQmlProperty>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// The root's properties are bound to the theme, so C++ can read its current values from the
// window. The items below cover a stock control, kit controls, a monospaced text and icons with
// and without a given size.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 640; height: 480
    font: VXTheme.bodyFont
    property color accent: VXTheme.accentColor
    property color canvas: VXTheme.canvasColor
    property bool dark: VXTheme.isDarkMode
    function setDark(value) { VXTheme.isDarkMode = value }
    Column {
        Button { objectName: "plainButton"; text: "Plain" }
        VXButton { objectName: "kitButton"; text: "Kit" }
        VXText { objectName: "mono"; textStyle: "monoMedium"; text: "SHA256:abc" }
        VXSymbol { objectName: "folderIcon"; name: "folder" }
        VXSymbol { objectName: "bigIcon"; name: "delete"; size: 32 }
    }
}
)";

QColor readColor(QObject *object, const char *name)
{
    return QQmlProperty::read(object, QString::fromLatin1(name)).value<QColor>();
}

TEST(ThemeTest, PaletteSwitchAnimatesToTheOtherThemesColours)
{
    QuickScene scene(kScene);
    ASSERT_TRUE(scene.loaded());
    QObject *root = scene.root();
    // Sets the starting theme explicitly, so the test does not depend on which one is active when
    // the scene loads.
    QMetaObject::invokeMethod(root, "setDark", Q_ARG(QVariant, false));
    ASSERT_TRUE(waitUntil([&] { return readColor(root, "canvas") == QColor(0xFF, 0xFF, 0xFF); }));
    EXPECT_EQ(readColor(root, "accent"), QColor(0x09, 0x69, 0xDA));

    QMetaObject::invokeMethod(root, "setDark", Q_ARG(QVariant, true));
    // The flag flips at once while the colours are still on their way, so code that reads both
    // just after a switch sees the new flag with the old colours.
    EXPECT_TRUE(QQmlProperty::read(root, QStringLiteral("dark")).toBool());
    // The change animates: right after the switch the old colour is still shown.
    EXPECT_EQ(readColor(root, "accent"), QColor(0x09, 0x69, 0xDA));
    // Each colour has its own wait, because reaching one does not prove that the other has
    // finished.
    ASSERT_TRUE(waitUntil([&] { return readColor(root, "accent") == QColor(0x58, 0xA6, 0xFF); }));
    ASSERT_TRUE(waitUntil([&] { return readColor(root, "canvas") == QColor(0x0D, 0x11, 0x17); }));

    // Switching back checks that the animation works in both directions.
    QMetaObject::invokeMethod(root, "setDark", Q_ARG(QVariant, false));
    ASSERT_TRUE(waitUntil([&] { return readColor(root, "accent") == QColor(0x09, 0x69, 0xDA); }));
}

TEST(ThemeTest, FontsResolveToInterJetBrainsMonoAndMaterialIcons)
{
    QuickScene scene(kScene);
    ASSERT_TRUE(scene.loaded());
    EXPECT_TRUE(VXFonts::available());

    // The first is a stock control and the second comes from the kit; both must end up with the
    // body font.
    for (const char *name : {"plainButton", "kitButton"}) {
        QQuickItem *button = scene.findItem(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        const QFont font = QQmlProperty::read(button, QStringLiteral("font")).value<QFont>();
        // QFontInfo reports the font really used, while QFont repeats what was asked for. If Inter
        // were missing, only the former would reveal the substitute.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter")) << name;
    }
    const QFont mono =
        QQmlProperty::read(scene.findItem(QStringLiteral("mono")), QStringLiteral("font")).value<QFont>();
    EXPECT_EQ(QFontInfo(mono).family(), QStringLiteral("JetBrains Mono"));
}

TEST(ThemeTest, IconNamesRenderAsOneGlyph)
{
    QuickScene scene(kScene);
    ASSERT_TRUE(scene.loaded());
    // Through the icon font's ligatures "folder" is one 20-pixel glyph, not six letters.
    for (const auto &[name, size] : {std::pair{"folderIcon", 20}, std::pair{"bigIcon", 32}}) {
        // The folder icon sets no size, so its expected 20 is the default, while the other one
        // asks for 32.
        QQuickItem *icon = scene.findItem(QString::fromLatin1(name));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width(), size);
        const double contentWidth = QQmlProperty::read(icon, QStringLiteral("contentWidth")).toDouble();
        // One glyph is about as wide as the icon's size. For 20 the text must be wider than 10 and
        // at most 22, for 32 wider than 16 and at most 35.2; a name drawn as letters would exceed
        // the upper limit.
        EXPECT_GT(contentWidth, size * 0.5) << name;
        EXPECT_LE(contentWidth, size * 1.1) << name;
    }
}

} // namespace
