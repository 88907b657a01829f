// FilePropertiesState: the permission editor's states (edit, toggle, cancel,
// apply with each answer) and the row values it publishes.
#include "engine/apierror.h"
#include "shared/controls/vxsnackbar.h"
#include "shared/properties/filepropertiesstate.h"
#include "testsupport.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>

using testing_support::waitUntil;

namespace {

// Holds an action's answer until the test releases it.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Actions wait for this with qCoro, which sees only emissions made after the wait began, so
    // emit it once the action is suspended.
    void released();
};

// Pass std::nullopt for an entry whose server reported no mode. The size of 1023 is the largest
// that is still shown in bytes alone.
PropertiesEntry script(std::optional<int> permissions = 0644)
{
    PropertiesEntry e;
    e.name = "deploy.sh";
    e.path = "/srv/app/deploy.sh";
    e.parentPath = "/srv/app";
    e.kind = PropertiesEntry::Kind::file;
    e.extension = QString("sh");
    e.size = 1023;
    e.modifiedAt = QDateTime(QDate(2024, 6, 9), QTime(7, 5, 3), Qt::LocalTime);
    e.permissions = permissions;
    e.mimeType = QString("application/x-shellscript");
    return e;
}

// The dialog's buttons as the Part names them.
QStringList buttons(const FilePropertiesState &s)
{
    // The saving text can appear only while there is an edited change; in every other state the
    // sole button is Close.
    if (s.editing() && s.changed()) return {"Cancel", s.saving() ? "Saving..." : "Apply"};
    return {"Close"};
}

} // namespace

TEST(FilePropertiesState, RowValuesOfAFileAndAFolder)
{
    // The empty braces give an empty permission action, which is enough for a test that only reads
    // row values.
    FilePropertiesState file(script(), std::nullopt, {});
    EXPECT_EQ(file.name(), "deploy.sh");
    EXPECT_EQ(file.path(), "/srv/app/deploy.sh");
    EXPECT_EQ(file.mimeType(), "application/x-shellscript");
    EXPECT_EQ(file.typeText(), "SH File");
    EXPECT_TRUE(file.showSize());
    EXPECT_EQ(file.sizeText(), "1,023 bytes");
    EXPECT_EQ(file.containsText(), QString());
    EXPECT_EQ(file.locationText(), "/srv/app");
    EXPECT_EQ(file.modifiedText(), "2024-06-09 07:05:03");
    EXPECT_EQ(file.iconName(), "insert_drive_file");

    PropertiesEntry dir;
    dir.name = "www";
    dir.path = "/var/www";
    dir.parentPath = "/var";
    dir.kind = PropertiesEntry::Kind::directory;
    // The folder entry leaves the modification time, size and MIME type unset, so the checks below
    // also cover what missing values look like: "-" for the time and an empty MIME text.
    FilePropertiesState folder(dir, 3, {});
    EXPECT_EQ(folder.typeText(), "Folder");
    EXPECT_FALSE(folder.showSize()) << "a folder has no size row";
    EXPECT_EQ(folder.containsText(), "3 items");
    EXPECT_EQ(folder.modifiedText(), "-");
    EXPECT_EQ(folder.category(), "folder");
    EXPECT_EQ(folder.mimeType(), QString());
}

TEST(FilePropertiesState, WithoutPermissionsOrWithoutAnActionNothingCanBeEdited)
{
    // Its answer is irrelevant here, since the loop never calls apply(); only whether an action
    // exists matters.
    FilePropertiesPresenter::PermissionAction never = [](int) -> QCoro::Task<bool> { co_return true; };
    struct Case
    {
        std::optional<int> permissions;
        bool withAction;
        bool hasPermissions;
        bool canEdit;
        QString octal;
    };
    const QList<Case> cases = {
        {std::nullopt, true, false, true, "000"},
        {std::nullopt, false, false, false, "000"},
        {0640, false, true, false, "640"},
        {0640, true, true, true, "640"},
    };
    for (const Case &c : cases) {
        // Passing nullptr builds an empty std::function, which the state takes as having no way to
        // change permissions.
        FilePropertiesState s(script(c.permissions), std::nullopt, c.withAction ? never : nullptr);
        EXPECT_EQ(s.hasPermissions(), c.hasPermissions);
        // canEdit() follows the action alone. In the first row it is true although the entry has
        // no mode, and startEditing() still has to refuse.
        EXPECT_EQ(s.canEdit(), c.withAction);
        EXPECT_EQ(s.octalText(), c.octal);
        s.startEditing();
        // Index 0 is owner read, worth 0400. With both a mode and an action, 0640 becomes 0240 and
        // reads "240"; in the other rows the toggle is ignored and the text stays as it was.
        s.toggle(0);
        EXPECT_EQ(s.editing(), c.hasPermissions && c.withAction);
        EXPECT_EQ(s.octalText(), c.hasPermissions && c.withAction ? "240" : c.octal);
    }
}

TEST(FilePropertiesState, ToggleShowsTheNewBitsAndCancelReturnsToTheEntrys)
{
    FilePropertiesState s(script(0644), std::nullopt, [](int) -> QCoro::Task<bool> { co_return true; });
    QSignalSpy changes(&s, &FilePropertiesState::stateChanged);
    s.toggle(2); // not editing: ignored
    EXPECT_EQ(s.octalText(), "644");
    EXPECT_EQ(buttons(s), QStringList{"Close"});

    s.startEditing();
    EXPECT_TRUE(s.editing());
    EXPECT_FALSE(s.changed());
    EXPECT_EQ(buttons(s), QStringList{"Close"}) << "editing without a change shows only Close";

    s.toggle(2); // owner execute
    EXPECT_EQ(s.octalText(), "744");
    EXPECT_EQ(s.unixText(), "rwxr--r--");
    EXPECT_EQ(s.mode(), 0744);
    EXPECT_TRUE(s.changed());
    EXPECT_EQ(s.bits().value(2).toBool(), true);
    EXPECT_EQ(buttons(s), (QStringList{"Cancel", "Apply"}));

    // Restores 0644 by flipping owner execute off again. changed() stays true, so it records that
    // a toggle took place and does not compare the bits with the original.
    s.toggle(2);
    EXPECT_EQ(s.octalText(), "644");
    EXPECT_TRUE(s.changed()) << "toggled twice is still a change";

    // Index 7 is others write, which turns 0644 into 0646, so the cancel that follows has a real
    // difference to undo.
    s.toggle(7);
    s.cancel();
    EXPECT_EQ(s.octalText(), "644");
    EXPECT_EQ(s.unixText(), "rw-r--r--");
    EXPECT_FALSE(s.editing());
    EXPECT_FALSE(s.changed());
    // Counts one signal each for startEditing, the three accepted toggles and cancel. It is a
    // lower bound, so extra notifications do not fail the test.
    EXPECT_GE(changes.count(), 5);
}

TEST(FilePropertiesState, ApplyAnswers)
{
    struct Case
    {
        const char *name;
        // Each action answers in one of four ways: true, false, an engine exception or a standard
        // exception.
        std::function<QCoro::Task<bool>(int)> action;
        QString message;
        int tone;
        bool editingAfter;
    };
    const QList<Case> cases = {
        {"true", [](int) -> QCoro::Task<bool> { co_return true; }, "Permissions updated successfully",
         VXSnackbar::Success, false},
        {"false", [](int) -> QCoro::Task<bool> { co_return false; }, "Failed to update permissions", VXSnackbar::Error,
         true},
        {"engine error",
         [](int) -> QCoro::Task<bool> {
             // The co_return after the throw is never reached, but it makes the lambda a
             // coroutine. The exception is therefore stored in the task and surfaces when the task
             // is awaited, not when the action is called.
             throw ApiError("SSH_ERROR", "Permission denied");
             co_return true;
         },
         "Error: " + ApiError("SSH_ERROR", "Permission denied").text(), VXSnackbar::Error, true},
        {"other error",
         [](int) -> QCoro::Task<bool> {
             throw std::runtime_error("Bad state: Not connected to any server");
             co_return true;
         },
         "Error: Bad state: Not connected to any server", VXSnackbar::Error, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> modes;
        // Records the mode and passes on the task from the case's action. This wrapper is not a
        // coroutine itself; it holds its own copy of the action.
        FilePropertiesState s(script(0644), std::nullopt, [&modes, action = c.action](int mode) {
            modes.append(mode);
            return action(mode);
        });
        QSignalSpy finished(&s, &FilePropertiesState::applyFinished);
        s.startEditing();
        s.toggle(2);
        s.apply();
        // The answer is handled asynchronously, so message and flags are read only after
        // applyFinished.
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
        // 0744 is 7*64 + 4*8 + 4 = 484, the number the action receives.
        EXPECT_EQ(modes, QList<int>{0744}) << "the mode as an integer: 484";
        EXPECT_EQ(s.message(), c.message);
        EXPECT_EQ(s.messageTone(), c.tone);
        EXPECT_FALSE(s.saving());
        EXPECT_EQ(s.editing(), c.editingAfter);
        // Success ends editing and clears the change together. Failure leaves both set, so the
        // Apply button remains and the user can try again.
        EXPECT_EQ(s.changed(), c.editingAfter);
        EXPECT_EQ(s.octalText(), "744") << "the dialog keeps the bits it applied";
    }
}

TEST(FilePropertiesState, AfterASuccessfulApplyCancelReturnsToTheAppliedBits)
{
    FilePropertiesState s(script(0644), std::nullopt, [](int) -> QCoro::Task<bool> { co_return true; });
    QSignalSpy finished(&s, &FilePropertiesState::applyFinished);
    s.startEditing();
    s.toggle(2);
    s.apply();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    // The successful apply ended editing, so a new session must be started before a toggle is
    // accepted.
    s.startEditing();
    s.toggle(8);
    EXPECT_EQ(s.octalText(), "745");
    // The applied 0744 has become the baseline: others execute made it 0745, and cancel goes back
    // to 0744 rather than to the entry's original 0644.
    s.cancel();
    EXPECT_EQ(s.octalText(), "744");
}

TEST(FilePropertiesState, WhileSavingApplyReadsSavingAndNothingElseRuns)
{
    Gate gate;
    int calls = 0;
    // Suspends until the gate opens, which holds the state in its saving phase for as long as the
    // test needs.
    FilePropertiesState s(script(0644), std::nullopt, [&](int) -> QCoro::Task<bool> {
        ++calls;
        co_await qCoro(&gate, &Gate::released);
        co_return true;
    });
    QSignalSpy finished(&s, &FilePropertiesState::applyFinished);
    s.startEditing();
    s.toggle(2);
    s.apply();
    EXPECT_TRUE(s.saving());
    EXPECT_EQ(buttons(s), (QStringList{"Cancel", "Saving..."}));
    // These three calls must be ignored while saving. A second apply would raise calls to 2,
    // toggling group execute would give 0754, and cancel would return to 0644 and end editing.
    s.apply();
    s.toggle(5);
    s.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.octalText(), "744");
    EXPECT_TRUE(s.editing());
    Q_EMIT gate.released();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(s.saving());
    EXPECT_EQ(buttons(s), QStringList{"Close"});
}

TEST(FilePropertiesState, AnAnswerAfterTheDialogHasGoneGoesNowhere)
{
    Gate gate;
    bool answered = false;
    // Held by pointer so that it can be destroyed early, while the gate and the flag declared
    // before it live on.
    auto s = std::make_unique<FilePropertiesState>(script(0644), std::nullopt, [&](int) -> QCoro::Task<bool> {
        co_await qCoro(&gate, &Gate::released);
        answered = true;
        co_return true;
    });
    s->startEditing();
    s->toggle(2);
    s->apply();
    // Destroys the state while its action is suspended at the gate. The release then resumes an
    // action whose dialog no longer exists, and handling the answer must not touch the destroyed
    // state.
    s.reset();
    Q_EMIT gate.released();
    // Proves that the action ran past the gate, so the late answer really was produced.
    EXPECT_TRUE(waitUntil([&] { return answered; }));
}

TEST(FilePropertiesState, CopyPathPutsTheFullPathOnTheClipboard)
{
    FilePropertiesState s(script(), std::nullopt, {});
    s.copyPath();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/srv/app/deploy.sh");
    EXPECT_EQ(s.message(), "Path copied to clipboard");
}

#include "filepropertiesstate_test.moc"
