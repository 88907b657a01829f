// Kit controls under mouse and keyboard: presses, hover, focus, loading and
// disabled states, tappable cards, text-field input actions, and the
// transient messages.
#include "base/utils/byteformat.h"
#include "quickscene.h"
#include "shared/controls/vxsnackbar.h"
#include "testsupport.h"

#include <QQmlProperty>
#include <QSignalSpy>
#include <QtTest/QtTest>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// Each control adds its own amount, so one integer shows which of them fired: in clicks the plain
// button counts 1, the loading one 100, the disabled one 1000 and the sidebar item 10000. A total
// of 101 would mean the loading button had answered too. The sizeText binding reads
// ByteFormat.language through a condition that always holds, which ties it to the language so that
// it is worked out again when that changes.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 800; height: 700
    font: VXTheme.bodyFont
    property int clicks: 0
    property int taps: 0
    property int submits: 0
    property string sizeText: ByteFormat.language.length >= 0 ? ByteFormat.size(1536) : ""
    Column {
        x: 20; y: 20; spacing: 12
        VXButton { objectName: "button"; text: "Go"; onClicked: clicks += 1 }
        VXButton { objectName: "loadingButton"; text: "Wait"; loading: true; onClicked: clicks += 100 }
        VXButton { objectName: "disabledButton"; text: "Off"; enabled: false; onClicked: clicks += 1000 }
        VXCard { objectName: "card"; tappable: true; width: 200; height: 60; onTapped: taps += 1 }
        VXCard { objectName: "plainCard"; width: 200; height: 60; onTapped: taps += 100 }
        VXTextField { objectName: "first"; width: 240; inputAction: VXTextField.Next }
        VXTextField { objectName: "second"; width: 240; onSubmitted: submits += 1 }
        VXSidebarItem { objectName: "sidebarItem"; width: 240; text: "Production"; iconName: "dns"; onClicked: clicks += 10000 }
    }
    VXSnackbarHost {}
}
)";

class ControlsTest : public ::testing::Test
{
protected:
    // Built anew for each test, as googletest makes a fresh fixture every time, so the counters
    // start at 0.
    QuickScene scene{kScene};

    // Looks the item up again on every call. The snackbar tests rely on this: they poll until the
    // result becomes null.
    QQuickItem *item(const char *name) { return scene.findItem(QString::fromLatin1(name)); }
    int counter(const char *name) { return QQmlProperty::read(scene.root(), QString::fromLatin1(name)).toInt(); }
    QVariant property(QQuickItem *item, const char *name)
    {
        return QQmlProperty::read(item, QString::fromLatin1(name));
    }
    // The centre in scene coordinates, which is what QTest::mouseMove takes for the window.
    QPoint centre(QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
};

TEST_F(ControlsTest, ButtonPressesWithMouseButNotWhileLoadingOrDisabled)
{
    ASSERT_TRUE(scene.loaded());
    scene.click(item("button"));
    EXPECT_EQ(counter("clicks"), 1);
    scene.click(item("loadingButton"));
    scene.click(item("disabledButton"));
    // Still 1: a press let through would have made it 101 or 1001.
    EXPECT_EQ(counter("clicks"), 1);
}

TEST_F(ControlsTest, ButtonHoverChangesItsBackground)
{
    ASSERT_TRUE(scene.loaded());
    QQuickItem *button = item("button");
    // Taken before the pointer moves, as the reference for both comparisons below.
    const QColor rest = property(button, "backgroundColor").value<QColor>();
    QTest::mouseMove(scene.window(), centre(button));
    ASSERT_TRUE(waitUntil([&] { return property(button, "hovered").toBool(); }));
    EXPECT_NE(property(button, "backgroundColor").value<QColor>(), rest);
    // Near the bottom right corner of the 800 by 700 window, clear of the column of controls.
    QTest::mouseMove(scene.window(), QPoint(790, 690));
    ASSERT_TRUE(waitUntil([&] { return !property(button, "hovered").toBool(); }));
    // Compared as soon as hovered turns false, with no further wait, so a background that fades
    // back slowly would fail here.
    EXPECT_EQ(property(button, "backgroundColor").value<QColor>(), rest);
}

TEST_F(ControlsTest, KeyboardFocusShowsTheRingAndSpaceOrReturnPresses)
{
    ASSERT_TRUE(scene.loaded());
    QQuickItem *button = item("button");
    // The reason matters: visualFocus is set only for focus that came from the keyboard, so a
    // mouse reason would leave the wait below to time out.
    button->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return property(button, "visualFocus").toBool(); }));
    scene.key(Qt::Key_Space);
    scene.key(Qt::Key_Return);
    EXPECT_EQ(counter("clicks"), 2);

    // Tab moves on; the loading button takes focus but ignores the keys.
    QQuickItem *loading = item("loadingButton");
    // Tab follows the order of declaration, so the loading button comes next after the first.
    scene.key(Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return loading->hasActiveFocus(); }));
    scene.key(Qt::Key_Space);
    scene.key(Qt::Key_Return);
    EXPECT_EQ(counter("clicks"), 2);
}

TEST_F(ControlsTest, TappableCardAnswersClickAndKeysPlainCardDoesNot)
{
    ASSERT_TRUE(scene.loaded());
    QQuickItem *card = item("card");
    scene.click(card);
    EXPECT_EQ(counter("taps"), 1);
    card->forceActiveFocus(Qt::TabFocusReason);
    scene.key(Qt::Key_Return);
    scene.key(Qt::Key_Space);
    // One tap from the click and one from each key.
    EXPECT_EQ(counter("taps"), 3);

    QQuickItem *plain = item("plainCard");
    scene.click(plain);
    // Focus is forced because the card is no tab stop; the keys then really reach it, and any tap
    // would add 100.
    plain->forceActiveFocus(Qt::TabFocusReason);
    scene.key(Qt::Key_Return);
    EXPECT_EQ(counter("taps"), 3);
    EXPECT_FALSE(property(plain, "activeFocusOnTab").toBool());
}

TEST_F(ControlsTest, TextFieldNextMovesOnAndDoneSubmits)
{
    ASSERT_TRUE(scene.loaded());
    QQuickItem *first = item("first");
    QQuickItem *second = item("second");
    first->forceActiveFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return first->hasActiveFocus(); }));
    scene.type(QStringLiteral("host"));
    scene.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return second->hasActiveFocus(); }));
    EXPECT_EQ(property(first, "text").toString(), QStringLiteral("host"));
    // Only the second field counts submits, so 0 shows that the Return which moved the focus did
    // not also submit the field it moved to.
    EXPECT_EQ(counter("submits"), 0);
    scene.type(QStringLiteral("22"));
    scene.key(Qt::Key_Return);
    EXPECT_EQ(counter("submits"), 1);
    EXPECT_EQ(property(second, "text").toString(), QStringLiteral("22"));
}

TEST_F(ControlsTest, SidebarItemClicksAndShowsHover)
{
    ASSERT_TRUE(scene.loaded());
    QQuickItem *entry = item("sidebarItem");
    QTest::mouseMove(scene.window(), centre(entry));
    ASSERT_TRUE(waitUntil([&] { return property(entry, "hovered").toBool(); }));
    scene.click(entry);
    EXPECT_EQ(counter("clicks"), 10000);
}

TEST_F(ControlsTest, SnackbarShowsPostedMessagesAndHidesAfterTheirTime)
{
    ASSERT_TRUE(scene.loaded());
    VXSnackbar *snackbar = VXSnackbar::instance();
    QSignalSpy posted(snackbar, &VXSnackbar::messagePosted);
    // Gives an empty string while no message is on screen, so it can be polled before the bar
    // exists.
    const auto shownText = [&]() -> QString {
        QQuickItem *text = item("snackbarText");
        return text ? property(text, "text").toString() : QString();
    };

    snackbar->show(QStringLiteral("Fingerprint copied"));
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.at(0).at(3).toInt(), 4000); // the default time
    ASSERT_TRUE(waitUntil([&] { return shownText() == QStringLiteral("Fingerprint copied"); }));

    // A newer message replaces the current one; a short one goes away by itself.
    snackbar->show(QStringLiteral("Error deleting: denied"), VXSnackbar::Error, 150);
    // The message lives for only 150 ms, so its text has to be seen by polling within that time.
    ASSERT_TRUE(waitUntil([&] { return shownText() == QStringLiteral("Error deleting: denied"); }));
    EXPECT_TRUE(waitUntil([&] { return item("snackbar") == nullptr; }));
}

TEST_F(ControlsTest, SnackbarActionReportsItsMessage)
{
    ASSERT_TRUE(scene.loaded());
    VXSnackbar *snackbar = VXSnackbar::instance();
    QSignalSpy triggered(snackbar, &VXSnackbar::actionTriggered);
    // A minute's display time keeps the timeout out of the test: when the bar goes at the end, the
    // click on its action is the cause.
    const int id =
        snackbar->show(QStringLiteral("Download started: a.txt"), VXSnackbar::Info, 60000, QStringLiteral("Show"));
    QQuickItem *bar = nullptr;
    // Waits for full opacity so the click does not land during the fade-in; the null check comes
    // first because the bar may not exist yet.
    ASSERT_TRUE(waitUntil([&] { return (bar = item("snackbar")) && bar->opacity() == 1.0; }));
    QQuickItem *action = item("snackbarAction");
    ASSERT_NE(action, nullptr);
    scene.click(action);
    ASSERT_EQ(triggered.count(), 1);
    // The signal carries the id that show() returned, which lets a caller tell its own message
    // from others.
    EXPECT_EQ(triggered.at(0).at(0).toInt(), id);
    EXPECT_TRUE(waitUntil([&] { return item("snackbar") == nullptr; }));
}

TEST_F(ControlsTest, QmlByteFormatFollowsTheLanguageSetFromCpp)
{
    ASSERT_TRUE(scene.loaded());
    const auto sizeText = [&] { return QQmlProperty::read(scene.root(), QStringLiteral("sizeText")).toString(); };
    // 1536 / 1024 = 1.5, written with the English point and unit.
    EXPECT_EQ(sizeText(), QStringLiteral("1.5 KB"));
    // Nothing in the scene is touched here; the new text can come only from the binding being
    // worked out again.
    ByteFormat::setCurrentLanguage(QStringLiteral("fr_CA"));
    EXPECT_EQ(sizeText(), QStringLiteral("1,5 Ko"));
    // The language is set through a static call and outlives this scene, so it is put back for
    // later tests. The check above is an EXPECT, so this line runs even when that one fails.
    ByteFormat::setCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(sizeText(), QStringLiteral("1.5 KB"));
}

} // namespace
