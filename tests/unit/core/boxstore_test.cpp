/*
 * Checks that values put into a box can be read back after a close, a normal process exit and a
 * kill in the middle of writing, and that a folder's lock has one holder at a time. Each test
 * works in its own temporary folder. Where a process boundary matters, a child program writes to
 * the folder and the test opens a store there once the child has ended.
 */
#include "base/store/boxstore.h"
#include "base/store/instancelock.h"
#include "testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BoxStore, ValuesRoundTripAndSurviveAProcessRestart)
{
    QTemporaryDir dir;
    // execute() returns only after the child has exited, so its queued writes are finished before
    // the store below opens the folder.
    ASSERT_EQ(QProcess::execute(QStringLiteral(BOXSTORE_WRITER), {dir.path(), "once", "hello \u00e9t\u00e9"}), 0);
    BoxStore store(dir.path());
    auto box = store.openBox(QStringLiteral("test"));
    EXPECT_EQ(box->get(QStringLiteral("key")).toString(), QStringLiteral("hello \u00e9t\u00e9"));
    const QVariantMap map = box->get(QStringLiteral("map")).toMap();
    EXPECT_EQ(map.value(QStringLiteral("a")).toInt(), 1);
    EXPECT_EQ(map.value(QStringLiteral("b")).toString(), QStringLiteral("x"));
    EXPECT_FALSE(store.openBox(QStringLiteral("other"))->containsKey(QStringLiteral("key"))) << "boxes are separate";
}

TEST(BoxStore, ChangesApplyInOrderAndAReopenedBoxSeesThemAll)
{
    QTemporaryDir dir;
    {
        BoxStore store(dir.path());
        auto box = store.openBox(QStringLiteral("b"));
        // None of these 200 writes is waited for, so they may still be queued when the next calls
        // come. The value must end at 199, the last one put.
        for (int i = 0; i < 200; ++i) box->put(QStringLiteral("k"), i);
        box->put(QStringLiteral("gone"), true);
        box->remove(QStringLiteral("gone"));
        // The empty third element must survive storage, which is why the size is checked as 3
        // later.
        box->put(QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariant()});
        EXPECT_EQ(box->get(QStringLiteral("k")).toInt(), 199) << "reads come from memory at once";
        box->close();
        // This reopens the box within the same store, while the store made after this block has to
        // read everything from disk.
        auto reopened = store.openBox(QStringLiteral("b"));
        EXPECT_EQ(reopened->get(QStringLiteral("k")).toInt(), 199);
    }
    BoxStore again(dir.path());
    auto box = again.openBox(QStringLiteral("b"));
    EXPECT_EQ(box->get(QStringLiteral("k")).toInt(), 199) << "the last write wins on disk too";
    EXPECT_FALSE(box->containsKey(QStringLiteral("gone")));
    EXPECT_EQ(box->get(QStringLiteral("list")).toList().size(), 3);
    box->clear();
    // The second store opens the folder while this one is still alive, so the queued clear must be
    // on disk first.
    again.flush().waitForFinished();
    EXPECT_TRUE(BoxStore(dir.path()).openBox(QStringLiteral("b"))->keys().isEmpty());
}

TEST(BoxStore, AWriterKilledMidWriteLeavesTheLastCommittedValueReadable)
{
    QTemporaryDir dir;
    QProcess writer;
    writer.start(QStringLiteral(BOXSTORE_WRITER), {dir.path(), "forever"});
    ASSERT_TRUE(writer.waitForStarted());
    // Let it commit a number of ever larger values, then kill it mid-stream.
    int lastReported = 0;
    // "written 12" without its first 8 characters gives 12. Five seconds of silence end the loop,
    // so a stuck writer fails the check below and does not hang the test.
    while (lastReported < 30 && writer.waitForReadyRead(5000)) {
        while (writer.canReadLine()) lastReported = writer.readLine().mid(8).trimmed().toInt();
    }
    ASSERT_GE(lastReported, 30);
    writer.kill();
    writer.waitForFinished();

    BoxStore store(dir.path());
    const QString value = store.openBox(QStringLiteral("test"))->get(QStringLiteral("key")).toString();
    const int n = value.section(QLatin1Char(':'), 0, 0).toInt();
    // The number may be higher than the last one reported, as the kill can come after a commit
    // whose line was not read.
    EXPECT_GE(n, lastReported) << "every reported commit is durable";
    EXPECT_EQ(value.size(), QString::number(n).size() + 1 + n * 1000) << "never a torn value";
    // The prefix may contain the fill digit too. For n = 31 the value is "31:" and 31000 ones:
    // 31003 characters, with 31001 ones.
    EXPECT_EQ(value.count(QLatin1Char('0' + n % 10)), n * 1000 + (QString::number(n).count(QLatin1Char('0' + n % 10))));
}

TEST(InstanceLock, ASecondHolderOfTheSameFolderIsRefused)
{
    QTemporaryDir dir;
    InstanceLock::Outcome first{}, second{};
    auto lock = InstanceLock::tryAcquire(dir.path(), &first);
    EXPECT_EQ(first, InstanceLock::Outcome::acquired);
    auto other = InstanceLock::tryAcquire(dir.path(), &second);
    EXPECT_EQ(second, InstanceLock::Outcome::heldByAnother);
    EXPECT_EQ(other, nullptr);
    // Destroying the holder gives up the lock, and the same folder can then be acquired again.
    lock.reset();
    auto again = InstanceLock::tryAcquire(dir.path(), &second);
    EXPECT_EQ(second, InstanceLock::Outcome::acquired);
}
