#pragma once
// What one transfer's attempt and a many-files attempt share: the clock,
// error texts, the average speed and whether a transfer has run before.
#include "core/transfers/transfermodel.h"
#include "engine/apierror.h"

#include <QDateTime>
#include <cmath>
#include <exception>

namespace transferattempt {

inline qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

inline QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Average speed of bytes moved since start: 0 under one millisecond.
inline qint64 averageSpeed(std::uint64_t bytesNow, std::uint64_t resumeAt, qint64 startMs)
{
    const std::uint64_t moved = bytesNow > resumeAt ? bytesNow - resumeAt : 0;
    const qint64 elapsed = nowMs() - startMs;
    if (elapsed < 1) return 0;
    return qint64(std::llround(double(moved) / double(elapsed) * 1000.0));
}

// The transfer has run before: only then may it resume.
inline bool hasRunBefore(const TransferModel &r)
{
    return r.startedAt.has_value() || r.isResume || r.retryCount > 0 || r.transferredBytes > 0;
}

} // namespace transferattempt
