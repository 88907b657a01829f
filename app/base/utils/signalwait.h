// Awaiting the next emission of a Qt signal, safely.
//
// QCoro's own signal awaiter connects to the sender with a queued call that
// points at the awaiter itself. A signal that fires again after the wait
// (QQuickWindow::frameSwapped fires every frame) or twice before the queued
// call runs then reaches an awaiter that is gone. Here every connection's
// context is a small latch owned by the waiting frame: the latch disconnects
// on the first outcome and is deleted with the frame, and Qt drops queued
// calls to a deleted object, so nothing can reach a finished waiter.
#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace SignalWait {
namespace detail {

template <typename Result> class Latch : public QObject
{
public:
    // First outcome wins: the signal's arguments, or nullopt for a time-out
    // or a destroyed sender. Later ones are ignored.
    void finish(std::optional<Result> outcome)
    {
        if (done) return;
        done = true;
        result = std::move(outcome);
        const auto waiter = std::exchange(awaiting, {});
        abandon();
        if (waiter) waiter.resume();
    }

    // Nothing reaches the waiter any more (also used when its frame is
    // destroyed without having finished).
    void abandon()
    {
        timer.stop();
        for (const auto &connection : connections) QObject::disconnect(connection);
        connections.clear();
        awaiting = {};
    }

    QTimer timer;
    std::vector<QMetaObject::Connection> connections;
    std::coroutine_handle<> awaiting;
    std::optional<Result> result;
    bool done = false;
};

template <typename Result> struct LatchDeleter
{
    void operator()(Latch<Result> *latch) const
    {
        latch->abandon();
        latch->done = true;
        // Later: the frame may end inside a call the latch is delivering.
        latch->deleteLater();
    }
};

} // namespace detail

// Waits for the next emission of `signal` from `sender`. The result holds the
// signal's arguments; it is empty after `timeout` (when given) or when the
// sender is destroyed first. The connection is made when this is called (the
// task starts at once), so an emission right after the call is not missed.
template <typename Sender, typename Class, typename... Args>
requires std::is_base_of_v<Class, Sender> && std::is_base_of_v<QObject, Class>
    QCoro::Task<std::optional<std::tuple<std::remove_cvref_t<Args>...>>>
    nextEmission(Sender *sender, void (Class::*signal)(Args...),
                 std::optional<std::chrono::milliseconds> timeout = std::nullopt)
{
    using Result = std::tuple<std::remove_cvref_t<Args>...>;
    using Latch = detail::Latch<Result>;
    if (!sender) co_return std::nullopt;

    std::unique_ptr<Latch, detail::LatchDeleter<Result>> latch(new Latch);
    Latch *raw = latch.get();
    // Queued with the latch as context: the outcome is handled on the
    // latch's thread (frameSwapped comes from the render thread) and never
    // after the latch is gone.
    raw->connections.push_back(QObject::connect(
        sender, signal, raw, [raw](Args... args) { raw->finish(Result(std::forward<Args>(args)...)); },
        Qt::QueuedConnection));
    raw->connections.push_back(QObject::connect(
        sender, &QObject::destroyed, raw, [raw] { raw->finish(std::nullopt); }, Qt::QueuedConnection));
    if (timeout) {
        raw->timer.setSingleShot(true);
        raw->connections.push_back(QObject::connect(
            &raw->timer, &QTimer::timeout, raw, [raw] { raw->finish(std::nullopt); }, Qt::QueuedConnection));
        raw->timer.start(*timeout);
    }

    struct Awaiter
    {
        Latch *latch;
        bool await_ready() const noexcept { return latch->done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { latch->awaiting = waiter; }
        std::optional<Result> await_resume() { return std::move(latch->result); }
    };
    co_return co_await Awaiter{raw};
}

} // namespace SignalWait
