// FTP requests shared by the single-file operations (ftpbackend.cpp) and the
// many-files calls (ftpbatch.cpp), each on a logged-in session.
#pragma once

#include "engineerror.h"
#include "ftpsession.h"
#include "listingparser.h"
#include "localfile.h"
#include "sessionpool.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace relaycore {

class ProgressReporter;

namespace ftp {

SessionPool<FtpSession> &ftpPool();

// Runs fn once unless repeat is Repeat::Harmless (see sessionpool.h).
template <class Fn> auto withFtp(const ConnectionParams &params, Fn fn, Repeat repeat = Repeat::Never)
{
    return ftpPool().run(params, &FtpSession::open, fn, repeat);
}

// Throws INVALID_ARGUMENT for a path FTP cannot carry (CR, LF).
void checkPath(const std::string &path);

struct Listing
{
    CURLcode rc = CURLE_OK;
    std::vector<ListedEntry> entries;
};
Listing fetchListing(FtpSession &s, const std::string &dir);

enum class Kind { Missing, File, Directory, Unknown };
// What the parent folder's listing says about path.
Kind lookUp(FtpSession &s, const std::string &path);
// A refusal of a request on path, made precise: missing or refused.
EngineError refined(FtpSession &s, CURLcode rc, const std::string &context, const std::string &path);

// Runs FTP commands (MKD, DELE, RMD, RNFR/RNTO) and gives each one's reply.
// They go as "post-quote" commands marked "*" (failure accepted): curl then
// keeps the control connection instead of dropping it on a refusal, and
// their replies are the last ones it saw.
struct CommandReplies
{
    CURLcode rc = CURLE_OK;
    std::vector<int> codes;
    std::string lastText;
    bool ok() const
    {
        if (rc != CURLE_OK) return false;
        for (int c : codes)
            if (c < 200 || c >= 400) return false;
        return true;
    }
};
CommandReplies runCommands(FtpSession &s, const std::vector<std::string> &commands);
// The failure of a command the server refused, before it is made precise.
EngineError refusal(FtpSession &s, const CommandReplies &r, const std::string &context);

// Size by SIZE; nullopt when the server has no such file.
std::optional<uint64_t> sizeOf(FtpSession &s, const std::string &path);

// One file each way on the session (absolute remote paths), from `offset`
// as the tracked calls do. Return the bytes at the destination. Without
// askSize a whole download goes straight to RETR (one request less per
// file); a missing file is then told from the refusal. With splitOver a
// large download on a long link is split over extra sessions opened with
// those parameters (ftpsegments.h).
uint64_t uploadOn(FtpSession &s, const LocalFile &file, const std::string &localPath, const std::string &target,
                  uint64_t offset, ProgressReporter &progress);
uint64_t downloadOn(FtpSession &s, const std::string &source, int fd, const std::string &localPath, uint64_t offset,
                    ProgressReporter &progress, bool askSize = true, const ConnectionParams *splitOver = nullptr);

} // namespace ftp
} // namespace relaycore
