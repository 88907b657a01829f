/*
 * Keeps the account of a call that moves many files, and runs that call. transferItems fills in
 * upload sizes, ends the jobs that lack a path and gives the rest to the backend. For each file
 * m_counted holds its share of m_total and m_moved its share of m_done; share and sum must change
 * together, or the published figures drift. The count of ended files also tells acrossSessions
 * whether a broken session got anywhere.
 */
#include "manyfiles.h"

#include "backend.h"
#include "enginelog.h"

#include <sys/stat.h>

#include <utility>

namespace relaycore {

ManyFiles::ManyFiles(std::vector<FileJob> jobs, ProgressReporter &progress, FileSink sink)
    : m_jobs(std::move(jobs)), m_ended(m_jobs.size(), 0), m_counted(m_jobs.size(), 0), m_moved(m_jobs.size(), 0),
      m_progress(progress), m_sink(std::move(sink))
{
    for (size_t i = 0; i < m_jobs.size(); ++i) {
        m_counted[i] = m_jobs[i].knownSize;
        m_total += m_counted[i];
    }
    publish();
}

void ManyFiles::publish() { m_progress.set(m_done, m_total); }

void ManyFiles::sized(size_t i, uint64_t size)
{
    // The old share goes out as the new one comes in: a total of 300 with 100 counted for this
    // file becomes 350 when its size is 150.
    m_total = m_total - m_counted[i] + size;
    m_counted[i] = size;
    publish();
}

void ManyFiles::moved(size_t i, uint64_t bytes)
{
    m_moved[i] += bytes;
    m_done += bytes;
    publish();
}

void ManyFiles::restart(size_t i)
{
    m_done -= m_moved[i];
    m_moved[i] = 0;
    publish();
}

ProgressReporter ManyFiles::part(size_t i)
{
    // Restarting first takes this file's bytes out of m_done, so both figures handed on below
    // cover the other files only.
    restart(i);
    return ProgressReporter(m_progress, m_done, m_total - m_counted[i]);
}

bool ManyFiles::finish(size_t i, uint64_t bytes, const EngineError *error)
{
    // A second end for the same file changes no figure and does not reach the sink.
    if (m_ended[i]) return !m_stopped;
    m_ended[i] = 1;
    ++m_endedCount;
    // Bytes reported along the way are taken back; on success the final count replaces them.
    m_done -= m_moved[i];
    m_moved[i] = 0;
    if (error) {
        // What did not arrive leaves the count: the figures end equal.
        m_total -= m_counted[i];
        m_counted[i] = 0;
    } else {
        m_total = m_total - m_counted[i] + bytes;
        m_counted[i] = bytes;
        m_done += bytes;
    }
    publish();
    // After a stop the figures are still brought up to date, but the sink is not called again.
    if (m_stopped) return false;
    if (m_sink && !m_sink(m_jobs[i], bytes, error)) m_stopped = true;
    return !m_stopped;
}

bool ManyFiles::report(const FileJob &item, const EngineError &error)
{
    if (m_stopped) return false;
    if (m_sink && !m_sink(item, 0, &error)) m_stopped = true;
    return !m_stopped;
}

void transferItems(const ConnectionParams &params, Direction direction, std::vector<FileJob> jobs,
                   ProgressReporter &progress, const FileSink &sink)
{
    // Local sizes are known at once: the total is right from the start.
    if (direction == Direction::Upload) {
        for (auto &job : jobs) {
            struct stat st
            {};
            // A file that cannot be read as a regular one keeps the size it came with.
            if (!job.localPath.empty() && ::stat(job.localPath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                job.knownSize = uint64_t(st.st_size);
        }
    }
    ManyFiles run(std::move(jobs), progress, sink);
    for (size_t i = 0; i < run.count() && !run.stopped(); ++i) {
        const FileJob &job = run.job(i);
        if (job.localPath.empty() || job.remotePath.empty()) {
            const EngineError e(code::InvalidArgument,
                                std::string("The ") + (job.localPath.empty() ? "local" : "remote") + " path is empty",
                                {}, true);
            run.finish(i, 0, &e);
        }
    }
    // With nothing left to move, as with an empty list, no backend is asked for.
    if (run.stopped() || run.endedCount() == run.count()) return;
    backendFor(params).transferFiles(params, direction, run);
}

void acrossSessions(ManyFiles &run, const std::function<void()> &session)
{
    bool repeated = false;
    size_t endedBefore = run.endedCount();
    for (;;) {
        try {
            session();
            return;
        } catch (const EngineError &e) {
            const bool gotFurther = run.endedCount() > endedBefore;
            // The first break gets one more go in any case; after that a go must have ended a
            // file. If go one ends none, go two ends three and go three none, the third failure is
            // thrown. Each further repeat thus uses up a file, so the loop ends.
            if (e.code() != code::ConnectionFailed || run.stopped() || (repeated && !gotFurther)) throw;
            logFailure("A many-files transfer goes on over a new connection with " +
                           std::to_string(run.count() - run.endedCount()) + " files left",
                       e);
            repeated = true;
            endedBefore = run.endedCount();
        }
    }
}

bool concernsOneFile(const EngineError &error)
{
    // An invalid argument concerns its own file even if the error does not mark the session as
    // usable.
    return error.sessionUsable() || error.code() == code::InvalidArgument;
}

} // namespace relaycore
