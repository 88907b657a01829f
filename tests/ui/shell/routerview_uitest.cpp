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

QUrl writePage(const QTemporaryDir &dir, const QString &name, const QByteArray &qml)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qml);
    return QUrl::fromLocalFile(file.fileName());
}

} // namespace

TEST(RouterView, PagesReceiveWhatTheyDeclareAndNothingElse)
{
    QTemporaryDir dir;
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

    auto router = ServiceRegistry::instance().get(appRouterProvider);
    router->routes().add(
        {QStringLiteral("/things/:id"), QStringLiteral("thing"), withParams, RouteTransition::slide, {}});
    router->routes().add({QStringLiteral("/plain"), QStringLiteral("plain"), plain, RouteTransition::fade, {}});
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
