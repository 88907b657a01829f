#include "localfile.h"

#include "engineerror.h"
#include "errormap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace relaycore {

LocalFile LocalFile::openForDownload(const std::string &path)
{
    if (path.empty())
        throw EngineError(code::InvalidArgument, "The local file path is empty");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw localError(errno, "Cannot write the local file " + path);
    return LocalFile(fd, 0);
}

LocalFile LocalFile::openForUpload(const std::string &path)
{
    if (path.empty())
        throw EngineError(code::InvalidArgument, "The local file path is empty");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw localError(errno, "Cannot read the local file " + path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EngineError(code::InvalidArgument, "The local path " + path + " is not a regular file", {}, true);
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return LocalFile(fd, uint64_t(st.st_size));
}

LocalFile::~LocalFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void LocalFile::close(const std::string &path)
{
    int fd = m_fd;
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0)
        throw localError(errno, "Cannot write the local file " + path);
}

uint64_t prepareLocalForResume(int fd, uint64_t offset, std::optional<uint64_t> remoteSize)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw localError(errno, "Cannot read the local file");
    if (uint64_t(st.st_size) < offset || (remoteSize && *remoteSize < offset))
        offset = 0;
    if (uint64_t(st.st_size) != offset && ::ftruncate(fd, off_t(offset)) != 0)
        throw localError(errno, "Cannot write the local file");
    return offset;
}

} // namespace relaycore
