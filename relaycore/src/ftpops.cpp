/*
 * Carries out single FTP requests on a borrowed session: listings, commands, sizes, and transfers
 * each way. Since servers give one code for many failures, refined, lookUp and sizeOf consult the
 * parent's listing to find the real cause. Transfers hand curl a callback and a small struct with
 * position and errno; after the transfer that errno is checked first, so a local disk error is not
 * reported as a server error. Reply codes and lines belong to the session's latest request and
 * must be read before the next one.
 */
#include "ftpops.h"

#include "ftpsegments.h"
#include "localfile.h"
#include "pathcheck.h"
#include "progressregistry.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace relaycore::ftp {

SessionPool<FtpSession> &ftpPool()
{
    // Created on first use and shared by all callers of withFtp, so a session left by one
    // operation can serve the next.
    static SessionPool<FtpSession> pool;
    return pool;
}

// An FTP command is one line, so a line break inside a path would end it early and start another.
void checkPath(const std::string &path) { checkFtpText(path, "path"); }

static size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

Listing fetchListing(FtpSession &s, const std::string &dir)
{
    std::string body;
    auto run = [&](const char *command) {
        // appendBody only appends, so a second try would otherwise carry text from the first.
        body.clear();
        return s.perform(s.url(dir, true), [&](CURL *c) {
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &appendBody);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
            if (command) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, command);
        });
    };
    Listing out;
    bool mlsd = s.supportsMlsd();
    out.rc = run(mlsd ? "MLSD" : "LIST -a");
    // A 501 or 502 leads to a second try with curl's plain LIST; 550 does not, because it speaks
    // of the folder and not of the option. MLSD is not retried.
    if (out.rc != CURLE_OK && !mlsd && s.responseCode() >= 500 && s.responseCode() != 550) {
        // Servers that do not take "-a" as an option.
        out.rc = run(nullptr);
    }
    if (out.rc == CURLE_OK) out.entries = parseListing(body, mlsd, std::time(nullptr));
    return out;
}

Kind lookUp(FtpSession &s, const std::string &path)
{
    // The root has no parent whose listing could show it.
    if (path == "/") return Kind::Directory;
    Listing listing = fetchListing(s, remoteParent(path));
    // When the parent itself gets 550, nothing can be found below it, so path counts as missing.
    // Other failures prove nothing and give Unknown.
    if (listing.rc != CURLE_OK) return s.responseCode() == 550 ? Kind::Missing : Kind::Unknown;
    std::string name = remoteBaseName(path);
    for (const auto &e : listing.entries)
        if (e.name == name) return e.isDirectory ? Kind::Directory : Kind::File;
    return Kind::Missing;
}

EngineError refined(FtpSession &s, CURLcode rc, const std::string &context, const std::string &path)
{
    EngineError base = s.failure(rc, context);
    // Only these two codes are ambiguous; other errors, such as a lost connection, are returned as
    // they are, without another request.
    if (base.code() != code::PermissionDenied && base.code() != code::NotFound) return base;
    // If the name is in the listing, the path exists and the server must have refused it, so even
    // a NotFound becomes PermissionDenied with its message kept.
    switch (lookUp(s, path)) {
    case Kind::Missing: return EngineError(code::NotFound, context + ": no such file or folder", {}, true);
    case Kind::File:
    case Kind::Directory: return EngineError(code::PermissionDenied, base.message(), {}, true);
    default: return base;
    }
}

CommandReplies runCommands(FtpSession &s, const std::vector<std::string> &commands)
{
    curl_slist *list = nullptr;
    for (const auto &c : commands) list = curl_slist_append(list, ("*" + c).c_str());
    CommandReplies out;
    out.rc = s.perform(s.url("/", true), [&](CURL *c) {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(c, CURLOPT_POSTQUOTE, list);
    });
    curl_slist_free_all(list);
    if (out.rc != CURLE_OK) return out;
    std::vector<std::pair<int, std::string>> finals;
    // Keeps only lines with three digits and a space, which end a reply. A line such as "250-"
    // opens or continues a longer reply and would upset the count.
    for (const auto &line : s.replyLines()) {
        if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
            std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
            line[3] == ' ')
            finals.emplace_back(std::stoi(line.substr(0, 3)), line);
    }
    // Replies cannot be matched to commands, so every code is 0, which ok() treats as failure.
    if (finals.size() < commands.size()) {
        out.codes.assign(commands.size(), 0);
        return out;
    }
    // The commands run last, so their replies are the last ones: with 5 replies and 2 commands,
    // indexes 3 and 4 are taken.
    for (size_t i = finals.size() - commands.size(); i < finals.size(); ++i) {
        out.codes.push_back(finals[i].first);
        // Keeps the first refusal. When RNFR fails, RNTO is still sent and refused as out of
        // order; the first text tells the real reason.
        if (finals[i].first >= 400 && out.lastText.empty()) out.lastText = finals[i].second;
    }
    return out;
}

EngineError refusal(FtpSession &s, const CommandReplies &r, const std::string &context)
{
    if (r.rc != CURLE_OK) return s.failure(r.rc, context);
    std::string text = r.lastText.empty() ? std::string("the server refused") : "server said: " + r.lastText;
    return EngineError(code::PermissionDenied, context + " (" + text + ")", {}, true);
}

// Sends one command on target (MKD, DELE, RMD). When the server refuses it,
// `explain` is told what the parent's listing shows at target and returns

std::optional<uint64_t> sizeOf(FtpSession &s, const std::string &path)
{
    CURLcode rc = s.perform(s.url(path, false), [](CURL *c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
    if (rc == CURLE_OK) {
        // Stays negative when curl learned no size, which keeps "unknown" apart from an empty
        // file.
        curl_off_t length = -1;
        curl_easy_getinfo(s.handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) return uint64_t(length);
        // No SIZE answer: a folder, or a server without SIZE.
        return lookUp(s, path) == Kind::File ? std::optional<uint64_t>(0) : std::nullopt;
    }
    // After a refusal, a file that the listing does show is an error, since it exists but cannot
    // be read. Otherwise the result is nullopt.
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_REMOTE_ACCESS_DENIED || rc == CURLE_FTP_COULDNT_RETR_FILE)
        return lookUp(s, path) == Kind::File ? throw refined(s, rc, "Cannot read the size of " + path, path)
                                             : std::optional<uint64_t>();
    throw s.failure(rc, "Cannot read the size of " + path);
}

// What readUpload needs between calls. It lives in uploadOn and must outlast the transfer, because
// curl holds only a pointer to it. error keeps the errno of a failed read, 0 if none.
struct UploadSource
{
    int fd;
    uint64_t position;
    uint64_t total;
    ProgressReporter *progress;
    int error = 0;
};

static size_t readUpload(char *buffer, size_t size, size_t count, void *arg)
{
    auto *src = static_cast<UploadSource *>(arg);
    for (;;) {
        // pread reads at the position kept in the struct, so a second attempt only has to reset
        // that number. A result of 0 at the end of the file tells curl the upload is complete.
        ssize_t n = ::pread(src->fd, buffer, size * count, off_t(src->position));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            src->error = errno;
            return CURL_READFUNC_ABORT;
        }
        src->position += uint64_t(n);
        src->progress->set(src->position, src->total);
        return size_t(n);
    }
}

struct DownloadSink
{
    int fd;
    uint64_t position;
    uint64_t total;
    ProgressReporter *progress;
    int error = 0;
};

static size_t writeDownload(char *data, size_t size, size_t count, void *arg)
{
    auto *sink = static_cast<DownloadSink *>(arg);
    const size_t length = size * count;
    // Returning fewer bytes than were offered makes curl stop the transfer; the stored error lets
    // downloadOn name the local cause.
    if ((sink->error = writeFullyAt(sink->fd, data, length, sink->position))) return 0;
    sink->position += length;
    // With an unknown total of 0, or a file that grew meanwhile, the total follows the position
    // and progress does not pass it.
    sink->progress->set(sink->position, std::max(sink->total, sink->position));
    return length;
}

uint64_t uploadOn(FtpSession &s, const LocalFile &file, const std::string &localPath, const std::string &target,
                  uint64_t offset, ProgressReporter &progress)
{
    uint64_t start = 0;
    if (offset > 0 && offset <= file.size()) {
        // Append only onto exactly the bytes the caller says are
        // there; anything else starts over (APPE cannot truncate).
        auto remote = sizeOf(s, target);
        // With offset 400 and a local file of 1000 bytes, a remote size of 400 appends the last
        // 600. A remote size of 500, or no remote file, sends all 1000.
        if (remote && *remote == offset) start = offset;
    }
    UploadSource source{file.fd(), start, file.size(), &progress};
    auto send = [&] {
        // Set on each try, since a refused first attempt may already have moved the position.
        source.position = start;
        progress.set(start, file.size());
        return s.perform(s.url(target, false), [&](CURL *c) {
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, &readUpload);
            curl_easy_setopt(c, CURLOPT_READDATA, &source);
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size() - start));
            if (start > 0) curl_easy_setopt(c, CURLOPT_APPEND, 1L);
        });
    };
    CURLcode rc = send();
    if (rc != CURLE_OK && start > 0 && !source.error && s.transferRefused()) {
        // The server will not append (proftpd by default: "451
        // Append/Restart not permitted"); every later attempt would
        // be refused the same way, so send the whole file now.
        start = 0;
        progress.restartedFromZero = true;
        rc = send();
    }
    if (rc != CURLE_OK) {
        if (source.error)
            throw EngineError(code::IoError,
                              "Cannot read the local file " + localPath + ": " + std::strerror(source.error), {}, true);
        EngineError e = s.failure(rc, "Cannot upload to " + target);
        // A refused upload may only mean that the target folder is missing, so the folder is
        // looked up before the refusal is passed on.
        if (e.code() == code::PermissionDenied && lookUp(s, remoteParent(target)) == Kind::Missing)
            throw EngineError(code::NotFound, "Cannot upload to " + target + ": the folder does not exist", {}, true);
        throw e;
    }
    progress.set(file.size(), file.size());
    return file.size();
}

uint64_t downloadOn(FtpSession &s, const std::string &source, int fd, const std::string &localPath, uint64_t offset,
                    ProgressReporter &progress, bool askSize, const ConnectionParams *splitOver)
{
    std::optional<uint64_t> size;
    if (askSize || offset > 0) {
        size = sizeOf(s, source);
        if (!size) throw EngineError(code::NotFound, "Cannot download " + source + ": no such file", {}, true);
    }
    // Writing begins at the returned position, which need not be the offset asked for.
    uint64_t start = prepareLocalForResume(fd, offset, size);
    if (splitOver && size) {
        // An empty result means the file was not split, and the single transfer below does the
        // work.
        if (auto moved = downloadSegments(*splitOver, s, source, fd, localPath, start, *size, progress)) return *moved;
    }
    DownloadSink sink{fd, start, size.value_or(0), &progress};
    progress.set(start, size.value_or(0));
    CURLcode rc = CURLE_OK;
    // Nothing is requested when the local file already has every byte. A size of 0 is still
    // fetched, because sizeOf also gives 0 for a file whose size the server does not tell.
    if (!size || start < *size || *size == 0) {
        rc = s.perform(s.url(source, false), [&](CURL *c) {
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeDownload);
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
            if (start > 0) curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t(start));
        });
    }
    if (rc != CURLE_OK) {
        if (sink.error)
            throw EngineError(code::IoError,
                              "Cannot write the local file " + localPath + ": " + std::strerror(sink.error), {}, true);
        throw refined(s, rc, "Cannot download " + source, source);
    }
    // The bytes received settle the final total, whatever size was expected.
    progress.set(sink.position, sink.position);
    return sink.position;
}

} // namespace relaycore::ftp
