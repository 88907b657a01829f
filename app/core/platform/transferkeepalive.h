#pragma once
// What the transfer queue switches on while it is busy. A desktop keeps the
// process running anyway, so both calls complete at once without effect.
#include <QCoroTask>
#include <QString>

namespace TransferKeepAlive {
inline QCoro::Task<void> start(QString /*body*/) { co_return; }
inline QCoro::Task<void> stop() { co_return; }
} // namespace TransferKeepAlive
