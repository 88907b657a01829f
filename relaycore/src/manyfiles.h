// Many files in one engine call: the files to move, how each one ended, the
// progress of the whole call, and going on over a new session when one
// breaks. The protocols move the files (sftpbatch.cpp, ftpbatch.cpp); this
// keeps the account, so each file is reported exactly once.
#pragma once

#include "engineerror.h"
#include "progressregistry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace relaycore {

enum class Direction { Upload, Download };

struct FileJob
{
    size_t index = 0; // what the caller is told (its item, or the order met in a tree)
    std::string localPath;
    std::string remotePath;
    uint64_t knownSize = 0; // counted into the call's total before the file starts
};

// Takes each file as it ends (error null when it arrived whole); false stops
// the call.
using FileSink = std::function<bool(const FileJob &job, uint64_t bytes, const EngineError *error)>;

class ManyFiles
{
public:
    ManyFiles(std::vector<FileJob> jobs, ProgressReporter &progress, FileSink sink);

    size_t count() const { return m_jobs.size(); }
    const FileJob &job(size_t i) const { return m_jobs[i]; }
    bool ended(size_t i) const { return m_ended[i]; }
    size_t endedCount() const { return m_endedCount; }
    // The sink asked to stop: no file is begun any more.
    bool stopped() const { return m_stopped; }

    // The file's size as found now (replaces what was counted for it).
    void sized(size_t i, uint64_t size);
    // Bytes of the file that reached the destination since the last call.
    void moved(size_t i, uint64_t bytes);
    // The file starts again from its first byte (new session, other path).
    void restart(size_t i);
    // Progress for one file moved by a single-file path.
    ProgressReporter part(size_t i);
    // Reports the file's end once; false once the caller asked to stop.
    // Nothing more is reported after a stop.
    bool finish(size_t i, uint64_t bytes, const EngineError *error);

    // Reports something that is not one of the files (a folder that could
    // not be made); false once the caller asked to stop.
    bool report(const FileJob &item, const EngineError &error);

private:
    void publish();

    std::vector<FileJob> m_jobs;
    std::vector<char> m_ended;
    std::vector<uint64_t> m_counted; // in m_total
    std::vector<uint64_t> m_moved;   // in m_done
    size_t m_endedCount = 0;
    uint64_t m_done = 0;
    uint64_t m_total = 0;
    bool m_stopped = false;
    ProgressReporter &m_progress;
    FileSink m_sink;
};

// Runs `session` (one session's go at the files not ended yet) and, when its
// connection breaks, again on a new session, as long as each go ended at
// least one file; a broken first go is repeated once. A failure to log in or
// a refused identity ends the call.
void acrossSessions(ManyFiles &run, const std::function<void()> &session);

struct ConnectionParams;

// The files call: the items as given, items without a path reported as
// INVALID_ARGUMENT, then the rest moved by the protocol's backend.
void transferItems(const ConnectionParams &params, Direction direction, std::vector<FileJob> jobs,
                   ProgressReporter &progress, const FileSink &sink);

// A failure of one file that the call goes past: the server or the local
// system refused that file, or its path cannot be sent.
bool concernsOneFile(const EngineError &error);

} // namespace relaycore
