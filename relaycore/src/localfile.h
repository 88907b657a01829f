// Local files of transfers: opening them with clear errors and preparing a
// partial download for resumption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace relaycore {

class LocalFile
{
public:
    // For a download: created when missing, never truncated here.
    static LocalFile openForDownload(const std::string &path);
    // For an upload: must exist and be a regular file.
    static LocalFile openForUpload(const std::string &path);
    LocalFile(LocalFile &&other) noexcept : m_fd(other.m_fd), m_size(other.m_size) { other.m_fd = -1; }
    ~LocalFile();
    int fd() const { return m_fd; }
    uint64_t size() const { return m_size; }
    // fsync-free close that reports write-back errors.
    void close(const std::string &path);

private:
    LocalFile(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    int m_fd = -1;
    uint64_t m_size = 0;
};

// The temporary file of a download that replaces its target only when
// complete: a hidden ".<name>.partial-XXXXXX" in the target's folder (same
// file system, so the rename is atomic). Removed on destruction unless
// committed; the target is untouched until then.
class ReplacementFile
{
public:
    explicit ReplacementFile(const std::string &target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;
    const std::string &path() const { return m_path; }
    // Renames the temporary file over the target.
    void commit();

private:
    std::string m_target;
    std::string m_path;
    bool m_committed = false;
};

// Keeps the first `offset` bytes of a partial download and returns the offset
// to continue from: 0 when the local file is shorter than the offset or the
// remote file is shorter than it (the file changed: start over).
uint64_t prepareLocalForResume(int fd, uint64_t offset, std::optional<uint64_t> remoteSize);

// Writes all of data at `at`, again after interruptions and short writes.
// 0, or the errno of the failure (curl's write callbacks cannot throw).
int writeFullyAt(int fd, const char *data, size_t size, uint64_t at);

} // namespace relaycore
