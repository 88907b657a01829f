#include "treetransfer.h"

#include "backend.h"
#include "errormap.h"
#include "pathcheck.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <map>
#include <optional>
#include <set>

namespace relaycore {

namespace {

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string joinLocal(const std::string &root, const std::string &relative)
{
    return relative.empty() ? root : (root == "/" ? "/" : root + "/") + relative;
}

// Results name full remote paths: a relative root starts at the login folder.
std::string absoluteRemote(const ConnectionParams &params, const std::string &root)
{
    if (root.empty()) throw EngineError(code::InvalidArgument, "The remote folder path is empty");
    if (root[0] == '/') return withoutTrailingSlash(root);
    std::string rest = root;
    while (rest.rfind("./", 0) == 0) rest.erase(0, 2);
    const std::string base = backendFor(params).currentDirectory(params);
    return withoutTrailingSlash(rest.empty() || rest == "." ? base : joinRemotePath(base, rest));
}

EngineError linkNotFollowed(const std::string &path)
{
    return EngineError(code::NotSupported, path + " is a symbolic link: links are not followed", {}, true);
}

// One entry of the local tree, in the order met (each folder's entries by name).
struct LocalEntry
{
    std::string relative;
    bool folder = false;
    uint64_t size = 0;
    std::optional<EngineError> problem; // reported instead of moved
};

std::vector<LocalEntry> walkLocal(const std::string &root)
{
    struct stat st
    {};
    if (::stat(root.c_str(), &st) != 0) throw localError(errno, "Cannot read the local folder " + root);
    if (!S_ISDIR(st.st_mode))
        throw EngineError(code::InvalidArgument, "Cannot upload " + root + " as a folder: it is a file", {}, true);
    std::vector<LocalEntry> out;
    std::deque<std::pair<std::string, size_t>> folders{{"", SIZE_MAX}};
    while (!folders.empty()) {
        auto [relative, entry] = folders.front();
        folders.pop_front();
        const std::string dir = joinLocal(root, relative);
        DIR *d = ::opendir(dir.c_str());
        if (!d) {
            EngineError e = localError(errno, "Cannot read the local folder " + dir);
            if (entry == SIZE_MAX) throw e;
            out[entry].problem = e;
            continue;
        }
        std::vector<std::string> names;
        while (dirent *ent = ::readdir(d)) {
            std::string name = ent->d_name;
            if (name != "." && name != "..") names.push_back(std::move(name));
        }
        std::sort(names.begin(), names.end());
        for (const auto &name : names) {
            LocalEntry e;
            e.relative = relative.empty() ? name : relative + "/" + name;
            const std::string path = joinLocal(root, e.relative);
            struct stat est
            {};
            if (::fstatat(::dirfd(d), name.c_str(), &est, AT_SYMLINK_NOFOLLOW) != 0) {
                e.problem = localError(errno, "Cannot read " + path);
            } else if (S_ISLNK(est.st_mode)) {
                e.problem = linkNotFollowed(path);
            } else if (S_ISDIR(est.st_mode)) {
                e.folder = true;
                folders.emplace_back(e.relative, out.size());
            } else if (S_ISREG(est.st_mode)) {
                e.size = uint64_t(est.st_size);
            } else {
                e.problem = EngineError(code::NotSupported, path + " is not a regular file", {}, true);
            }
            out.push_back(std::move(e));
        }
        ::closedir(d);
    }
    return out;
}

// Makes a local folder, or accepts one that is already a real folder (not a
// link, which could lead out of the tree).
std::optional<EngineError> makeLocalFolder(const std::string &path)
{
    if (::mkdir(path.c_str(), 0755) == 0) return std::nullopt;
    const int err = errno;
    struct stat st
    {};
    if (err == EEXIST && ::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return std::nullopt;
        return EngineError(code::AlreadyExists, "Cannot create the folder " + path + ": something else has that name",
                           {}, true);
    }
    return localError(err, "Cannot create the folder " + path);
}

std::string parentOf(const std::string &relative)
{
    auto slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

} // namespace

void uploadTree(const ConnectionParams &params, const std::string &localRootIn, const std::string &remoteRootIn,
                ProgressReporter &progress, const FileSink &sink)
{
    const std::string localRoot = withoutTrailingSlash(localRootIn);
    const auto entries = walkLocal(localRoot);
    const std::string remoteRoot = absoluteRemote(params, remoteRootIn);
    std::vector<FileJob> jobs;
    std::vector<std::optional<EngineError>> problems;
    std::vector<std::string> folders{remoteRoot};
    std::map<std::string, std::string> localOf{{remoteRoot, localRoot}};
    for (const auto &e : entries) {
        FileJob job{jobs.size(), joinLocal(localRoot, e.relative), joinRemotePath(remoteRoot, e.relative), e.size};
        if (e.folder) {
            folders.push_back(job.remotePath);
            localOf[job.remotePath] = job.localPath;
            if (!e.problem) continue;
        }
        jobs.push_back(std::move(job));
        problems.push_back(e.problem);
    }
    ManyFiles run(std::move(jobs), progress, sink);
    for (size_t i = 0; i < run.count(); ++i)
        if (problems[i] && !run.finish(i, 0, &*problems[i])) return;
    std::optional<EngineError> rootFailure;
    size_t nextIndex = run.count();
    backendFor(params).makeFolders(params, folders, [&](const std::string &path, const EngineError &error) {
        if (path == remoteRoot) {
            rootFailure = error;
            return;
        }
        auto it = localOf.find(path);
        run.report(FileJob{nextIndex++, it == localOf.end() ? std::string() : it->second, path, 0}, error);
    });
    if (rootFailure) throw *rootFailure;
    if (run.stopped() || run.endedCount() == run.count()) return;
    backendFor(params).transferFiles(params, Direction::Upload, run);
}

void downloadTree(const ConnectionParams &params, const std::string &remoteRootIn, const std::string &localRootIn,
                  ProgressReporter &progress, const FileSink &sink)
{
    const std::string remoteRoot = absoluteRemote(params, remoteRootIn);
    const std::string localRoot = withoutTrailingSlash(localRootIn);
    if (localRoot.empty()) throw EngineError(code::InvalidArgument, "The local folder path is empty");
    const auto entries = backendFor(params).walkTree(params, remoteRoot);
    if (auto failure = makeLocalFolder(localRoot)) throw *failure;

    std::vector<FileJob> jobs;
    std::vector<std::optional<EngineError>> problems;
    // Folders not made (or refused): nothing below them is written.
    std::map<std::string, EngineError> badFolders;
    for (const auto &e : entries) {
        FileJob job{jobs.size(), joinLocal(localRoot, e.relative), e.remotePath, e.size};
        std::optional<EngineError> problem;
        auto bad = badFolders.find(parentOf(e.relative));
        if (bad != badFolders.end()) {
            problem = bad->second;
        } else if (!isSafeLocalName(e.name)) {
            problem = EngineError(code::InvalidArgument,
                                  "The name of " + e.remotePath + " cannot be a local file name", {}, true);
        } else if (e.kind == TreeEntry::Kind::Link) {
            problem = linkNotFollowed(e.remotePath);
        } else if (e.kind == TreeEntry::Kind::Other) {
            problem = EngineError(code::NotSupported, e.remotePath + " is not a regular file", {}, true);
        } else if (e.kind == TreeEntry::Kind::Folder) {
            problem = makeLocalFolder(job.localPath);
            if (!problem && e.unreadable) problem = e.unreadable;
        }
        if (e.kind == TreeEntry::Kind::Folder && problem) badFolders.emplace(e.relative, *problem);
        if (e.kind == TreeEntry::Kind::Folder && !problem) continue;
        if (problem) job.knownSize = 0;
        jobs.push_back(std::move(job));
        problems.push_back(std::move(problem));
    }
    ManyFiles run(std::move(jobs), progress, sink);
    for (size_t i = 0; i < run.count(); ++i)
        if (problems[i] && !run.finish(i, 0, &*problems[i])) return;
    if (run.endedCount() == run.count()) return;
    backendFor(params).transferFiles(params, Direction::Download, run);
}

} // namespace relaycore
