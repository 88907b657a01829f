// The router's view on a real window: every page gets the router's
// properties it declares, before it completes, and a page that declares none
// of them loads without a QML error (any QML warning fails these tests).
#include "../look/quickscene.h"
#include "core/router/approuter.h"
#include "shell/compositionroot.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// Writes a page to disk and returns its file URL, ready for a route. The file is closed when
// `file` goes out of scope, so the text is complete before anything loads it. `dir` must outlive
// the use of the URL, because the folder is deleted with it.
QUrl writePage(const QTemporaryDir &dir, const QString &name, const QByteArray &qml)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qml);
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

// Two pages stand for the two cases: one declares `params` and `query`, the other neither.
TEST(RouterView, PagesReceiveWhatTheyDeclareAndNothingElse)
{
    QTemporaryDir dir;
    // `params` is a required property, so QML refuses to create the page unless it is supplied at
    // creation. The page copies what it sees in onCompleted, so values assigned later would not
    // show up in `seenAtCompletion`.
    const QUrl withParams = writePage(dir, QStringLiteral("ThingPage.qml"), R"(
import QtQuick
Item {
    objectName: "thingPage"
    required property var params
    property var query
    property string seenAtCompletion
    Component.onCompleted: seenAtCompletion = params.id + "/" + query.tab
})");
    const QUrl plain = writePage(dir, QStringLiteral("PlainPage.qml"), R"(
import QtQuick
Rectangle { objectName: "plainPage"; color: "teal" })");

    // The scene below is not handed a router; navigation on this one, taken from the shared
    // registry, is what the view has to follow.
    auto router = ServiceRegistry::instance().get(appRouterProvider);
    router->routes().add(
        {QStringLiteral("/things/:id"), QStringLiteral("thing"), withParams, RouteTransition::slide, {}});
    router->routes().add({QStringLiteral("/plain"), QStringLiteral("plain"), plain, RouteTransition::fade, {}});
    // A fixed answer, so these routes are visited without any account service.
    router->setSignInStatus([] { return SignInStatus::signedOut; });

    QuickScene scene(R"(
import QtQuick
import Varnex
Window { width: 640; height: 400; visible: true; RouterView { anchors.fill: parent } })");
    ASSERT_TRUE(scene.loaded());

    router->start(QStringLiteral("/plain"));
    ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("plainPage")) != nullptr; }));
    QQuickItem *plainPage = scene.findItem(QStringLiteral("plainPage"));
    EXPECT_EQ(plainPage->width(), 640) << "the page fills the view";

    // The path matches "/things/:id", which gives params.id = 42, and the query gives query.tab =
    // files. The page joins them to "42/files".
    router->push(QStringLiteral("/things/42?tab=files"));
    ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("thingPage")) != nullptr; }));
    QQuickItem *thing = scene.findItem(QStringLiteral("thingPage"));
    EXPECT_EQ(thing->property("seenAtCompletion").toString(), QStringLiteral("42/files"));

    // Back: the page that was pushed goes away with its host.
    QPointer<QQuickItem> gone(thing);
    router->pop();
    EXPECT_TRUE(waitUntil([&] { return gone.isNull(); }));
    EXPECT_EQ(router->location(), QStringLiteral("/plain"));
}

// Follows one dialog route through its three endings: popped, closed by go(), and popped in a
// compact window. The width of the window decides whether the page becomes a dialog.
TEST(RouterView, ADialogPageOpensOverThePageBeneathInAWideWindowAndSlidesInACompactOne)
{
    QTemporaryDir dir;
    // `inDialog` starts as false, so a true value can only have been set from outside the page.
    const QUrl dialogPage = writePage(dir, QStringLiteral("ConsolePage.qml"), R"(
import QtQuick
Rectangle { objectName: "dialogPage"; property bool inDialog: false; color: "black" })");
    const QUrl plain = writePage(dir, QStringLiteral("BasePage.qml"), R"(
import QtQuick
Rectangle { objectName: "basePage"; color: "teal" })");

    auto router = ServiceRegistry::instance().get(appRouterProvider);
    router->routes().add({QStringLiteral("/over"), QStringLiteral("over"), dialogPage, RouteTransition::dialog, {}});
    router->routes().add({QStringLiteral("/base"), QStringLiteral("base"), plain, RouteTransition::fade, {}});
    router->setSignInStatus([] { return SignInStatus::signedOut; });

    QuickScene scene(R"(
import QtQuick
import Varnex
Window { width: 1000; height: 700; visible: true; RouterView { anchors.fill: parent } })");
    ASSERT_TRUE(scene.loaded());
    router->start(QStringLiteral("/base"));
    ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("basePage")) != nullptr; }));
    // Stays usable after the first pop(), since the base page remains beneath the dialog all the
    // time.
    QQuickItem *base = scene.findItem(QStringLiteral("basePage"));

    router->push(QStringLiteral("/over"));
    ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("dialogPage")) != nullptr; }));
    QPointer<QQuickItem> over(scene.findItem(QStringLiteral("dialogPage")));
    EXPECT_TRUE(over->property("inDialog").toBool());
    // 80 % of 1000 is 800, and 75 % of 700 is 525.
    EXPECT_EQ(over->width(), 800) << "80 % of the window's width";
    EXPECT_EQ(over->height(), 525) << "75 % of its height";
    // Waits out the opening animation, so the check covers the settled state and not just a moment
    // in which both pages are drawn.
    testing_support::spin(std::chrono::milliseconds(400));
    EXPECT_TRUE(base->isVisible()) << "the page beneath stays in view";

    router->pop();
    EXPECT_TRUE(waitUntil([&] { return over.isNull(); }));
    EXPECT_EQ(router->location(), QStringLiteral("/base"));
    EXPECT_TRUE(base->isVisible());

    // A replacing navigation closes an open dialog too.
    router->push(QStringLiteral("/over"));
    ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("dialogPage")) != nullptr; }));
    // The earlier dialog is already destroyed, so the item found here is the new instance.
    over = scene.findItem(QStringLiteral("dialogPage"));
    router->go(QStringLiteral("/base"));
    EXPECT_TRUE(waitUntil([&] { return over.isNull(); }));

    // Compact: a page of its own that fills the view.
    scene.window()->setWidth(480);
    // Lets the new width reach the view before push(), since the page's presentation depends on
    // it.
    testing_support::spin(std::chrono::milliseconds(50));
    router->push(QStringLiteral("/over"));
    ASSERT_TRUE(waitUntil([&] { return scene.findItem(QStringLiteral("dialogPage")) != nullptr; }));
    over = scene.findItem(QStringLiteral("dialogPage"));
    EXPECT_FALSE(over->property("inDialog").toBool());
    // Polled because the page slides in: x reaches 0 only at the end of the transition.
    EXPECT_TRUE(waitUntil([&] { return over->width() == 480 && over->x() == 0; }));
    router->pop();
    EXPECT_TRUE(waitUntil([&] { return over.isNull(); }));
}
