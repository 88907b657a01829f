// One implementation of the file operations per protocol family (SFTP over
// libssh, FTP/FTPS over libcurl), chosen by the connection's protocol.
#pragma once

#include "connectionparams.h"
#include "engineerror.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace relaycore {

class ManyFiles;
class ProgressReporter;
struct FileEntry;
enum class Direction;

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

// One entry of a remote tree walk. Links are never followed; folders whose
// name cannot be a local name (see isSafeLocalName) are not entered.
struct TreeEntry
{
    enum class Kind { Folder, File, Link, Other };
    std::string relative; // below the root, names joined by "/"
    std::string remotePath;
    std::string name;
    Kind kind = Kind::File;
    uint64_t size = 0;
    std::optional<EngineError> unreadable; // a folder whose entries could not be read
};

// A folder that could not be made, and why.
using FolderFailure = std::function<void(const std::string &path, const EngineError &error)>;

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
    // Every file of `run` not ended yet, over one session at a time (a new
    // one when a connection breaks), each ending through run.finish().
    virtual void transferFiles(const ConnectionParams &params, Direction direction, ManyFiles &run) = 0;
    // Makes every folder, parents listed before their children; an existing
    // folder is fine. The ones that could not be made go to `failed`.
    virtual void makeFolders(const ConnectionParams &params, const std::vector<std::string> &paths,
                             const FolderFailure &failed) = 0;
    // Everything below root (a folder), parents before children.
    virtual std::vector<TreeEntry> walkTree(const ConnectionParams &params, const std::string &root) = 0;
    // Drops every pooled session.
    virtual void closeAll() = 0;
};

Backend &sftpBackend();
Backend &ftpBackend();
inline Backend &backendFor(const ConnectionParams &params) { return params.isSsh() ? sftpBackend() : ftpBackend(); }

} // namespace relaycore
