// The properties dialog through QmlFilePropertiesPresenter in a real window:
// the rows of a file, editing its bits (owner execute on 644 gives 744 and
// rwxr--r--, Cancel returns to 644), Apply through the permission action and
// its message, a folder with its item count and no action in a compact
// window, an entry without permissions, closing by a click beside it.
// Screenshots in both themes go to the test artefacts.
#include "../look/quickscene.h"
#include "l10n/applocalizations.h"
#include "shared/properties/qmlfilepropertiespresenter.h"
#include "testsupport.h"

#include <QCoroSignal>
#include <QQmlProperty>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::waitUntil;

namespace {

// An empty window for the presenter to show its dialog in. It is wide enough for the dialog's full
// 450 pixels; the compact test narrows it later.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Varnex
ApplicationWindow {
    width: 1000; height: 720
    font: VXTheme.bodyFont
    color: VXTheme.canvasColor
    function setDark(value) { VXTheme.isDarkMode = value }
}
)";

// Holds an action's answer until the test releases it.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // A coroutine waiting for this signal goes on when it is emitted. An emission before anyone
    // waits is lost, so the test first makes sure that the action has started.
    void released();
};

// A file with every row filled, with values chosen so that their formatted form is known exactly.
PropertiesEntry scriptEntry()
{
    PropertiesEntry e;
    e.name = "deploy.sh";
    e.path = "/srv/app/deploy.sh";
    e.parentPath = "/srv/app";
    e.kind = PropertiesEntry::Kind::file;
    e.extension = QString("sh");
    // 1.5 times 1024, so the size row reads "1.50 KB (1,536 bytes)" and shows the decimals as well
    // as the thousands separator.
    e.size = 1536;
    // Local time, so the expected text is the same in every time zone. The one-digit month, day
    // and hour check the padding with zeros.
    e.modifiedAt = QDateTime(QDate(2024, 6, 9), QTime(7, 5, 3), Qt::LocalTime);
    // An octal literal; the leading zero is essential, as a plain 644 would set quite different
    // bits.
    e.permissions = 0644;
    e.mimeType = QString("application/x-shellscript");
    return e;
}

class PropertiesUiTest : public ::testing::Test
{
protected:
    // The catalogue before the window, so its texts are translated from the start.
    bool english = (AppLocalizations::instance().setPreferredLocale(QStringLiteral("en")), true);
    QuickScene scene{kScene};
    // Declared after the scene and so destroyed first; it asks for the window through the lambda
    // at the time it needs it.
    QmlFilePropertiesPresenter presenter{[this] { return scene.window(); }};

    // Waits until the item exists, whether visible or not. Null after the wait has run out.
    QQuickItem *waitForItem(const char *name)
    {
        QQuickItem *item = nullptr;
        waitUntil([&] { return (item = scene.findItem(QString::fromLatin1(name))) != nullptr; });
        return item;
    }
    // Looks once, without waiting. The tests use it to show that something is absent, so it
    // belongs after a wait that proves the dialog has reached the state in question.
    QQuickItem *item(const char *name) const { return scene.findItem(QString::fromLatin1(name)); }
    QString textOf(const char *name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Boxes are numbered from the left of the rwx text: 0 to 2 are the owner's read, write and
    // execute, 3 to 5 the group's, 6 to 8 the others'. Box n therefore stands for octal 400
    // shifted right by n, so box 2 is 100 and box 8 is 1.
    bool checked(int bit) const
    {
        QQuickItem *box = scene.findItem(QStringLiteral("propsBit_%1").arg(bit));
        return box && box->property("checked").toBool();
    }
    // All nine boxes as one string in the order of the rwx text, so 644, or rw-r--r--, reads
    // 110100100. A box that is missing counts as 0.
    QString checkedBits() const
    {
        QString bits;
        for (int i = 0; i < 9; ++i) bits += checked(i) ? QLatin1Char('1') : QLatin1Char('0');
        return bits;
    }
    void setDark(bool dark)
    {
        QMetaObject::invokeMethod(scene.window(), "setDark", Q_ARG(QVariant, dark));
        testing_support::spin(std::chrono::milliseconds(300)); // the theme's colour animation
    }
    void screenshot(const QString &name)
    {
        QTest::qWait(50);
        scene.window()->grabWindow().save(testing_support::artifactDir() + QLatin1Char('/') + name + ".png");
    }
    // Moves the pointer away, so no tooltip covers the next click.
    void click(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        QTest::mouseMove(scene.window(), QPoint(2, 2));
        scene.click(target);
    }
};

} // namespace

// Follows one dialog through its states: viewing, editing, cancelled, editing again, applied,
// closed. Which buttons exist is checked in each, because they are created and removed with the
// state.
TEST_F(PropertiesUiTest, EditingTheBitsOfAFileCancelAndApply)
{
    ASSERT_TRUE(scene.loaded());
    QList<int> applied;
    // Records each mode it is given, so the test can tell that Cancel never reaches the action and
    // that Apply does so exactly once.
    FilePropertiesPresenter::PermissionAction action = [&applied](int mode) -> QCoro::Task<bool> {
        applied.append(mode);
        co_return true;
    };
    bool closed = false;
    // Kept in a variable, since the coroutine goes on reading its captures from the lambda object
    // after it has been suspended.
    auto flow = [&]() -> QCoro::Task<void> {
        auto shown = presenter.show(scriptEntry(), std::nullopt, action);
        co_await std::move(shown);
        closed = true;
    };
    auto running = flow();

    ASSERT_NE(waitForItem("propsTypeValue"), nullptr);
    EXPECT_EQ(textOf("propsTitle"), "Properties");
    EXPECT_EQ(textOf("propsName"), "deploy.sh");
    EXPECT_EQ(textOf("propsMimeType"), "application/x-shellscript");
    EXPECT_EQ(textOf("propsTypeValue"), "SH File");
    EXPECT_EQ(textOf("propsSizeValue"), "1.50 KB (1,536 bytes)");
    EXPECT_EQ(item("propsContainsValue"), nullptr) << "a file has no count";
    EXPECT_EQ(textOf("propsLocationValue"), "/srv/app");
    EXPECT_EQ(textOf("propsModifiedValue"), "2024-06-09 07:05:03");
    EXPECT_EQ(textOf("propsOctal"), "644");
    EXPECT_EQ(textOf("propsUnix"), "rw-r--r--");
    EXPECT_EQ(checkedBits(), "110100100");
    EXPECT_FALSE(item("propsBit_2")->isEnabled()) << "the boxes change only while editing";
    EXPECT_EQ(item("propsApplyButton"), nullptr);
    EXPECT_NE(item("propsCloseButton"), nullptr);
    EXPECT_EQ(qRound(scene.findItem("propsIconBox")->width()), 48);
    QObject *dialog = scene.window()->contentItem()->findChild<QObject *>("filePropertiesDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(qRound(dialog->property("width").toDouble()), 450);
    screenshot("properties-file-light");

    // A click on a box before editing changes nothing.
    click(item("propsBit_2"));
    EXPECT_EQ(textOf("propsOctal"), "644");

    // Edit: only Close until a box changes.
    click(waitForItem("propsEditButton"));
    // The boxes exist before editing too, only disabled, so the wait is for the enabled state and
    // not for the item.
    ASSERT_TRUE(waitUntil([&] { return item("propsBit_2")->isEnabled(); }));
    EXPECT_EQ(item("propsEditButton"), nullptr);
    EXPECT_NE(item("propsCloseButton"), nullptr);
    EXPECT_EQ(item("propsApplyButton"), nullptr);

    click(item("propsBit_2"));
    // Box 2 adds octal 100 to 644, the owner's execute bit.
    ASSERT_TRUE(waitUntil([&] { return textOf("propsOctal") == "744"; }));
    EXPECT_EQ(textOf("propsUnix"), "rwxr--r--");
    EXPECT_TRUE(checked(2));
    // With a changed bit, Apply and Cancel take the place of Close, so the dialog's buttons always
    // ask for a decision about the change.
    EXPECT_NE(waitForItem("propsApplyButton"), nullptr);
    EXPECT_NE(item("propsCancelButton"), nullptr);
    EXPECT_EQ(item("propsCloseButton"), nullptr);
    screenshot("properties-editing-light");
    setDark(true);
    screenshot("properties-editing-dark");
    setDark(false);

    // Cancel: back to 644, not editing.
    click(item("propsCancelButton"));
    // The bits were changed in the dialog only, so Cancel can restore them without calling the
    // action.
    ASSERT_TRUE(waitUntil([&] { return textOf("propsOctal") == "644"; }));
    EXPECT_EQ(textOf("propsUnix"), "rw-r--r--");
    EXPECT_FALSE(checked(2));
    EXPECT_NE(waitForItem("propsEditButton"), nullptr);
    EXPECT_TRUE(applied.isEmpty());

    // Edit again and apply: the action gets 744 as an integer; the dialog stays with the new bits.
    click(item("propsEditButton"));
    ASSERT_TRUE(waitUntil([&] { return item("propsBit_2")->isEnabled(); }));
    click(item("propsBit_2"));
    click(waitForItem("propsApplyButton"));
    ASSERT_TRUE(waitUntil([&] { return textOf("propsMessage") == "Permissions updated successfully"; }));
    // The mode is passed as a number and not as its octal digits: 744 octal is 7 * 64 + 4 * 8 + 4
    // = 484.
    EXPECT_EQ(applied, QList<int>{484});
    EXPECT_EQ(textOf("propsOctal"), "744");
    EXPECT_NE(item("propsCloseButton"), nullptr);
    EXPECT_NE(item("propsEditButton"), nullptr);
    // Applying ends the editing but not the dialog; only Close finishes the task.
    EXPECT_FALSE(closed);
    screenshot("properties-applied-light");

    click(item("propsCloseButton"));
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    // Waited for separately, because the task's end and the removal of the dialog from the window
    // need not come at the same moment.
    EXPECT_TRUE(waitUntil([&] { return item("filePropertiesDialog") == nullptr; }));
}

// Holds the action open in the middle to see the dialog while it saves, then lets it answer false.
TEST_F(PropertiesUiTest, AFailedApplyKeepsEditingAndSavingReadsSaving)
{
    ASSERT_TRUE(scene.loaded());
    Gate gate;
    FilePropertiesPresenter::PermissionAction action = [&gate](int) -> QCoro::Task<bool> {
        // The action stops here until the test emits the signal, so the saving state lasts as long
        // as the checks need and does not depend on timing.
        co_await qCoro(&gate, &Gate::released);
        co_return false;
    };
    auto running = presenter.show(scriptEntry(), std::nullopt, action);
    click(waitForItem("propsEditButton"));
    ASSERT_TRUE(waitUntil([&] { return item("propsBit_8")->isEnabled(); }));
    click(item("propsBit_8"));
    click(waitForItem("propsApplyButton"));
    // This text also proves that the action is running, so the signal emitted further down finds
    // someone waiting for it.
    ASSERT_TRUE(waitUntil([&] { return textOf("propsApplyButton") == "Saving..."; }));
    // While the answer is pending, neither a second Apply nor another change of the bits is
    // possible.
    EXPECT_FALSE(item("propsApplyButton")->isEnabled());
    EXPECT_FALSE(item("propsBit_8")->isEnabled());
    Q_EMIT gate.released();
    ASSERT_TRUE(waitUntil([&] { return textOf("propsMessage") == "Failed to update permissions"; }));
    EXPECT_EQ(textOf("propsApplyButton"), "Apply");
    EXPECT_TRUE(item("propsApplyButton")->isEnabled());
    EXPECT_TRUE(item("propsBit_8")->isEnabled()) << "still editing: try again or cancel";
    // Box 8 adds 1 to 644. After a failure the edited bits stay, so the user can try again without
    // setting them anew.
    EXPECT_EQ(textOf("propsOctal"), "645");
    screenshot("properties-failed-light");
    scene.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return item("filePropertiesDialog") == nullptr; }));
}

TEST_F(PropertiesUiTest, AFolderInACompactWindowAndAnEntryWithoutPermissions)
{
    ASSERT_TRUE(scene.loaded());
    scene.window()->resize(420, 720);
    // The new width arrives later than the call; the dialog is shown only after it, so it starts
    // out compact.
    ASSERT_TRUE(waitUntil([&] { return scene.window()->width() == 420; }));

    PropertiesEntry folder;
    folder.name = "www";
    folder.path = "/var/www";
    folder.parentPath = "/var";
    folder.kind = PropertiesEntry::Kind::directory;
    folder.permissions = 0755;
    folder.modifiedAt = QDateTime(QDate(2024, 6, 9), QTime(7, 5, 3), Qt::LocalTime);
    // The count 12 brings the "contains" row, and the empty action takes away the Edit button,
    // although the folder has permissions to show.
    auto shown = presenter.show(folder, 12, {});
    ASSERT_NE(waitForItem("propsContainsValue"), nullptr);
    EXPECT_EQ(textOf("propsContainsValue"), "12 items");
    EXPECT_EQ(textOf("propsTypeValue"), "Folder");
    EXPECT_EQ(item("propsSizeValue"), nullptr) << "a folder has no size row";
    EXPECT_EQ(textOf("propsOctal"), "755");
    EXPECT_EQ(item("propsEditButton"), nullptr) << "no permission action: no Edit";
    QObject *dialog = scene.window()->contentItem()->findChild<QObject *>("filePropertiesDialog");
    ASSERT_NE(dialog, nullptr);
    // In a narrow window the dialog gives up its 450 pixels and takes the window's width less 32,
    // here 388.
    EXPECT_TRUE(waitUntil([&] { return qRound(dialog->property("width").toDouble()) == 420 - 32; }));
    // Values under their labels: the value starts at the dialog's left margin.
    QQuickItem *value = item("propsTypeValue");
    // With the label above it, the value starts less than 40 pixels from the dialog's left edge;
    // beside its label it would start further in.
    EXPECT_TRUE(waitUntil([&] { return value->mapToScene(QPointF(0, 0)).x() - dialog->property("x").toDouble() < 40; }));
    screenshot("properties-folder-compact-light");
    setDark(true);
    screenshot("properties-folder-compact-dark");
    setDark(false);

    click(item("propsCopyButton"));
    ASSERT_TRUE(waitUntil([&] { return textOf("propsMessage") == "Path copied to clipboard"; }));
    click(item("propsCloseButton"));
    // The first dialog must be gone before the next is shown, because both use the same object
    // names and the lookups could hit the old one.
    ASSERT_TRUE(waitUntil([&] { return item("filePropertiesDialog") == nullptr; }));

    // Kind, size, date and permissions are left at their defaults, which the dialog must show as
    // "File", as dashes, and as no permission section at all.
    PropertiesEntry bare;
    bare.name = "notes";
    bare.path = "/notes";
    bare.parentPath = "/";
    auto second = presenter.show(bare, std::nullopt, {});
    ASSERT_NE(waitForItem("propsTypeValue"), nullptr);
    EXPECT_EQ(textOf("propsTypeValue"), "File");
    EXPECT_EQ(textOf("propsSizeValue"), "-");
    EXPECT_EQ(textOf("propsModifiedValue"), "-");
    EXPECT_EQ(item("propsPermissions"), nullptr) << "no permissions: no section";
    EXPECT_EQ(item("propsMimeType"), nullptr);

    // A click beside the dialog closes it.
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_TRUE(waitUntil([&] { return item("filePropertiesDialog") == nullptr; }));
}

#include "properties_uitest.moc"
