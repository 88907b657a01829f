// The transfers screen's state over a queue that keeps four lists: refresh
// with an announced record, the bulk actions with their confirmations, the
// per-tile actions and folder groups.
#include "fakequeue.h"
#include "features/transfers/transfersscreenstate.h"
#include "l10n/applocalizations.h"
#include "scripteddialogpresenter.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using testing_support::await;

namespace {

// Each test fills the queue lists and groups first and then calls open(), since the state does not
// exist until then. The callbacks handed over in open() capture this, so a Screen must stay where
// it is once opened.
struct Screen
{
    FakeQueue queue;
    std::shared_ptr<ScriptedDialogPresenter> dialogs = std::make_shared<ScriptedDialogPresenter>();
    QList<TransferItemGroup> groups;
    int backs = 0;
    // Declared last, so it is destroyed first, while the queue it points to and the members its
    // callbacks read still exist.
    std::unique_ptr<TransfersScreenState> state;

    void open()
    {
        // The confirmation texts are compared word for word in English, so the locale is fixed
        // before the state is built.
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        TransfersScreenState::Uses uses;
        uses.queue = &queue;
        uses.dialogs = dialogs;
        uses.back = [this] { ++backs; };
        // Returns a copy of whatever groups holds at the moment of the call.
        uses.groups = [this] { return groups; };
        uses.clock = [] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0)); };
        state = std::make_unique<TransfersScreenState>(std::move(uses));
    }

    // Flattens the tiles, in the order the state gives them, into "section:id" strings. One
    // comparison then checks section, order and id together: a1 among the active becomes
    // "active:a1", and a folded group reads "queued:g1@queued".
    QStringList tileIds() const
    {
        QStringList out;
        for (const TransferTile &t : state->tiles()->tiles())
            out.append(transferSectionName(t.section) + u':' + t.id);
        return out;
    }
};

} // namespace

TEST(TransfersScreenState, ReadsTheFourListsInSectionOrder)
{
    Screen s;
    s.queue.history = {record("h1", TransferStatus::completed), record("h2", TransferStatus::failed)};
    s.queue.paused = {record("p1", TransferStatus::paused, 10)};
    s.queue.queued = {record("q1", TransferStatus::queued)};
    s.queue.active = {record("a1", TransferStatus::transferring, 10)};
    s.open();
    EXPECT_EQ(s.tileIds(), (QStringList{"active:a1", "queued:q1", "paused:p1", "history:h1", "history:h2"}));
    EXPECT_EQ(s.state->activeCount(), 1);
    EXPECT_EQ(s.state->historyCount(), 2);
    EXPECT_EQ(s.state->firstSection(), u"active");
    EXPECT_TRUE(s.state->canPauseAll());
    EXPECT_TRUE(s.state->canResumeAll());
    EXPECT_TRUE(s.state->canCancelAll());
    EXPECT_TRUE(s.state->canClearHistory());
    EXPECT_FALSE(s.state->isEmpty());

    // With all four lists empty there is no first section to name, and the bulk actions checked
    // here are off.
    Screen empty;
    empty.open();
    EXPECT_TRUE(empty.state->isEmpty());
    EXPECT_EQ(empty.state->firstSection(), u"");
    EXPECT_FALSE(empty.state->canCancelAll());
    EXPECT_FALSE(empty.state->canClearHistory());
}

TEST(TransfersScreenState, AnnouncedRecordReplacesItsEntryAndAddsNothing)
{
    Screen s;
    s.queue.active = {record("a1", TransferStatus::transferring, 100), record("a2", TransferStatus::connecting)};
    s.queue.queued = {record("q1", TransferStatus::queued)};
    s.open();

    // Fresher than what the lists hold: it replaces the entry in its own list.
    TransferModel fresher = record("a1", TransferStatus::transferring, 700);
    // A second changed field shows that the whole record is taken over, not just its byte count.
    fresher.speedBytesPerSecond = 2048;
    // The queue's own list still says 100 bytes for a1, so the 700 expected below can only come
    // from the record passed in.
    s.state->refresh(fresher);
    ASSERT_EQ(s.state->active().size(), 2);
    EXPECT_EQ(s.state->active().at(0).transferredBytes, 700);
    EXPECT_EQ(s.state->active().at(0).speedBytesPerSecond, 2048);

    // A record whose list does not hold its id is not added anywhere.
    s.state->refresh(record("x9", TransferStatus::transferring, 1));
    // The record's status picks the list that is searched. q1 arrives as paused, the paused list
    // has no q1, and the entry among the queued keeps its old status.
    s.state->refresh(record("q1", TransferStatus::paused)); // q1 is not among the paused
    EXPECT_EQ(s.state->active().size(), 2);
    EXPECT_EQ(s.state->queuedCount(), 1);
    EXPECT_EQ(s.state->pausedCount(), 0);
    EXPECT_EQ(s.state->queued().at(0).status, TransferStatus::queued);
    EXPECT_EQ(s.tileIds(), (QStringList{"active:a1", "active:a2", "queued:q1"}));

    // The queue's announcement does the same.
    TransferModel tick = record("a2", TransferStatus::transferring, 300);
    s.queue.active[1] = record("a2", TransferStatus::connecting); // the lists lag behind
    // Connecting and transferring both belong to the active list, so a2 is found there although
    // its status differs. The 300 bytes come from the signal's record, as the queue's list still
    // holds the connecting one.
    Q_EMIT s.queue.transferUpdated(tick);
    EXPECT_EQ(s.state->active().at(1).status, TransferStatus::transferring);
    EXPECT_EQ(s.state->active().at(1).transferredBytes, 300);
}

TEST(TransfersScreenState, CancelAllAndClearHistoryAskFirst)
{
    Screen s;
    s.queue.active = {record("a1", TransferStatus::transferring)};
    // The two entries differ in their last argument, s1 and s2, so a history count of 0 after
    // clearing shows that both went.
    s.queue.history = {record("h1", TransferStatus::completed, 0, 1000, "s1"),
                       record("h2", TransferStatus::failed, 0, 1000, "s2")};
    s.open();

    // The answer is scripted before the flow starts, so the confirmation finds it ready and await
    // can finish.
    s.dialogs->answerConfirm(false);
    EXPECT_FALSE(await(s.state->cancelAllConfirmed()));
    s.dialogs->answerConfirm(false);
    EXPECT_FALSE(await(s.state->clearHistoryConfirmed()));
    // A declined confirmation must leave the queue untouched in both flows.
    EXPECT_TRUE(s.queue.calls.isEmpty());

    s.dialogs->answerConfirm(true);
    EXPECT_TRUE(await(s.state->cancelAllConfirmed()));
    s.dialogs->answerConfirm(true);
    EXPECT_TRUE(await(s.state->clearHistoryConfirmed()));
    // Every server's history, not one server's.
    EXPECT_EQ(s.queue.calls, (QStringList{"cancelAll", "clearHistory:*"}));
    EXPECT_EQ(s.state->historyCount(), 0);

    // Requests 0 and 1 are the declined ones; 2 and 3 are the accepted cancel and clear.
    const QList<ConfirmDialogRequest> &asked = s.dialogs->confirmRequests();
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[2].title, u"Cancel all transfers?");
    EXPECT_EQ(asked[2].message,
              u"Active, queued and paused transfers will be stopped. Partially transferred files stay as they are.");
    EXPECT_EQ(asked[2].confirmLabel, u"Cancel all");
    EXPECT_EQ(asked[3].title, u"Clear history?");
    EXPECT_EQ(asked[3].message,
              u"Completed, failed and cancelled transfers will be removed from the list. Files on disk are not affected.");
    EXPECT_EQ(asked[3].confirmLabel, u"Clear history");
}

TEST(TransfersScreenState, ScreenClosedWhileAskingDoesNothing)
{
    Screen s;
    s.queue.active = {record("a1", TransferStatus::transferring)};
    s.open();
    // A QCoro task starts running at once and stops at its first real wait, so the confirmation is
    // already pending on the next line.
    QCoro::Task<bool> flow = s.state->cancelAllConfirmed(); // waits for an answer
    ASSERT_EQ(s.dialogs->pendingConfirms(), 1);
    // Destroys the state while its coroutine is suspended. When the yes arrives, the flow must
    // notice this before using any member, give false and leave the queue alone, though the queue
    // itself still exists.
    s.state.reset();
    s.dialogs->answerConfirm(true);
    EXPECT_FALSE(await(std::move(flow)));
    EXPECT_TRUE(s.queue.calls.isEmpty());
}

TEST(TransfersScreenState, BulkAndTileActions)
{
    Screen s;
    s.queue.active = {record("a1", TransferStatus::transferring), record("a2", TransferStatus::connecting)};
    s.queue.paused = {record("p1", TransferStatus::paused)};
    s.queue.history = {record("h1", TransferStatus::failed), record("h2", TransferStatus::completed)};
    s.open();

    // Pausing and resuming everything goes out as one call per transfer, unlike cancelAll, which
    // is a single call. The fake only records pauses, so a1 and a2 stay active and resumeAll
    // reaches p1 alone.
    s.state->pauseAll();
    s.state->resumeAll();
    EXPECT_EQ(s.queue.calls, (QStringList{"pause:a1", "pause:a2", "resume:p1"}));

    s.queue.calls.clear();
    s.state->pause("a1");
    s.state->resume("p1");
    s.state->cancel("a2");
    s.state->retry("h1");
    s.state->retry("h2"); // completed: nothing to retry
    s.state->remove("h2");
    s.state->back();
    EXPECT_EQ(s.queue.calls,
              (QStringList{"pause:a1", "resume:p1", "cancel:a2", "retry:h1", "removeFromHistory:h2"}));
    // Removal is not announced: the state reads the lists again itself.
    EXPECT_EQ(s.tileIds(), (QStringList{"active:a1", "active:a2", "paused:p1", "history:h1"}));
    EXPECT_EQ(s.backs, 1);
}

TEST(TransfersScreenState, FolderGroupsFoldPerSection)
{
    Screen s;
    // The group's four files are spread over three lists, so it yields one tile per section that
    // holds some of them, with the section added to its id.
    s.groups = {TransferItemGroup{"g1", "site", TransferDirection::upload, {"f1", "f2", "f3", "f4"}}};
    s.queue.active = {record("f1", TransferStatus::transferring, 50, 100)};
    s.queue.queued = {record("f2", TransferStatus::queued), record("lone", TransferStatus::queued),
                      record("f3", TransferStatus::queued)};
    s.queue.history = {record("f4", TransferStatus::failed)};
    s.open();
    // The queued list is f2, lone, f3. The group's tile stands where its first file f2 was, ahead
    // of lone, and f3 folds into it.
    EXPECT_EQ(s.tileIds(), (QStringList{"active:g1@active", "queued:g1@queued", "queued:lone", "history:g1@history"}));
    const TransferTile *queued = &s.state->tiles()->tiles().at(1);
    // A tile carries only the files of its own section, in list order, so f1 and f4 are absent
    // here.
    EXPECT_EQ(queued->memberIds, (QStringList{"f2", "f3"}));

    // An action on a group's tile reaches each of its files in that section.
    s.state->cancel("g1@queued");
    s.state->retry("g1@history"); // only failed and cancelled files start again
    s.state->pause("g1@active");
    EXPECT_EQ(s.queue.calls, (QStringList{"cancel:f2", "cancel:f3", "retry:f4", "pause:f1"}));
}
