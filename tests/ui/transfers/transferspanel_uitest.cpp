// The transfers panel and badge in a window: the header's count and buttons,
// collapsing and expanding, each row's controls by status and the signals
// they send (a folder group's once per file), percentages cut rather than
// rounded, the badge's pill. Screenshots in both themes.
#include "l10n/applocalizations.h"
#include "quickscene.h"
#include "shared/transfers/transferitemsmodel.h"
#include "testsupport.h"

#include <QDir>
#include <QQmlProperty>
#include <QtTest/QtTest>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// Shows TransfersPanel and TransfersBadge in one window over a model filled by hand, so no
// transfer really runs. The fixture sets the language, loads this scene, fills the model and hands
// it to the window as `items`. The tests then look items up by objectName, press them and read
// their properties back. Handlers in the scene append a word to `calls`, with the transfer's id
// where there is one, so a test can check which signals came and in which order. Apart from the
// toggle, which flips isExpanded, a press changes nothing: the rows keep the status the model gave
// them.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    id: win
    width: 720; height: 520
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    property var items: null
    property var calls: []
    property int badgeCount: 0
    function setDark(value) { VXTheme.isDarkMode = value }
    function log(what) { calls = calls.concat([what]) }
    TransfersBadge {
        objectName: "badge"
        x: 16; y: 16
        count: badgeCount
        onClicked: log("badge")
    }
    TransfersPanel {
        objectName: "panel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        items: win.items
        maxBodyHeight: 400
        onToggle: { isExpanded = !isExpanded; log("toggle") }
        onClearCompleted: log("clearCompleted")
        onPause: transferId => log("pause:" + transferId)
        onResume: transferId => log("resume:" + transferId)
        onCancel: transferId => log("cancel:" + transferId)
        onRetry: transferId => log("retry:" + transferId)
        onRemove: transferId => log("remove:" + transferId)
        onPauseAll: log("pauseAll")
    }
}
)";

// Builds one row of data. The id is also the stem of the file name, so "running" becomes
// "running.tar.gz", and the speed stays 0 unless a caller gives one.
TransferItemData item(const QString &id, TransferItemStatus status, qint64 transferred, qint64 total, qint64 speed = 0)
{
    TransferItemData d;
    d.id = id;
    d.fileName = id + QStringLiteral(".tar.gz");
    d.status = status;
    d.transferredBytes = transferred;
    d.totalBytes = total;
    d.speedBytesPerSecond = speed;
    return d;
}

// Each test gets its own model and scene. The lookups return null for what is not on screen, and
// the helpers that take an item accept null, so a missing control ends in a failed check and not
// in a crash.
class TransfersPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        scene = std::make_unique<QuickScene>(kScene);
        ASSERT_TRUE(scene->loaded());
        TransferItemData failed = item(QStringLiteral("broken"), TransferItemStatus::failed, 10, 100);
        failed.errorMessage = QStringLiteral("Permission denied");
        failed.direction = TransferDirection::upload;
        // The group names its files by id only; their status and bytes come from the items "p1"
        // and "p2" in the list below.
        model.setGroups({TransferItemGroup{QStringLiteral("g1"), QStringLiteral("photos"), TransferDirection::download,
                                           {QStringLiteral("p1"), QStringLiteral("p2")}}});
        // The byte counts are picked for the percentages: 1 of 3 and 2 of 3 do not divide evenly,
        // and the group's files together have 50 of 400 bytes. Only "running" is given a speed,
        // 1536 * 1024 bytes per second.
        model.setItems({item(QStringLiteral("running"), TransferItemStatus::active, 1, 3, 1536 * 1024),
                        item(QStringLiteral("waiting"), TransferItemStatus::pending, 0, 100),
                        item(QStringLiteral("held"), TransferItemStatus::paused, 2, 3),
                        item(QStringLiteral("done"), TransferItemStatus::completed, 100, 100), failed,
                        item(QStringLiteral("p1"), TransferItemStatus::active, 50, 100),
                        item(QStringLiteral("p2"), TransferItemStatus::paused, 0, 300)});
        QQmlProperty::write(scene->root(), QStringLiteral("items"), QVariant::fromValue(&model));
    }
    void TearDown() override
    {
        // The dark flag belongs to VXTheme and not to this window, so it is put back to light for
        // whatever runs next. The check covers a SetUp that ended before the scene was made.
        if (scene) QMetaObject::invokeMethod(scene->root(), "setDark", Q_ARG(QVariant, false));
    }

    QQuickItem *find(const QString &name) const { return scene->findItem(name); }
    // Searches depth first from `root`, which may itself be the match, and skips whole branches
    // that are not visible. A hidden control therefore counts as absent, and a null root gives
    // null.
    QQuickItem *below(QQuickItem *root, const QString &name) const
    {
        if (!root || !root->isVisible()) return nullptr;
        if (root->objectName() == name) return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = below(child, name)) return found;
        return nullptr;
    }
    // Files and folder groups share this naming, so a group's row is found by the group's id.
    QQuickItem *row(const QString &id) const { return find(QStringLiteral("transferItem_") + id); }
    // A null item reads as an empty string, so a comparison with the expected text fails and the
    // test can go on.
    QString text(QQuickItem *i) const { return i ? QQmlProperty::read(i, QStringLiteral("text")).toString() : QString(); }
    // A click from afar: the pointer first leaves the previous button, so
    // that button's tooltip is not lying over the next one.
    void press(QQuickItem *i)
    {
        // A fatal check inside a helper leaves only the helper. The test itself goes on, and the
        // press that did not happen shows up as a gap in `calls`.
        ASSERT_TRUE(i);
        QTest::mouseMove(scene->window(), QPoint(2, 2));
        // Climbs to the item without a parent, so that the search for popups covers the whole
        // window and not one branch of it.
        QQuickItem *top = scene->window()->contentItem();
        while (top->parentItem()) top = top->parentItem();
        ASSERT_TRUE(waitUntil([&] { return !popupShown(top); }));
        scene->click(i);
    }
    // Whether a popup (a tooltip) is on screen.
    static bool popupShown(QQuickItem *item)
    {
        if (!item->isVisible()) return false;
        // Qt's popup item class is not in the public headers, so it is recognised by part of its
        // class name: "QQuickPopupItem" matches.
        if (QByteArray(item->metaObject()->className()).contains("PopupItem")) return true;
        for (QQuickItem *child : item->childItems())
            if (popupShown(child)) return true;
        return false;
    }
    // The log only grows during a test, so each comparison covers every handler that has run since
    // the scene was loaded.
    QStringList calls() const { return QQmlProperty::read(scene->root(), QStringLiteral("calls")).toStringList(); }
    void shot(const QString &name, bool dark)
    {
        QMetaObject::invokeMethod(scene->root(), "setDark", Q_ARG(QVariant, dark));
        // Gives the window time to take on the new colours before it is grabbed.
        testing_support::spin(std::chrono::milliseconds(400));
        const QImage image = scene->window()->grabWindow();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QDir(testing_support::artifactDir()).filePath(name)));
    }

    TransferItemsModel model; // outlives the scene that shows it
    std::unique_ptr<QuickScene> scene; // made once the language is set
};

} // namespace

// Goes through one panel from collapsed to expanded to empty. The steps build on each other: rows
// are looked up only after the toggle has opened the list, and the presses are checked together at
// the end as one ordered log.
TEST_F(TransfersPanelTest, HeaderCollapseAndRows)
{
    // Collapsed: the header alone, with the number running or waiting.
    EXPECT_FALSE(find(QStringLiteral("transfersPanelList")));
    EXPECT_EQ(text(find(QStringLiteral("transfersPanelTitle"))), u"TRANSFERS");
    EXPECT_EQ(text(find(QStringLiteral("transfersPanelCountText"))), u"3"); // running, waiting, one of the group
    // The tooltip names what a press would do, not the present state: "Expand" while collapsed,
    // "Collapse" once open.
    EXPECT_EQ(QQmlProperty::read(find(QStringLiteral("transfersPanelToggle")), QStringLiteral("toolTip")).toString(),
              u"Expand");
    ASSERT_TRUE(find(QStringLiteral("transfersClearCompleted")));
    ASSERT_TRUE(find(QStringLiteral("transfersPauseAll")));

    // The scene's onToggle flips isExpanded and then logs "toggle", which is why that word leads
    // the list compared below.
    press(find(QStringLiteral("transfersPanelToggle")));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("transfersPanelList")) != nullptr; }));
    testing_support::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(QQmlProperty::read(find(QStringLiteral("transfersPanelToggle")), QStringLiteral("toolTip")).toString(),
              u"Collapse");

    // Each status shows its own controls.
    struct Case
    {
        const char *id;
        QStringList shown;
        QStringList hidden;
        const char *percent;
    };
    // Every name here is checked in both directions: it must be visible in a row if the case lists
    // it in `shown`, and absent if not. The expand button is in no case, because a single file has
    // nothing to unfold.
    const QStringList all{"transferPauseButton", "transferResumeButton", "transferCancelButton", "transferRetryButton",
                          "transferRemoveButton", "completedMark", "pendingSpinner", "speedText",
                          "transferExpandButton"};
    // Percentages worked out from SetUp: 1 of 3 is 33.3 and gives 33, 2 of 3 is 66.7 and gives 66
    // where rounding would give 67, 10 of 100 gives 10.
    const Case cases[] = {
        {"running", {"transferPauseButton", "transferCancelButton", "speedText"}, {}, "33%"},
        {"waiting", {"pendingSpinner"}, {}, "0%"},
        {"held", {"transferResumeButton", "transferCancelButton"}, {}, "66%"}, // cut, not rounded
        {"done", {"completedMark"}, {}, "100%"},
        {"broken", {"transferRetryButton", "transferRemoveButton", "errorText"}, {}, "10%"},
    };
    for (const Case &c : cases) {
        QQuickItem *r = row(QString::fromLatin1(c.id));
        ASSERT_TRUE(r) << c.id;
        for (const QString &name : all)
            EXPECT_EQ(below(r, name) != nullptr, c.shown.contains(name)) << c.id << " " << name.toStdString();
        EXPECT_EQ(text(below(r, QStringLiteral("percentText"))), QString::fromLatin1(c.percent)) << c.id;
    }
    // errorText is not in `all`, so this is the check that covers it.
    EXPECT_EQ(text(below(row(QStringLiteral("broken")), QStringLiteral("errorText"))), u"Permission denied");

    // The folder group: one row, its files counted, its actions reach each file.
    QQuickItem *group = row(QStringLiteral("g1"));
    ASSERT_TRUE(group);
    EXPECT_EQ(text(below(group, QStringLiteral("fileNameText"))), u"photos");
    EXPECT_EQ(text(below(group, QStringLiteral("fileCountText"))), u"2 files");
    // The bytes of both files are added up first: 50 + 0 of 100 + 300 is 12.5, cut to 12. An
    // average of the two files' percentages would give 25.
    EXPECT_EQ(text(below(group, QStringLiteral("percentText"))), u"12%");

    // Its files below it, one level in, and folded back.
    press(below(group, QStringLiteral("transferExpandButton")));
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("p1")) && row(QStringLiteral("p2")); }));
    // Both positions are mapped to the scene, so they can be compared whichever parents the rows
    // have.
    EXPECT_GT(row(QStringLiteral("p1"))->mapToScene(QPointF(0, 0)).y(), group->mapToScene(QPointF(0, 0)).y());
    // Inside the group each file keeps the controls of its own status: p1 is active, p2 is paused.
    EXPECT_TRUE(below(row(QStringLiteral("p1")), QStringLiteral("transferPauseButton")));
    EXPECT_TRUE(below(row(QStringLiteral("p2")), QStringLiteral("transferResumeButton")));
    press(below(group, QStringLiteral("transferExpandButton")));
    ASSERT_TRUE(waitUntil([&] { return !row(QStringLiteral("p1")); }));

    // These presses only log and leave the model as it is, so "held" still offers Cancel after
    // Resume, and "broken" still offers Remove after Retry.
    press(below(row(QStringLiteral("running")), QStringLiteral("transferPauseButton")));
    press(below(row(QStringLiteral("held")), QStringLiteral("transferResumeButton")));
    press(below(row(QStringLiteral("held")), QStringLiteral("transferCancelButton")));
    press(below(row(QStringLiteral("broken")), QStringLiteral("transferRetryButton")));
    press(below(row(QStringLiteral("broken")), QStringLiteral("transferRemoveButton")));
    press(below(group, QStringLiteral("transferCancelButton")));
    press(find(QStringLiteral("transfersClearCompleted")));
    press(find(QStringLiteral("transfersPauseAll")));
    // The group's one Cancel gives two entries, p1 and then p2. The two presses on the expand
    // button give none, since the scene has no handler that logs them.
    EXPECT_EQ(calls(), (QStringList{"toggle", "pause:running", "resume:held", "cancel:held", "retry:broken",
                                    "remove:broken", "cancel:p1", "cancel:p2", "clearCompleted", "pauseAll"}));

    shot(QStringLiteral("transfers_panel_light.png"), false);
    shot(QStringLiteral("transfers_panel_dark.png"), true);

    // No rows: the empty line; nothing completed, nothing running: no header buttons.
    model.setItems({});
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("transfersPanelEmpty")) != nullptr; }));
    EXPECT_FALSE(find(QStringLiteral("transfersClearCompleted")));
    EXPECT_FALSE(find(QStringLiteral("transfersPauseAll")));
    EXPECT_FALSE(find(QStringLiteral("transfersPanelCount")));
}

// The badge takes its number from the scene's badgeCount, so the rows in the model play no part
// here.
TEST_F(TransfersPanelTest, BadgePill)
{
    struct Case
    {
        int count;
        const char *pill; // nullptr: no pill
    };
    // Covers both edges: 0 has no pill and 1 is the first that has one; 99 is the last number
    // written out and 100 the first to become "99+".
    const Case cases[] = {{0, nullptr}, {1, "1"}, {99, "99"}, {100, "99+"}, {120, "99+"}};
    for (const Case &c : cases) {
        QQmlProperty::write(scene->root(), QStringLiteral("badgeCount"), c.count);
        // Looked up straight after the write, with no wait, so the pill has to follow the count at
        // once.
        QQuickItem *pill = find(QStringLiteral("transfersBadgePill"));
        EXPECT_EQ(pill != nullptr, c.pill != nullptr) << c.count;
        // A pill that is there when it should not be, or the reverse, has already been reported
        // above; the text is compared only when both sides have one.
        if (pill && c.pill) {
            EXPECT_EQ(text(below(pill, QStringLiteral("transfersBadgeCount"))), QString::fromLatin1(c.pill));
        }
    }
    // The pill takes no clicks: a press on it reaches the button.
    QQmlProperty::write(scene->root(), QStringLiteral("badgeCount"), 7);
    press(find(QStringLiteral("transfersBadgePill")));
    // Exactly one entry: the press counted once, and the changes of badgeCount before it logged
    // nothing.
    EXPECT_EQ(calls(), QStringList{"badge"});
}
