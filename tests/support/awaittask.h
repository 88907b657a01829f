#pragma once
// Awaits a coroutine from a test body and rethrows what it threw. (QCoro 0.8's
// waitFor never returns when the awaited task throws: its helper coroutine
// does not reach loop.quit().)
#include <QCoroTask>
#include <exception>
#include <optional>

namespace testing_support {

namespace detail {
template <typename T> QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr *error)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
        co_return std::nullopt;
    }
}
inline QCoro::Task<bool> catchingVoid(QCoro::Task<void> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

template <typename T> T awaitTask(QCoro::Task<T> &&task)
{
    std::exception_ptr error;
    std::optional<T> result = QCoro::waitFor(detail::catching(std::move(task), &error));
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<void> &&task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::catchingVoid(std::move(task), &error));
    if (error) std::rethrow_exception(error);
}

} // namespace testing_support
