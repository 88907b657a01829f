// Waiting for one emission of a signal: the outcomes, and that emissions after
// the wait (or queued twice before it resumed) never reach a finished waiter.
#include "base/utils/signalwait.h"
#include "testsupport.h"

#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using testing_support::await;

namespace {

class Emitter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void ticked(int value, const QString &text);
    void pinged();
};

QCoro::Task<int> firstTick(Emitter *emitter)
{
    const auto args = co_await SignalWait::nextEmission(emitter, &Emitter::ticked);
    co_return args ? std::get<0>(*args) : -1;
}

} // namespace

TEST(SignalWait, ReturnsTheArgumentsOfTheFirstEmission)
{
    Emitter emitter;
    auto task = SignalWait::nextEmission(&emitter, &Emitter::ticked);
    // Both are queued before the waiter resumes; only the first counts.
    Q_EMIT emitter.ticked(1, QStringLiteral("one"));
    Q_EMIT emitter.ticked(2, QStringLiteral("two"));
    const auto args = await(std::move(task));
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(std::get<0>(*args), 1);
    EXPECT_EQ(std::get<1>(*args), QStringLiteral("one"));
    // The second queued call is dropped with the waiter: nothing runs on freed memory.
    testing_support::spin(std::chrono::milliseconds(50));
}

TEST(SignalWait, EmissionsAfterTheWaitReachNothing)
{
    Emitter emitter;
    QTimer::singleShot(0, &emitter, [&] { Q_EMIT emitter.ticked(7, QString()); });
    EXPECT_EQ(await(firstTick(&emitter)), 7);
    // A signal that keeps firing, as frameSwapped does every frame.
    for (int i = 0; i < 100; ++i) Q_EMIT emitter.ticked(i, QString());
    testing_support::spin(std::chrono::milliseconds(50));
}

TEST(SignalWait, TimeOutAndDestroyedSenderGiveNoResult)
{
    {
        Emitter emitter;
        const auto none = await(SignalWait::nextEmission(&emitter, &Emitter::pinged, std::chrono::milliseconds(20)));
        EXPECT_FALSE(none.has_value());
        // Emissions after the time-out, many of them: they must reach nothing.
        for (int i = 0; i < 100; ++i) Q_EMIT emitter.pinged();
        testing_support::spin(std::chrono::milliseconds(50));
    }
    {
        auto *emitter = new Emitter;
        auto task = SignalWait::nextEmission(emitter, &Emitter::pinged, std::chrono::seconds(30));
        QTimer::singleShot(0, emitter, [emitter] { delete emitter; });
        EXPECT_FALSE(await(std::move(task)).has_value());
    }
    EXPECT_FALSE(await(SignalWait::nextEmission<Emitter>(nullptr, &Emitter::pinged)).has_value());
}

TEST(SignalWait, SignalsFromAnotherThreadResumeOnTheWaitersThread)
{
    // Like QQuickWindow::frameSwapped from the render thread, every frame.
    Emitter emitter;
    QThread renderer;
    std::atomic<bool> stop = false;
    QObject::connect(&renderer, &QThread::started, [&] {
        while (!stop) {
            Q_EMIT emitter.pinged();
            QThread::usleep(200);
        }
    });
    renderer.start();
    Qt::HANDLE resumedOn = nullptr;
    auto wait = [&]() -> QCoro::Task<bool> {
        const auto emitted = co_await SignalWait::nextEmission(&emitter, &Emitter::pinged, std::chrono::seconds(5));
        resumedOn = QThread::currentThreadId();
        co_return emitted.has_value();
    };
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(await(wait()));
    testing_support::spin(std::chrono::milliseconds(100));
    stop = true;
    renderer.quit();
    renderer.wait();
    EXPECT_EQ(resumedOn, QThread::currentThreadId());
}

#include "signalwait_test.moc"
