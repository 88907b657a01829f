#pragma once
// Awaits a task from a test body and rethrows its exception. QCoro 0.8's
// waitFor() never returns when the awaited task throws (its helper coroutine
// skips loop.quit()), so tests that expect errors await through this.
#include <QCoroTask>
#include <exception>
#include <optional>

namespace awaitsafely_detail {
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> *result, std::exception_ptr *error)
{
    try {
        *result = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
inline QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}
} // namespace awaitsafely_detail

template <typename T> T awaitSafely(QCoro::Task<T> &&task)
{
    std::optional<T> result;
    std::exception_ptr error;
    QCoro::waitFor(awaitsafely_detail::capture<T>(std::move(task), &result, &error));
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void awaitSafely(QCoro::Task<void> &&task)
{
    std::exception_ptr error;
    QCoro::waitFor(awaitsafely_detail::captureVoid(std::move(task), &error));
    if (error) std::rethrow_exception(error);
}
