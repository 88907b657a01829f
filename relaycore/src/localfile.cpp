/*
 * Opens, prepares and writes the local files of transfers. LocalFile owns an open descriptor,
 * while ReplacementFile owns only a temporary name: its constructor creates the file and closes it
 * again, the data is written through path(), and commit() comes last. A resumed download goes
 * through prepareLocalForResume before more is written. Failures are thrown, except in
 * writeFullyAt, which returns an errno.
 */
#include "localfile.h"

#include "engineerror.h"
#include "enginelog.h"
#include "errormap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace relaycore {

LocalFile LocalFile::openForDownload(const std::string &path)
{
    if (path.empty()) throw EngineError(code::InvalidArgument, "The local file path is empty");
    // There is no O_TRUNC, because prepareLocalForResume decides how much of an earlier partial
    // download stays.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw localError(errno, "Cannot write the local file " + path);
    return LocalFile(fd, 0);
}

LocalFile LocalFile::openForUpload(const std::string &path)
{
    if (path.empty()) throw EngineError(code::InvalidArgument, "The local file path is empty");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw localError(errno, "Cannot read the local file " + path);
    struct stat st
    {};
    // A folder can be opened for reading as well, so the kind is checked. Asking the descriptor
    // and not the path makes sure it is the opened file that is judged.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EngineError(code::InvalidArgument, "The local path " + path + " is not a regular file", {}, true);
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return LocalFile(fd, uint64_t(st.st_size));
}

LocalFile::~LocalFile()
{
    // A failing close goes unnoticed here; whoever needs to know calls close() first.
    if (m_fd >= 0) ::close(m_fd);
}

void LocalFile::close(const std::string &path)
{
    int fd = m_fd;
    // Cleared before closing, so the destructor does not close the number again, which may belong
    // to another file by then.
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0) throw localError(errno, "Cannot write the local file " + path);
}

namespace {
// umask() can only be read by changing it, which races with other threads.
mode_t currentUmask()
{
    FILE *f = std::fopen("/proc/self/status", "re");
    // The fallback when the status file cannot be read or has no Umask line.
    unsigned mask = 022;
    if (f) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
        }
        std::fclose(f);
    }
    return mode_t(mask & 0777);
}
} // namespace

ReplacementFile::ReplacementFile(const std::string &target) : m_target(target)
{
    if (target.empty()) throw EngineError(code::InvalidArgument, "The local file path is empty");
    auto slash = target.rfind('/');
    // The slash stays with the folder: "/tmp/a.txt" gives "/tmp/" and "a.txt". A bare name gives
    // an empty folder, so the temporary file lands in the current directory, beside the target.
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty())
        throw EngineError(code::InvalidArgument, "The local path " + target + " names a folder, not a file");
    struct stat st
    {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw EngineError(code::InvalidArgument, "The local path " + target + " is a folder", {}, true);
    // Long names would push the temporary name past NAME_MAX.
    if (name.size() > 200) name.resize(200);
    std::string tmpl = folder + "." + name + ".partial-XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) throw localError(errno, "Cannot write the local file " + target);
    m_path = buf.data();
    // mkostemp makes it 0600: give it the mode the target has, or the one a
    // new file gets (0644 less the umask, as a direct write would).
    mode_t mode = 0644;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode &= ~currentUmask();
    }
    ::fchmod(fd, mode);
    ::close(fd);
}

ReplacementFile::~ReplacementFile()
{
    if (m_committed || m_path.empty() || ::unlink(m_path.c_str()) == 0 || errno == ENOENT) return;
    // Saved first, as building and writing the log line may change errno.
    const int err = errno;
    try {
        logLine(LogLevel::Warning, "Removing the temporary file " + m_path + " failed: " + std::strerror(err));
    } catch (...) {}
}

void ReplacementFile::commit()
{
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        throw localError(errno, "Cannot write the local file " + m_target);
    // Set only after the rename worked, so the destructor still removes the temporary file of a
    // failed commit.
    m_committed = true;
}

uint64_t prepareLocalForResume(int fd, uint64_t offset, std::optional<uint64_t> remoteSize)
{
    struct stat st
    {};
    if (::fstat(fd, &st) != 0) throw localError(errno, "Cannot read the local file");
    // With 800 bytes here, 1000 remote and offset 500, the last 300 local bytes are cut and 500 is
    // returned. With only 300 bytes here the offset becomes 0 and the file is emptied.
    if (uint64_t(st.st_size) < offset || (remoteSize && *remoteSize < offset)) offset = 0;
    if (uint64_t(st.st_size) != offset && ::ftruncate(fd, off_t(offset)) != 0)
        throw localError(errno, "Cannot write the local file");
    return offset;
}

int writeFullyAt(int fd, const char *data, size_t size, uint64_t at)
{
    size_t done = 0;
    while (done < size) {
        // pwrite takes its position as an argument, so the descriptor's own offset does not
        // matter; after a short write the next round starts at at + done.
        const ssize_t n = ::pwrite(fd, data + done, size - done, off_t(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += size_t(n);
    }
    return 0;
}

} // namespace relaycore
