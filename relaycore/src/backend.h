// One implementation of the file operations per protocol family (SFTP over
// libssh, FTP/FTPS over libcurl), chosen by the connection's protocol.
#pragma once

#include "connectionparams.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace relaycore {

class ProgressReporter;
struct FileEntry;

// Takes the entries of a listing under way; returning false stops it.
using ListingSink = std::function<bool(std::vector<FileEntry> &&)>;

struct FileEntry
{
    std::string name;
    std::string path;
    bool isDirectory = false;
    uint64_t size = 0;
    std::optional<int64_t> modified;
    std::optional<uint32_t> permissions;
};

class Backend
{
public:
    virtual ~Backend() = default;
    // Opens a fresh session (trust check and login included) and keeps it
    // pooled; throws EngineError.
    virtual void testConnection(const ConnectionParams &params) = 0;
    virtual std::vector<FileEntry> listDirectory(const ConnectionParams &params, const std::string &path) = 0;
    // The listing in batches as it arrives, so a caller can show the first
    // entries of a large folder before the last ones are read. Protocols
    // that read a listing in one piece hand it over as one batch.
    virtual void listDirectoryInBatches(const ConnectionParams &params, const std::string &path,
                                        const ListingSink &sink)
    {
        sink(listDirectory(params, path));
    }
    virtual std::string currentDirectory(const ConnectionParams &params) = 0;
    virtual void createDirectory(const ConnectionParams &params, const std::string &path) = 0;
    virtual void deleteFile(const ConnectionParams &params, const std::string &path) = 0;
    virtual void deleteDirectory(const ConnectionParams &params, const std::string &path) = 0;
    virtual void rename(const ConnectionParams &params, const std::string &from, const std::string &to) = 0;
    virtual uint64_t upload(const ConnectionParams &params, const std::string &localPath, const std::string &remotePath,
                            uint64_t offset, ProgressReporter &progress) = 0;
    virtual uint64_t download(const ConnectionParams &params, const std::string &remotePath,
                              const std::string &localPath, uint64_t offset, ProgressReporter &progress) = 0;
    virtual std::optional<uint64_t> remoteFileSize(const ConnectionParams &params, const std::string &path) = 0;
    // Drops every pooled session.
    virtual void closeAll() = 0;
};

Backend &sftpBackend();
Backend &ftpBackend();
inline Backend &backendFor(const ConnectionParams &params) { return params.isSsh() ? sftpBackend() : ftpBackend(); }

} // namespace relaycore
