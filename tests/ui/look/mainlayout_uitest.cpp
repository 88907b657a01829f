// VXMainLayout: the three zones, the hinge split and the bottom panel.
#include "quickscene.h"
#include "testsupport.h"

#include <QQmlProperty>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// The two functions let C++ drive the layout with plain values. The hinge is a vertical strip over
// the full height of 800, given by its left edge and width.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1000; height: 800
    function setHinge(x, w) { layout.hinge = Qt.rect(x, 0, w, 800) }
    function setPanel(shown) { layout.showBottomPanel = shown }
    VXMainLayout {
        id: layout
        objectName: "layout"
        anchors.fill: parent
        sidebar: VXSidebar { objectName: "sidebar"; expandedWidth: 240 }
        toolbar: Rectangle { objectName: "toolbar"; implicitHeight: 48; color: "red" }
        content: Rectangle { objectName: "content"; color: "transparent" }
        bottomPanel: Rectangle { objectName: "panel"; color: "blue" }
    }
}
)";

// Maps an item's own rectangle to window coordinates, so that items with different parents can be
// compared with one set of numbers.
QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

TEST(MainLayoutTest, SidebarToolbarContentWithoutHinge)
{
    QuickScene scene(kScene);
    ASSERT_TRUE(scene.loaded());
    QQuickItem *sidebar = scene.findItem(QStringLiteral("sidebar"));
    QQuickItem *toolbar = scene.findItem(QStringLiteral("toolbar"));
    QQuickItem *content = scene.findItem(QStringLiteral("content"));
    ASSERT_TRUE(sidebar && toolbar && content);
    EXPECT_FALSE(QQmlProperty::read(scene.findItem(QStringLiteral("layout")), QStringLiteral("hasHinge")).toBool());
    // The sidebar's final size is waited for; the other zones are checked after it because their
    // positions follow from its width.
    ASSERT_TRUE(waitUntil([&] { return sceneRect(sidebar) == QRectF(0, 0, 240, 800); }));
    // The toolbar gets the width the sidebar leaves, 1000 - 240 = 760. The content below it gets
    // the remaining height, 800 - 48 = 752.
    EXPECT_EQ(sceneRect(toolbar), QRectF(240, 0, 760, 48));
    EXPECT_EQ(sceneRect(content), QRectF(240, 48, 760, 752));
}

TEST(MainLayoutTest, HingeSplitsSidebarAndContent)
{
    QuickScene scene(kScene);
    ASSERT_TRUE(scene.loaded());
    // The hinge covers 495 to 505. The sidebar must grow from its own 240 up to the hinge, and the
    // content must start behind it at 495 + 10 = 505.
    QMetaObject::invokeMethod(scene.root(), "setHinge", Q_ARG(QVariant, 495), Q_ARG(QVariant, 10));
    QQuickItem *sidebar = scene.findItem(QStringLiteral("sidebar"));
    QQuickItem *content = scene.findItem(QStringLiteral("content"));
    ASSERT_TRUE(waitUntil([&] { return sceneRect(sidebar) == QRectF(0, 0, 495, 800); }));
    EXPECT_EQ(sceneRect(content).left(), 505);
    // For a QRectF, right() is left plus width, so this is exactly the window's width.
    EXPECT_EQ(sceneRect(content).right(), 1000);
}

TEST(MainLayoutTest, BottomPanelOpensTo200PixelsAndCloses)
{
    QuickScene scene(kScene);
    ASSERT_TRUE(scene.loaded());
    QQuickItem *box = scene.findItem(QStringLiteral("bottomPanelBox"));
    EXPECT_EQ(box, nullptr); // closed: not shown at all

    QMetaObject::invokeMethod(scene.root(), "setPanel", Q_ARG(QVariant, true));
    ASSERT_TRUE(waitUntil([&] {
        // Looked up at each poll because the box cannot be found until the panel is shown.
        box = scene.findItem(QStringLiteral("bottomPanelBox"));
        return box && box->height() == 200;
    }));
    QQuickItem *content = scene.findItem(QStringLiteral("content"));
    // The content gives up the panel's height: 800 - 200 = 600.
    EXPECT_TRUE(waitUntil([&] { return sceneRect(content).bottom() == 600; })) << sceneRect(content).bottom();
    EXPECT_EQ(sceneRect(box), QRectF(240, 600, 760, 200));
    // The panel starts one pixel below the top of its box, so it is 199 high and the first row
    // belongs to the box.
    EXPECT_EQ(sceneRect(scene.findItem(QStringLiteral("panel"))), QRectF(240, 601, 760, 199));

    QMetaObject::invokeMethod(scene.root(), "setPanel", Q_ARG(QVariant, false));
    ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("bottomPanelBox")) == nullptr; }));
    // After closing, the content must take back the full height.
    EXPECT_TRUE(waitUntil([&] { return sceneRect(content).bottom() == 800; })) << sceneRect(content).bottom();
}

} // namespace
