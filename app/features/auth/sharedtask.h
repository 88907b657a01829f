#pragma once
// One asynchronous result that several callers await: the first caller starts
// the work, later callers wait for the same outcome (value or exception).
// A QCoro::Task can only be awaited once, hence this wrapper.
#include "base/utils/signalwait.h"
#include <QCoroTask>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class SharedTaskSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

template <typename T> class SharedTask
{
public:
    // Starts `task`; `onDone` runs once it completed, before any waiter resumes.
    static SharedTask start(QCoro::Task<T> task, std::function<void()> onDone = {})
    {
        SharedTask shared;
        shared.m_state->onDone = std::move(onDone);
        (void)run(shared.m_state, std::move(task));
        return shared;
    }

    bool isDone() const { return m_state->done; }
    bool failed() const { return m_state->done && m_state->error; }
    bool operator==(const SharedTask &other) const { return m_state == other.m_state; }

    QCoro::Task<T> result() const
    {
        auto state = m_state;
        if (!state->done) {
            co_await SignalWait::nextEmission(&state->signal, &SharedTaskSignal::finished);
        }
        if (state->error) std::rethrow_exception(state->error);
        // A copy: QCoro's return_value(U&&) would move out of a non-const lvalue.
        T copy = *state->value;
        co_return copy;
    }

private:
    struct State
    {
        SharedTaskSignal signal;
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::function<void()> onDone;
    };

    SharedTask() : m_state(std::make_shared<State>()) {}

    // Detached: the coroutine keeps itself alive until `task` completes.
    static QCoro::Task<void> run(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        try {
            state->value = co_await std::move(task);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        if (state->onDone) state->onDone();
        Q_EMIT state->signal.finished();
    }

    std::shared_ptr<State> m_state;
};
