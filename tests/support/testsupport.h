#pragma once
// Helpers shared by the tests: awaiting coroutines from a test body, waiting
// for conditions on the event loop, private temporary folders.
#include <QCoroTask>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

namespace testing_support {

// Runs the event loop until the task completes and returns its result
// (rethrowing its exception).
template <typename T> T await(QCoro::Task<T> &&task) { return QCoro::waitFor(std::move(task)); }
inline void await(QCoro::Task<void> &&task) { QCoro::waitFor(std::move(task)); }

// Spins the event loop until cond() is true or the timeout passes; returns cond().
bool waitUntil(const std::function<bool()> &cond, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Spins the event loop for the given time.
void spin(std::chrono::milliseconds duration);

// A folder for test artefacts (screenshots ...) kept after the run.
QString artifactDir();

} // namespace testing_support
