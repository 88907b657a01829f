#pragma once
// Helpers shared by the tests: awaiting coroutines from a test body, waiting
// for conditions on the event loop, private temporary folders.
#include <QCoroTask>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace testing_support {

// Runs the event loop until the task completes and returns its result,
// rethrowing what it threw. (QCoro 0.8's waitFor never returns when the
// awaited task throws.)
namespace detail {
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error, bool *done)
{
    try {
        *result = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
inline QCoro::Task<void> settleVoid(QCoro::Task<void> task, std::exception_ptr *error, bool *done)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
void spinUntilDone(const bool &done);
} // namespace detail

template <typename T> T await(QCoro::Task<T> &&task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto settling = detail::settle(std::move(task), &result, &error, &done);
    detail::spinUntilDone(done);
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}
inline void await(QCoro::Task<void> &&task)
{
    std::exception_ptr error;
    bool done = false;
    auto settling = detail::settleVoid(std::move(task), &error, &done);
    detail::spinUntilDone(done);
    if (error) std::rethrow_exception(error);
}

// Spins the event loop until cond() is true or the timeout passes; returns cond().
bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Spins the event loop for the given time.
void spin(std::chrono::milliseconds duration);

// A folder for test artefacts (screenshots ...) kept after the run.
QString artifactDir();

} // namespace testing_support
