// The queue's logic over a gated fake engine: order and limits, stale
// attempts, retries, pause and resume with the part file, history, settings
// followed live, the stored state and how it comes back.
#include "base/store/box.h"
#include "core/platform/desktopnotifications.h"
#include "core/servers/serversrepository.h"
#include "core/settings/settingsnotifier.h"
#include "features/transfers/keepalive.h"
#include "features/transfers/localtarget.h"
#include "features/transfers/loginmanagerkeepalive.h"
#include "features/transfers/transferqueueservice.h"
#include "gatedengine.h"
#include "serverstestfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Writes each notification as "title | body" into a list owned by the test. The backend itself is
// moved into DesktopNotifications, so the pointer is how the test still sees what was shown.
class CountingBackend : public NotificationBackend
{
public:
    explicit CountingBackend(QStringList *shown) : m_shown(shown) {}
    QCoro::Task<void> initialise(QString) override { co_return; }
    QCoro::Task<void> show(QString title, QString body) override
    {
        m_shown->append(title + QStringLiteral(" | ") + body);
        co_return;
    }

private:
    QStringList *m_shown;
};

// Keeps start and stop in one list, so a test can check their order as well as their number.
class RecordingKeepAlive : public KeepAlive
{
public:
    void start(const QString &body) override { events.append(QStringLiteral("start ") + body); }
    void stop() override { events.append(QStringLiteral("stop")); }
    QStringList events;
};

// Runs the queue service against an engine whose operations the test ends by hand. SetUp stores
// one server, s1, but builds no queue: each test calls makeQueue when its settings, box content or
// engine are ready, and may call it again to play a restart.
class TransferQueueTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below already use registry.
        RegistryTest::SetUp();
        engine = std::make_shared<GatedEngine>();
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        ServerModel s = ServerModel::create(QStringLiteral("One"), QStringLiteral("127.0.0.1"), 2222,
                                            QStringLiteral("u"), Protocol::sftp, AuthMethod::password);
        // The records built by download name the server s1, so the stored server has to carry that
        // id or they would fail with "Server not found".
        s.id = QStringLiteral("s1");
        await(registry.get(serversRepositoryProvider)->saveServerWithPassword(s, {QStringLiteral("pw"), {}}));
        ASSERT_TRUE(local.isValid());
        notifications = std::make_unique<DesktopNotifications>(std::make_unique<CountingBackend>(&shown));
    }
    void TearDown() override
    {
        // The queue holds services taken from registry, so it is let go before the base class
        // tears down.
        queue.reset();
        RegistryTest::TearDown();
    }

    std::shared_ptr<TransferQueueService> makeQueue(bool withBox = true)
    {
        TransferQueueService::Uses uses;
        uses.logger = logger;
        // Passed as a function that reads the fixture's member when called, so the queue gets
        // whatever engine is set at that moment.
        uses.engine = [this] { return std::shared_ptr<TransferEngine>(engine); };
        uses.servers = registry.get(serversRepositoryProvider);
        uses.keychain = registry.get(keychainServiceProvider);
        // Every queue of a test opens the box of the same name, which is how a second queue finds
        // what the first one wrote.
        uses.box = withBox ? store->openBox(TransferQueueService::boxName) : nullptr;
        uses.settings = registry.get(settingsProvider);
        uses.notifications = notifications.get();
        uses.keepAlive = keepAlive;
        // Times short enough for a test. The tests below count on these numbers: retries wait for
        // multiples of 25 ms, a write comes after 30 ms of quiet or 150 ms at the latest.
        uses.timing = {.pollMs = 20, .persistDebounceMs = 30, .persistMaxWaitMs = 150, .retryUnitMs = 25};
        return std::make_shared<TransferQueueService>(std::move(uses));
    }

    // The name serves for the record, for the target in the temporary folder and for the remote
    // path under /r/, so startedNames can give it back. The default size of 100 is what tests pass
    // to finish for a whole file.
    TransferModel download(const QString &name, qint64 size = 100, TransferPriority priority = TransferPriority::normal)
    {
        TransferModel r = TransferModel::download(name, local.filePath(name), QStringLiteral("/r/") + name,
                                                  QStringLiteral("s1"), size);
        r.priority = priority;
        return r;
    }

    // Spins until `id` has an engine operation that is still running.
    std::shared_ptr<GatedEngine::Operation> runningOp(const QString &id)
    {
        std::shared_ptr<GatedEngine::Operation> op;
        // The check on ended matters after a failure: until the retry starts, last still returns
        // the old operation. The result of the wait is not looked at, so after a time-out the
        // caller gets what was seen last, or null if the id never started.
        waitUntil([&] {
            op = engine->last(id);
            return op && !op->ended;
        });
        return op;
    }

    // Returns a copy, so a result held by a test does not follow later changes. Call it again to
    // see the present state.
    std::optional<TransferModel> inHistory(const QString &id)
    {
        for (const TransferModel &r : queue->historyTransfers())
            if (r.id == id) return r;
        return std::nullopt;
    }

    // The engine appends an operation when it starts and keeps it after its end, so this is the
    // full order of starts and not the list of what is running.
    QStringList startedNames() const
    {
        QStringList names;
        for (const auto &op : engine->operations) names.append(QFileInfo(op->remotePath).fileName());
        return names;
    }

    std::shared_ptr<GatedEngine> engine;
    // Reset by tests to play the end of the process; the engine, the box and the settings live on.
    std::shared_ptr<TransferQueueService> queue;
    std::shared_ptr<RecordingKeepAlive> keepAlive = std::make_shared<RecordingKeepAlive>();
    std::unique_ptr<DesktopNotifications> notifications;
    QStringList shown;
    QTemporaryDir local;
};

TEST_F(TransferQueueTest, ConcurrencyLimitAndPriorityOrder)
{
    queue = makeQueue();
    QList<TransferModel> records;
    for (int i = 0; i < 5; ++i) records.append(download(QStringLiteral("n%1").arg(i)));
    for (const TransferModel &r : records) queue->enqueue(r);
    // Three run and two wait: this is the limit in force before the test sets one.
    ASSERT_TRUE(waitUntil([&] { return engine->running() == 3; }));
    EXPECT_EQ(queue->activeTransfers().size(), 3);
    EXPECT_EQ(queue->queuedTransfers().size(), 2);

    // A high one behind the waiting normal ones starts next.
    const TransferModel high = download(QStringLiteral("high"), 100, TransferPriority::high);
    queue->enqueue(high);
    // Ending n0 frees one slot. The high record takes it although n3 and n4 were added earlier.
    engine->finish(engine->last(records[0].id), 100);
    ASSERT_TRUE(waitUntil([&] { return engine->last(high.id) != nullptr; }));
    EXPECT_EQ(startedNames(), (QStringList{"n0", "n1", "n2", "high"}));

    // Raising the limit is enough to start the waiting ones. Running are then n1, n2, high, n3 and
    // n4, with n3 and n4 in the order they were added.
    queue->setMaxConcurrent(5);
    EXPECT_TRUE(waitUntil([&] { return engine->running() == 5; }));
    EXPECT_EQ(startedNames().mid(4), (QStringList{"n3", "n4"}));
    // The limit is held between 1 and 10: 0 becomes 1 and 12 becomes 10.
    queue->setMaxConcurrent(0);
    EXPECT_EQ(queue->maxConcurrent(), 1);
    queue->setMaxConcurrent(12);
    EXPECT_EQ(queue->maxConcurrent(), 10);

    // The .part is renamed over the target only once whole.
    EXPECT_EQ(engine->last(records[0].id)->localPath, records[0].localPath + QStringLiteral(".part"));
    ASSERT_TRUE(waitUntil([&] { return inHistory(records[0].id).has_value(); }));
    EXPECT_EQ(localtarget::fileSize(records[0].localPath), qint64(100));
    EXPECT_FALSE(QFile::exists(records[0].localPath + QStringLiteral(".part")));
    // n1 is still running, so its bytes belong in the part file and the target must not exist yet.
    EXPECT_FALSE(QFile::exists(records[1].localPath));
}

TEST_F(TransferQueueTest, AnAbandonedAttemptNeverOverwritesTheNewOne)
{
    queue = makeQueue();
    const TransferModel r = download(QStringLiteral("a.bin"), 100);
    queue->enqueue(r);
    const auto first = runningOp(r.id);
    ASSERT_TRUE(first);

    // Cancelled and retried at once: the old operation is still running.
    queue->cancel(r.id);
    // The record is in the history as soon as cancel returns; it does not wait for the engine,
    // whose operation is still open.
    ASSERT_TRUE(inHistory(r.id));
    EXPECT_EQ(inHistory(r.id)->status, TransferStatus::cancelled);
    // The retry keeps the id, so both attempts would use the same part file. The new one therefore
    // has to wait for the old one to end.
    queue->retry(r.id);
    ASSERT_TRUE(
        waitUntil([&] { return loggedContaining(QStringLiteral("Waiting for the previous attempt of a.bin")); }));

    // The old one ends with part of the file: only the new attempt goes on.
    engine->writeOnFinish = false;
    engine->finish(first, 40);
    std::shared_ptr<GatedEngine::Operation> second;
    // The condition stores the operation it finds, so second is set once the wait succeeds.
    // Comparing with first is needed because last returns the old one until the new one starts.
    ASSERT_TRUE(waitUntil([&] {
        second = engine->last(r.id);
        return second != first;
    }));
    // The end of the old operation must not be booked as the end of the transfer, which by now
    // belongs to the second attempt.
    EXPECT_FALSE(inHistory(r.id).has_value());
    ASSERT_EQ(queue->activeTransfers().size(), 1);
    EXPECT_EQ(queue->activeTransfers().first().status, TransferStatus::transferring);

    engine->writeOnFinish = true;
    engine->finish(second, 100);
    ASSERT_TRUE(waitUntil([&] { return inHistory(r.id).has_value(); }));
    EXPECT_EQ(inHistory(r.id)->status, TransferStatus::completed);
    EXPECT_EQ(inHistory(r.id)->transferredBytes, 100);
    int copies = 0;
    for (const TransferModel &h : queue->historyTransfers()) copies += h.id == r.id ? 1 : 0;
    // The cancelled entry has to go when the transfer is retried; otherwise the id would be in the
    // history twice, once cancelled and once completed.
    EXPECT_EQ(copies, 1);
}

TEST_F(TransferQueueTest, RetriesAfterAGrowingDelayThenFails)
{
    queue = makeQueue();
    QList<qint64> retryCounts;
    // Notes the retry count each time the record goes back to queued. The first enqueue has a
    // count of 0 and is left out.
    QObject::connect(queue.get(), &TransferQueue::transferUpdated, [&](const TransferModel &m) {
        if (m.status == TransferStatus::queued && m.retryCount > 0) retryCounts.append(m.retryCount);
    });
    const TransferModel r = download(QStringLiteral("f.bin"));
    queue->enqueue(r);
    QList<qint64> waits;
    // Four rounds: the first attempt and three retries.
    for (int i = 0; i < 4; ++i) {
        const auto op = runningOp(r.id);
        ASSERT_TRUE(op) << i;
        QElapsedTimer timer;
        timer.start();
        engine->fail(op, ApiError(QStringLiteral("CONNECTION_FAILED"), QStringLiteral("Connection lost")));
        // After the fourth failure no new operation comes, so waiting for one would run into the
        // time-out.
        if (i < 3) {
            ASSERT_TRUE(waitUntil([&] { return engine->last(r.id) != op; }));
            waits.append(timer.elapsed());
        }
    }
    ASSERT_TRUE(waitUntil([&] { return inHistory(r.id).has_value(); }));
    EXPECT_EQ(inHistory(r.id)->status, TransferStatus::failed);
    // The stored message is the error's text followed by its code in brackets.
    EXPECT_EQ(inHistory(r.id)->errorMessage, QStringLiteral("Connection lost (CONNECTION_FAILED)"));
    EXPECT_EQ(retryCounts, (QList<qint64>{1, 2, 3}));
    // 2, 4 and 6 units of 25 ms (coarse timers may fire 5 % early).
    ASSERT_EQ(waits.size(), 3);
    // The nominal waits are 50, 100 and 150 ms; less 5 % that is 47.5, 95 and 142.5, cut to whole
    // milliseconds.
    EXPECT_GE(waits[0], 47);
    EXPECT_GE(waits[1], 95);
    EXPECT_GE(waits[2], 142);
    EXPECT_LT(waits[0], waits[1]);
    EXPECT_LT(waits[1], waits[2]);
    // The last wait is 6 * 25 ms, which the log gives as 0.15 seconds.
    EXPECT_TRUE(logged(LogLevel::warning, QStringLiteral("Retrying transfer: f.bin (attempt 3/3 in 0.15s)")));
    // One notification in total: the three failures that led to a retry must not have shown one,
    // or the count would be past 1 by now.
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown.first(), QStringLiteral("Transfer failed | f.bin could not be transferred"));
}

TEST_F(TransferQueueTest, NoRetryWhenSwitchedOffOrNotWanted)
{
    queue = makeQueue();
    // Changed after the queue was built, so the queue has to follow the setting and not a value it
    // read at the start.
    registry.get(settingsProvider)->setAutoRetryFailedTransfers(false);
    EXPECT_FALSE(queue->autoRetry());
    const TransferModel a = download(QStringLiteral("a"));
    queue->enqueue(a);
    engine->fail(runningOp(a.id), ApiError(QStringLiteral("IO_ERROR"), QStringLiteral("disk")));
    ASSERT_TRUE(waitUntil([&] { return inHistory(a.id).has_value(); }));
    EXPECT_EQ(inHistory(a.id)->status, TransferStatus::failed);

    // Switched on again, so that for b the record's own retryOnFailure is what prevents the retry.
    registry.get(settingsProvider)->setAutoRetryFailedTransfers(true);
    TransferModel b = download(QStringLiteral("b"));
    b.retryOnFailure = false;
    queue->enqueue(b);
    engine->fail(runningOp(b.id), ApiError(QStringLiteral("IO_ERROR"), QStringLiteral("disk")));
    ASSERT_TRUE(waitUntil([&] { return inHistory(b.id).has_value(); }));
    EXPECT_EQ(inHistory(b.id)->retryCount, 0);
}

TEST_F(TransferQueueTest, SettingsAreFollowedLive)
{
    queue = makeQueue();
    auto settings = registry.get(settingsProvider);
    settings->setMaxConcurrentTransfers(5);
    EXPECT_EQ(queue->maxConcurrent(), 5);
    // Two settings change in one update, and the queue must pick up both from it.
    settings->update([](SettingsModel s) {
        s.maxRetryAttempts = 7;
        s.locale = QStringLiteral("fr");
        return s;
    });
    EXPECT_EQ(queue->maxRetryAttempts(), 7);
    EXPECT_EQ(queue->localeCode(), QStringLiteral("fr"));
    settings->setShowTransferNotifications(false);
    EXPECT_FALSE(queue->notificationsEnabled());
    // Switched back on, or the transfer below would show nothing to check the language with.
    settings->setShowTransferNotifications(true);

    // Notifications speak the chosen language.
    const TransferModel r = download(QStringLiteral("doc.txt"), 10);
    queue->enqueue(r);
    engine->finish(runningOp(r.id), 10);
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown.first(), QStringLiteral("Transfert terminé | doc.txt a été transféré"));
}

TEST_F(TransferQueueTest, PauseKeepsThePartAndResumeContinuesFromIt)
{
    queue = makeQueue();
    const TransferModel r = download(QStringLiteral("big.iso"), 100);
    queue->enqueue(r);
    const auto first = runningOp(r.id);
    {
        // Puts 40 bytes into the part file through a second handle, as the gated engine writes
        // nothing until finish. The inner block closes the file, so the bytes are on disk before
        // pause looks at the size.
        QFile part(first->localPath);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(40, 'x'));
    }
    queue->pause(r.id);
    ASSERT_EQ(queue->pausedTransfers().size(), 1);
    // The engine has reported no progress for this transfer, so the 40 comes from the size of the
    // part file.
    EXPECT_EQ(queue->pausedTransfers().first().transferredBytes, 40);
    EXPECT_EQ(queue->pausedTransfers().first().status, TransferStatus::paused);

    queue->resume(r.id);
    ASSERT_TRUE(
        waitUntil([&] { return loggedContaining(QStringLiteral("Waiting for the previous attempt of big.iso")); }));
    EXPECT_EQ(engine->operations.size(), 1); // never two operations of one transfer at once
    // Ends the paused operation. Its error belongs to an attempt that was given up, so it must not
    // fail the transfer; it just clears the way for the resumed one.
    engine->fail(first, ApiError(QStringLiteral("CONNECTION_FAILED"), QStringLiteral("gone")));
    const auto second = runningOp(r.id);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->offset, 40u);
    EXPECT_TRUE(logged(LogLevel::info, QStringLiteral("Resuming download big.iso from byte 40")));
    // A resumed transfer keeps its id and refers to itself as the original.
    EXPECT_EQ(queue->activeTransfers().first().originalTransferId, r.id);
    // The gated engine writes from the start of the file whatever the offset, so the part ends up
    // with 100 bytes and passes as whole.
    engine->finish(second, 100);
    ASSERT_TRUE(waitUntil([&] { return inHistory(r.id).has_value(); }));
    EXPECT_EQ(inHistory(r.id)->status, TransferStatus::completed);
    EXPECT_TRUE(inHistory(r.id)->isResume);
}

TEST_F(TransferQueueTest, PausedOperationThatFinishedCompletesWithoutANewCall)
{
    queue = makeQueue();
    const TransferModel r = download(QStringLiteral("done.bin"), 100);
    queue->enqueue(r);
    const auto first = runningOp(r.id);
    queue->pause(r.id);
    // Resumed while the first operation is still open, so the queue has to wait for it and then
    // look at what it left behind.
    queue->resume(r.id);
    engine->finish(first, 100);
    ASSERT_TRUE(waitUntil([&] { return inHistory(r.id).has_value(); }));
    EXPECT_EQ(inHistory(r.id)->status, TransferStatus::completed);
    // The whole file was there when the old operation ended, so a second download would have
    // repeated finished work.
    EXPECT_EQ(engine->operations.size(), 1);
    EXPECT_EQ(localtarget::fileSize(r.localPath), qint64(100));
}

TEST_F(TransferQueueTest, RefusedNamesAndMissingServers)
{
    queue = makeQueue();
    // What counts is the last part of the remote path: two dots, backslashes, a drive letter, a
    // line break, and nothing at all after the closing slash.
    for (const char *remote : {"/srv/..", "/srv/a\\..\\b", "/srv/C:evil", "/srv/line\nbreak", "/srv/"}) {
        const EnqueueOutcome outcome =
            queue->enqueueDownload(QStringLiteral("s1"), QString::fromUtf8(remote), local.path(), 10);
        EXPECT_FALSE(outcome.ok()) << remote;
        EXPECT_FALSE(outcome.error.isEmpty()) << remote;
    }
    // A refused name leaves no trace in the queue: the caller learns of it from the outcome alone.
    EXPECT_TRUE(queue->queuedTransfers().isEmpty());
    EXPECT_TRUE(engine->operations.isEmpty());

    // A record handed in (or stored) with a path that leaves its folder.
    TransferModel sneaky = download(QStringLiteral("x"));
    // enqueue takes a ready record and returns nothing, so this refusal cannot come back as an
    // outcome. It shows as a failed entry in the history.
    sneaky.localPath = local.path() + QStringLiteral("/../x");
    queue->enqueue(sneaky);
    ASSERT_TRUE(waitUntil([&] { return inHistory(sneaky.id).has_value(); }));
    EXPECT_EQ(inHistory(sneaky.id)->status, TransferStatus::failed);
    EXPECT_TRUE(inHistory(sneaky.id)->errorMessage->startsWith(QStringLiteral("Refused local path")));

    // A server that does not exist is not noticed here: the outcome is ok and the transfer fails
    // when its turn comes.
    const EnqueueOutcome ok =
        queue->enqueueDownload(QStringLiteral("gone"), QStringLiteral("/srv/a.txt"), local.path(), 5);
    ASSERT_TRUE(ok.ok());
    ASSERT_TRUE(waitUntil([&] { return inHistory(*ok.id).has_value(); }));
    EXPECT_EQ(inHistory(*ok.id)->errorMessage, QStringLiteral("Server not found: gone"));
    // Trying again would not bring the server back, so this failure uses up no retries even though
    // retrying is on by default.
    EXPECT_EQ(inHistory(*ok.id)->retryCount, 0);
    // The target is the chosen folder plus the last part of the remote path.
    EXPECT_EQ(inHistory(*ok.id)->localPath, local.path() + QStringLiteral("/a.txt"));
    // Neither the bad local path nor the missing server may get as far as the engine.
    EXPECT_TRUE(engine->operations.isEmpty());
}

TEST_F(TransferQueueTest, HistoryKeepsTheNewest500AndClearsPerServer)
{
    queue = makeQueue();
    QString firstId;
    for (int i = 0; i < 505; ++i) {
        TransferModel r = download(QStringLiteral("h%1").arg(i));
        // No server has either of these ids, so the records fail without an engine operation and
        // fill the history with nothing for the test to finish.
        r.serverId = i % 2 ? QStringLiteral("odd") : QStringLiteral("even");
        if (i == 0) firstId = r.id;
        queue->enqueue(r);
    }
    ASSERT_TRUE(
        waitUntil([&] { return queue->historyTransfers().size() == 500 && queue->activeTransfers().isEmpty(); }));
    EXPECT_FALSE(inHistory(firstId).has_value());
    queue->clearHistory(QStringLiteral("odd"));
    // Of the numbers 0 to 504, the five oldest, 0 to 4, are dropped. That takes three even and two
    // odd ones and leaves 250 of each.
    EXPECT_EQ(queue->historyTransfers().size(), 250);
    for (const TransferModel &r : queue->historyTransfers()) EXPECT_EQ(r.serverId, QStringLiteral("even"));
}

TEST_F(TransferQueueTest, KeepAliveWhileBusy)
{
    queue = makeQueue();
    const TransferModel r = download(QStringLiteral("k"), 1);
    queue->enqueue(r);
    engine->finish(runningOp(r.id), 1);
    // Two events for the whole run: start when the transfer begins and stop when nothing is left.
    // The text of start is what the platform may show to the user.
    ASSERT_TRUE(waitUntil([&] { return keepAlive->events.size() == 2; }));
    EXPECT_EQ(keepAlive->events, (QStringList{QStringLiteral("start Transferring files…"), QStringLiteral("stop")}));
}

TEST_F(TransferQueueTest, ARestartBringsTheSameTransfersBack)
{
    queue = makeQueue();
    // With one slot, waiting.bin has to stay queued behind active.bin, which gives the stored list
    // one entry in each state.
    registry.get(settingsProvider)->setMaxConcurrentTransfers(1);
    const TransferModel active = download(QStringLiteral("active.bin"), 100);
    const TransferModel waiting = download(QStringLiteral("waiting.bin"), 100);
    const TransferModel paused = download(QStringLiteral("paused.bin"), 100);
    const TransferModel done = download(QStringLiteral("done.bin"), 1);
    queue->enqueue(done);
    engine->finish(runningOp(done.id), 1);
    ASSERT_TRUE(waitUntil([&] { return inHistory(done.id).has_value(); }));
    queue->enqueue(paused);
    const auto pausedOp = runningOp(paused.id);
    // Pausing frees the slot, so active.bin can start although this transfer is not finished.
    queue->pause(paused.id);
    engine->fail(pausedOp, ApiError(QStringLiteral("X"), QStringLiteral("abandoned")));
    queue->enqueue(active);
    const auto activeOp = runningOp(active.id);
    {
        // The 30 bytes on disk are what the next start has to find; the stored record does not
        // need to know them.
        QFile part(activeOp->localPath);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(30, 'x'));
    }
    queue->enqueue(waiting);
    // Writes at once instead of after the debounce, so the box holds this exact state when it is
    // read on the next line.
    queue->persistNow();
    const QVariant stored = store->openBox(TransferQueueService::boxName)->get(TransferQueueService::listKey);
    queue.reset(); // the process ends (dispose writes nothing newer)

    // Drops the log of the first queue, so the checks below see what the second one says.
    lines.clear();
    queue = makeQueue();
    EXPECT_TRUE(queue->activeTransfers().isEmpty());
    EXPECT_TRUE(queue->queuedTransfers().isEmpty());
    QStringList ids;
    for (const TransferModel &r : queue->pausedTransfers()) {
        ids.append(r.id);
        EXPECT_EQ(r.status, TransferStatus::paused);
    }
    // Everything unfinished comes back paused, in the order active, waiting, paused.
    EXPECT_EQ(ids, (QStringList{active.id, waiting.id, paused.id}));
    EXPECT_EQ(queue->pausedTransfers().first().transferredBytes, 30);
    // The two that were running or waiting were stopped by the end of the process and may be
    // resumed automatically. The one the user paused is not among them and stays paused until
    // asked for.
    EXPECT_EQ(queue->pausedBySystem(), (QSet<QString>{active.id, waiting.id}));
    ASSERT_EQ(queue->historyTransfers().size(), 1);
    EXPECT_EQ(queue->historyTransfers().first().id, done.id);
    EXPECT_TRUE(logged(LogLevel::info,
                       QStringLiteral("Restored 1 finished and 3 interrupted transfers (2 resumable automatically)")));

    // The stored text itself is what the next start reads.
    const QJsonArray list = QJsonDocument::fromJson(stored.toString().toUtf8()).array();
    ASSERT_EQ(list.size(), 4);
    // The text keeps the states as they were, transferring and queued included. Turning them into
    // paused is done when the list is read, which is how the reader can tell the two kinds of
    // pause apart.
    EXPECT_EQ(list.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("transferring"));
    EXPECT_EQ(list.at(1).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("queued"));
    EXPECT_EQ(list.at(2).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("paused"));
    EXPECT_EQ(list.at(3).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("completed"));

    // Resumed after the restart, the download continues from its part.
    queue->resume(active.id);
    const auto again = runningOp(active.id);
    // The part file outlived the restart and gives the position: 30 bytes.
    EXPECT_EQ(again->offset, 30u);
}

TEST_F(TransferQueueTest, LoadRulesPruneAndKeepUnreadableEntriesAside)
{
    auto box = store->openBox(TransferQueueService::boxName);
    // Gives the stored JSON of a transfer that ended the given number of days ago, so a test can
    // age an entry without waiting.
    auto finished = [](const QString &id, int daysAgo, const char *status) {
        TransferModel r = TransferModel::download(QStringLiteral("f"), QStringLiteral("/l/f"), QStringLiteral("/r/f"),
                                                  QStringLiteral("s1"), 1);
        r.id = id;
        r.status = *transferStatusFromName(QString::fromLatin1(status));
        // In 64 bits because 31 days are about 2.7 million million microseconds, far beyond what
        // an int holds.
        r.completedAt = IsoDateTime::fromMicroseconds(IsoDateTime::now().microsecondsSinceEpoch() -
                                                      qint64(daysAgo) * 24 * 3600 * 1000000LL);
        return QString::fromUtf8(r.toJson());
    };
    // A status name that the record does not know, in an object that is otherwise complete.
    const QString running = QStringLiteral(
        R"({"id":"r","serverId":"s1","direction":"upload","localPath":"/l","remotePath":"/r","fileName":"f","totalBytes":1,"status":"running"})");
    // Four entries: one 31 days old, one a day old, the unknown status, and a bare number. One
    // survives, so the log below counts three as pruned: the old one and the two unreadable ones.
    const QString text = QStringLiteral("[") + finished(QStringLiteral("old"), 31, "failed") + QLatin1Char(',') +
                         finished(QStringLiteral("new"), 1, "completed") + QLatin1Char(',') + running +
                         QStringLiteral(",42]");
    box->put(TransferQueueService::listKey, text);
    queue = makeQueue();
    EXPECT_EQ(queue->historyTransfers().size(), 1);
    EXPECT_TRUE(logged(LogLevel::info, QStringLiteral("Restored 1 finished and 0 interrupted transfers (0 resumable "
                                                      "automatically) (3 pruned)")));
    QStringList kept;
    for (const QString &key : box->keys())
        if (key.startsWith(TransferQueueService::unreadableKeyPrefix)) kept.append(box->get(key).toString());
    // Kept as JSON of the same content (the member order may differ).
    kept.sort();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0], QStringLiteral("42"));
    EXPECT_EQ(QJsonDocument::fromJson(kept[1].toUtf8()), QJsonDocument::fromJson(running.toUtf8()));
    // The rewrite leaves only what was read.
    ASSERT_TRUE(waitUntil([&] {
        return QJsonDocument::fromJson(box->get(TransferQueueService::listKey).toString().toUtf8()).array().size() == 1;
    }));

    // With 0 days nothing is dropped for age; 600 keep the newest 500.
    queue.reset();
    QStringList many;
    // Ages run from 0 to 89 days, past the 31 that was too old above, so with the age rule still
    // on, more than 100 would go.
    for (int i = 0; i < 600; ++i) many.append(finished(QStringLiteral("m%1").arg(i), i % 90, "completed"));
    box->put(TransferQueueService::listKey, QStringLiteral("[") + many.join(QLatin1Char(',')) + QLatin1Char(']'));
    registry.get(settingsProvider)->setClearHistoryAfterDays(0);
    queue = makeQueue();
    EXPECT_EQ(queue->historyTransfers().size(), 500);
    EXPECT_TRUE(loggedContaining(QStringLiteral("(100 pruned)")));

    // Not JSON: nothing restored, logged, and the text kept.
    queue.reset();
    lines.clear();
    box->put(TransferQueueService::listKey, QStringLiteral("{not json"));
    queue = makeQueue();
    EXPECT_TRUE(queue->historyTransfers().isEmpty());
    EXPECT_TRUE(loggedContaining(QStringLiteral("Could not restore the transfer queue")));
    bool keptWhole = false;
    // Looks for this exact text, because entries set aside by the first part of the test may still
    // be in the box under the same prefix.
    for (const QString &key : box->keys())
        keptWhole |= key.startsWith(TransferQueueService::unreadableKeyPrefix) &&
                     box->get(key).toString() == QStringLiteral("{not json");
    EXPECT_TRUE(keptWhole);
}

TEST_F(TransferQueueTest, WritesAreDebounced)
{
    queue = makeQueue();
    auto box = store->openBox(TransferQueueService::boxName);
    const TransferModel r = download(QStringLiteral("d"));
    queue->enqueue(r);
    // Nothing has waited since enqueue, so a write found here could only have been made inside
    // that call.
    EXPECT_FALSE(box->containsKey(TransferQueueService::listKey)); // not at once
    ASSERT_TRUE(waitUntil([&] { return box->containsKey(TransferQueueService::listKey); }));
    EXPECT_TRUE(box->get(TransferQueueService::listKey).toString().contains(r.id));
}

TEST_F(TransferQueueTest, UploadResumePositions)
{
    ServerModel ftpServer = ServerModel::create(QStringLiteral("Two"), QStringLiteral("127.0.0.1"), 2121,
                                                QStringLiteral("u"), Protocol::ftp, AuthMethod::password);
    // A second server, reached by FTP, as the two protocols resume uploads by different rules
    // after a restart.
    ftpServer.id = QStringLiteral("f1");
    await(registry.get(serversRepositoryProvider)->saveServerWithPassword(ftpServer, {QStringLiteral("pw"), {}}));
    const QString source = local.filePath(QStringLiteral("up.bin"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'u'));
    }
    queue = makeQueue();
    const EnqueueOutcome sftpUp = queue->enqueueUpload(QStringLiteral("s1"), source, QStringLiteral("/r"));
    // The folder ends in a slash here and not in the call above; both must lead to /r/up.bin
    // without a doubled slash.
    const EnqueueOutcome ftpUp = queue->enqueueUpload(QStringLiteral("f1"), source, QStringLiteral("/r/"));
    ASSERT_TRUE(sftpUp.ok() && ftpUp.ok());
    EXPECT_EQ(runningOp(*sftpUp.id)->remotePath, QStringLiteral("/r/up.bin"));
    EXPECT_EQ(runningOp(*ftpUp.id)->remotePath, QStringLiteral("/r/up.bin"));

    // Paused and resumed in the same run: the remote size is the position,
    // unless the remote file is already as large as the local one.
    struct Case
    {
        std::uint64_t remote;
        std::uint64_t offset;
    } cases[] = {{40, 40}, {100, 0}, {0, 0}};
    for (const Case &c : cases) {
        engine->remoteFileSize = c.remote;
        // In the second and third round this is the operation that the round before started, so
        // each case pauses and resumes the same transfer.
        const auto op = runningOp(*sftpUp.id);
        queue->pause(*sftpUp.id);
        // Ends the paused operation, as the resumed one does not start while it is open.
        engine->fail(op, ApiError(QStringLiteral("X"), QStringLiteral("abandoned")));
        queue->resume(*sftpUp.id);
        std::shared_ptr<GatedEngine::Operation> next;
        ASSERT_TRUE(waitUntil([&] {
            next = engine->last(*sftpUp.id);
            return next != op;
        }));
        EXPECT_EQ(next->offset, c.offset) << c.remote;
    }

    // After the end of a run, an SFTP upload starts again from byte 0 (its
    // segments may have left gaps below the remote size); FTP streams resume.
    queue->persistNow();
    // The engine and its operations outlive the queue, so these two pointers serve to tell an
    // operation of the new run from the last one of the old.
    const auto oldSftp = engine->last(*sftpUp.id), oldFtp = engine->last(*ftpUp.id);
    queue.reset();
    queue = makeQueue();
    engine->remoteFileSize = 40;
    // After a restart both uploads are back as paused, so nothing moves until they are resumed.
    queue->resume(*sftpUp.id);
    queue->resume(*ftpUp.id);
    ASSERT_TRUE(waitUntil([&] { return engine->last(*sftpUp.id) != oldSftp && engine->last(*ftpUp.id) != oldFtp; }));
    EXPECT_EQ(engine->last(*sftpUp.id)->offset, 0u);
    // Same remote size for both servers, 40, and still two answers: the protocol and the restart
    // decide, not the size alone.
    EXPECT_EQ(engine->last(*ftpUp.id)->offset, 40u);
    EXPECT_TRUE(
        logged(LogLevel::info, QStringLiteral("Uploading up.bin from the start: the last run ended during it")));
    EXPECT_TRUE(logged(LogLevel::info, QStringLiteral("Resuming upload up.bin from byte 40")));
}

TEST_F(TransferQueueTest, UnreadableUploadSourceIsRefused)
{
    queue = makeQueue();
    // The source is looked at when the upload is added, so the caller hears of the problem from
    // the outcome and no record has to fail later.
    const EnqueueOutcome outcome =
        queue->enqueueUpload(QStringLiteral("s1"), local.filePath(QStringLiteral("missing")), QStringLiteral("/r"));
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("missing")));
}

TEST_F(TransferQueueTest, KeepAliveWithoutALoginManagerSaysSoOnce)
{
    // The test runs with no system bus, or one without a login manager.
    LoginManagerKeepAlive keep(logger);
    keep.start(QStringLiteral("Transferring files…"));
    ASSERT_TRUE(waitUntil([&] { return loggedContaining(QStringLiteral("[KeepAlive] No login manager")); }));
    // Stopping and starting again must not bring the message back: it is given once per object,
    // not once per start.
    keep.stop();
    keep.start(QStringLiteral("again"));
    // There is no event to wait for when nothing should happen, so the loop runs for a while to
    // give a second message the chance to appear.
    testing_support::spin(std::chrono::milliseconds(200));
    int said = 0;
    for (const auto &l : lines) said += l.message.contains(QStringLiteral("[KeepAlive] No login manager")) ? 1 : 0;
    EXPECT_EQ(said, 1);
    EXPECT_FALSE(keep.holdsLock());
}

TEST_F(TransferQueueTest, ProgressCannotHoldBackWritesForever)
{
    queue = makeQueue();
    auto box = store->openBox(TransferQueueService::boxName);
    const TransferModel running = download(QStringLiteral("long.iso"), 1 << 30);
    queue->enqueue(running);
    // Waits for the operation to run, since the progress below is looked up by its id.
    runningOp(running.id);
    // Progress more often than the 30 ms debounce, for as long as the test looks.
    QTimer moving;
    std::uint64_t bytes = 0;
    // The numbers change every 5 ms and the queue polls every 20 ms, so each poll finds something
    // new and 30 ms of quiet do not come about.
    QObject::connect(&moving, &QTimer::timeout, [&] { engine->progress[running.id] = {bytes += 1000, 1u << 30}; });
    moving.start(5);
    // Lets progress flow before the second record is added, so that one arrives while writes are
    // already being put off.
    testing_support::spin(std::chrono::milliseconds(100));
    const TransferModel added = download(QStringLiteral("added.bin"));
    queue->enqueue(added);
    // Written within the longest wait (150 ms here), progress or not.
    EXPECT_TRUE(waitUntil([&] { return box->get(TransferQueueService::listKey).toString().contains(added.id); },
                          std::chrono::milliseconds(1000)));
}

TEST_F(TransferQueueTest, RetriedWhileTheOldOperationStillWrites)
{
    queue = makeQueue();
    const TransferModel r = download(QStringLiteral("late.bin"), 100);
    queue->enqueue(r);
    const auto first = runningOp(r.id);
    queue->cancel(r.id);
    // Retried while the cancelled operation is still open, as in the test with the 40 bytes; here
    // that operation delivers the whole file.
    queue->retry(r.id);
    // The abandoned operation finishes the whole file after all.
    engine->finish(first, 100);
    ASSERT_TRUE(waitUntil([&] { return inHistory(r.id).has_value(); }));
    EXPECT_EQ(inHistory(r.id)->status, TransferStatus::completed);
    // The file is already complete, so the retry ends as completed without calling the engine
    // again.
    EXPECT_EQ(engine->operations.size(), 1);
    EXPECT_EQ(localtarget::fileSize(r.localPath), qint64(100));
}

} // namespace

namespace {
// The gated engine with a many-files call: each call is recorded with its
// files, which then move one plain call each (scripted by failNext).
class BatchingEngine : public GatedEngine
{
public:
    // Tells the queue that it may hand several files over in one call.
    bool movesManyFilesAtOnce() const override { return true; }
    QCoro::Task<void> downloadFiles(ConnectionParams conn, QList<FileTransferItem> items, QString id,
                                    FileDone onDone) override
    {
        // The names are taken before items is moved into the base call, after which the list can
        // no longer be relied on.
        QStringList names;
        for (const FileTransferItem &f : items) names.append(QFileInfo(f.remotePath).fileName());
        calls.append(names);
        return GatedEngine::downloadFiles(std::move(conn), std::move(items), std::move(id), std::move(onDone));
    }
    // One entry per call, with the file names in the order handed over. These files do not pass
    // through the tracked calls, so engine->last finds nothing for them until one is run alone.
    QList<QStringList> calls;
};
} // namespace

TEST_F(TransferQueueTest, SmallFilesWaitingTogetherGoInOneCallEachStillItsOwnTransfer)
{
    auto batching = std::make_shared<BatchingEngine>();
    // Replaces the engine made in SetUp, in the member and in the registry, before the queue is
    // built. The second pointer, batching, is kept for its list of calls.
    engine = batching;
    registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
    queue = makeQueue();
    // With a single slot the small files cannot start while the large one runs, so they are all
    // waiting when the slot becomes free.
    queue->setMaxConcurrent(1);
    // A large file runs alone while the small ones gather behind it.
    const TransferModel big = download(QStringLiteral("big"), 64 * 1024 * 1024);
    queue->enqueue(big);
    QList<TransferModel> small;
    for (int i = 0; i < 5; ++i) small.append(download(QStringLiteral("s%1").arg(i)));
    for (const TransferModel &r : small) queue->enqueue(r);
    ASSERT_TRUE(waitUntil([&] { return engine->running() == 1; }));
    EXPECT_EQ(queue->queuedTransfers().size(), 5);

    // One file of the call fails: it alone is retried, on its own.
    engine->failNext(QStringLiteral("downloadFile"), ApiError(QStringLiteral("NOT_FOUND"), QStringLiteral("No such file")));
    engine->finish(engine->last(big.id), 64 * 1024 * 1024);
    ASSERT_TRUE(waitUntil([&] { return batching->calls.size() == 1; }));
    EXPECT_EQ(batching->calls.first(), (QStringList{"s0", "s1", "s2", "s3", "s4"}));
    // A tracked operation for s0 shows that it came back as a transfer of its own; within the
    // shared call it had none.
    ASSERT_TRUE(waitUntil([&] { return engine->last(small[0].id) != nullptr; }));
    for (int i = 1; i < 5; ++i) {
        ASSERT_TRUE(waitUntil([&] { return inHistory(small[i].id).has_value(); })) << i;
        EXPECT_EQ(inHistory(small[i].id)->status, TransferStatus::completed);
    }
    EXPECT_EQ(queue->activeTransfers().size(), 1);
    // The failed file counts one retry, and the four others are finished and do not wait for it.
    EXPECT_EQ(queue->activeTransfers().first().retryCount, 1);
    engine->finish(engine->last(small[0].id), 100);
    ASSERT_TRUE(waitUntil([&] { return inHistory(small[0].id).has_value(); }));
    EXPECT_EQ(inHistory(small[0].id)->status, TransferStatus::completed);
    // The retry of s0 must not have opened a second shared call.
    EXPECT_EQ(batching->calls.size(), 1);

    // A call that fails as a whole hands its files back to run one by one.
    QList<TransferModel> more;
    const TransferModel blocker = download(QStringLiteral("blocker"), 64 * 1024 * 1024);
    queue->enqueue(blocker);
    for (int i = 0; i < 3; ++i) more.append(download(QStringLiteral("m%1").arg(i)));
    for (const TransferModel &r : more) queue->enqueue(r);
    // The blocker has to hold the slot before the failure is scripted, so that the scripted error
    // is met by the shared call.
    ASSERT_TRUE(waitUntil([&] { return engine->last(blocker.id) != nullptr; }));
    // A lost connection stops the whole call, unlike the missing file above, which concerned one
    // file and let the others go on.
    engine->failNext(QStringLiteral("downloadFile"),
                     ApiError(QStringLiteral("CONNECTION_FAILED"), QStringLiteral("Connection reset")));
    engine->finish(engine->last(blocker.id), 64 * 1024 * 1024);
    ASSERT_TRUE(waitUntil([&] { return batching->calls.size() == 2; }));
    // With one slot the files run in turn: each has to be finished here before the next can start,
    // so the order of this loop matters.
    for (const TransferModel &r : more) {
        ASSERT_TRUE(waitUntil([&] { return engine->last(r.id) != nullptr; })) << r.fileName.toStdString();
        EXPECT_EQ(engine->last(r.id)->localPath, r.localPath + QStringLiteral(".part"));
        engine->finish(engine->last(r.id), 100);
        ASSERT_TRUE(waitUntil([&] { return inHistory(r.id).has_value(); }));
        EXPECT_EQ(inHistory(r.id)->status, TransferStatus::completed);
        // Being handed back is not counted as a failed attempt, so the files keep their full
        // number of retries.
        EXPECT_EQ(inHistory(r.id)->retryCount, 0);
    }
    // Still two: the files handed back run singly and are not gathered into another call, which
    // could fail in the same way again.
    EXPECT_EQ(batching->calls.size(), 2);
}
