// Folder trees over SFTP: making many folders with their requests sent
// together, and walking a tree from the attributes readdir returns (which
// tell links apart without a further request).
#include "sftpbatch.h"

#include "errormap.h"
#include "pathcheck.h"
#include "sftpclient.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

namespace relaycore {

using namespace sftp;

// Sends many independent requests at once and collects their answers.
class SftpRequests
{
public:
    // The outcome of one request, kept at that request's index whatever order the replies come in.
    // A reply that is neither a status nor attributes fills in only the type.
    struct Answer
    {
        uint8_t type = 0;
        uint32_t status = 0;
        std::optional<EngineError> error; // a status other than OK
        Attributes attrs;
    };

    explicit SftpRequests(SftpClient &sftp) : m_sftp(sftp) {}

    // build(id, i) returns the packet of request i; contexts[i] names it in errors.
    template <class Build>
    std::vector<Answer> run(size_t count, Build build, const std::vector<std::string> &contexts)
    {
        // Caps the unanswered requests. With 600 requests, 256 go out first, then each matched
        // answer makes room for one more until all are sent, and the rest are drained.
        constexpr size_t kInFlight = 256;
        std::vector<Answer> answers(count);
        std::map<uint32_t, size_t> pending;
        size_t next = 0;
        while (next < count || !pending.empty()) {
            while (next < count && pending.size() < kInFlight) {
                const uint32_t id = m_sftp.nextId();
                if (pending.empty()) m_sftp.startClock();
                // The packet has to carry this id, since the reply is matched to its request by
                // nothing else.
                m_sftp.send(build(id, next));
                pending.emplace(id, next++);
            }
            auto reply = *m_sftp.nextPacket(true);
            auto it = pending.find(reply.id);
            // A reply whose id is not pending changes no answer; the loop just reads the next one.
            if (it == pending.end()) continue;
            Answer &a = answers[it->second];
            a.type = reply.type;
            if (reply.type == FXP_STATUS) {
                PacketReader r(reply.body, reply.size);
                a.status = r.u32();
                std::string text;
                // The message is optional: a body holding only the four-byte code leaves the text
                // empty instead of failing as malformed.
                if (r.remaining() >= 4) text = std::string(r.str());
                if (a.status != FX_OK) {
                    a.error = sftpStatusError(a.status, text, contexts[it->second]);
                    // An error that ends the session stops the whole run, as the remaining answers
                    // cannot come. Other errors stay with their own request.
                    if (!a.error->sessionUsable()) throw *a.error;
                }
            } else if (reply.type == FXP_ATTRS) {
                PacketReader r(reply.body, reply.size);
                a.attrs = r.attrs();
            }
            pending.erase(it);
        }
        return answers;
    }

private:
    SftpClient &m_sftp;
};

namespace {
// Counts slashes, so "/a" gives 1 and "/a/b" gives 2; a trailing slash adds one too.
size_t depthOf(const std::string &path) { return size_t(std::count(path.begin(), path.end(), '/')); }
} // namespace

// Works level by level, shallowest first, because the map is ordered by depth. A folder that
// cannot be made goes to the callback and the others continue; only an error that ends the session
// is thrown from a run.
void sftpMakeFolders(SftpClient &sftp, const std::vector<std::string> &paths, const FolderFailure &failed)
{
    // Servers may answer requests out of order: a folder's parent is made
    // (by an earlier round) before its request goes out.
    std::map<size_t, std::vector<std::string>> byDepth;
    for (const auto &p : paths) byDepth[depthOf(p)].push_back(p);
    SftpRequests requests(sftp);
    for (auto &[depth, level] : byDepth) {
        std::vector<std::string> contexts;
        for (const auto &p : level) contexts.push_back("Cannot create the folder " + p);
        auto made = requests.run(
            level.size(),
            [&](uint32_t id, size_t i) {
                PacketWriter w(FXP_MKDIR);
                // The flag word announces just the permissions, so exactly one value follows it.
                w.u32(id).str(level[i]).u32(ATTR_PERMISSIONS).u32(0755);
                // The lambda returns by value, so the bytes are copied out before the writer
                // holding them is destroyed.
                return w.finish();
            },
            contexts);
        // Refused: fine when a folder is already there.
        std::vector<size_t> refused;
        for (size_t i = 0; i < level.size(); ++i)
            if (made[i].error) refused.push_back(i);
        if (refused.empty()) continue;
        std::vector<std::string> statContexts;
        // These texts matter only if a check ends the session; an ordinary failure of the check is
        // reported with the folder request's own error.
        for (size_t i : refused) statContexts.push_back(contexts[i]);
        auto found = requests.run(
            refused.size(),
            [&](uint32_t id, size_t k) {
                // STAT follows links, so a link that leads to a folder counts as an existing
                // folder.
                PacketWriter w(FXP_STAT);
                w.u32(id).str(level[refused[k]]);
                return w.finish();
            },
            statContexts);
        for (size_t k = 0; k < refused.size(); ++k) {
            // Maps back from the refused list to the level: with refused {2, 5}, k = 1 means
            // folder 5.
            const size_t i = refused[k];
            if (found[k].type == FXP_ATTRS && found[k].attrs.isDirectory()) continue;
            if (found[k].type == FXP_ATTRS)
                failed(level[i], EngineError(code::AlreadyExists, contexts[i] + ": a file has that name", {}, true));
            else
                failed(level[i], *made[i].error);
        }
    }
}

// Walks breadth first, so a folder stands before its contents: a root with a, b and a/x yields a,
// b, a/x. The root itself is checked but gets no entry.
std::vector<TreeEntry> sftpWalkTree(SftpClient &sftp, const std::string &root)
{
    auto top = sftp.stat(root);
    if (!top) throw EngineError(code::NotFound, "Cannot download the folder " + root + ": it does not exist", {}, true);
    if (!top->isDirectory())
        throw EngineError(code::InvalidArgument, "Cannot download " + root + " as a folder: it is a file", {}, true);
    std::vector<TreeEntry> out;
    struct Pending
    {
        std::string dir;
        std::string relative;
        // An index rather than a pointer, because out reallocates as it grows.
        size_t entry; // its place in out, SIZE_MAX for the root
    };
    std::deque<Pending> folders{{root, "", SIZE_MAX}};
    while (!folders.empty()) {
        // Copies the front element, which pop_front() then destroys.
        auto [dir, relative, entry] = folders.front();
        folders.pop_front();
        std::vector<NameEntry> entries;
        try {
            entries = sftp.readDirectory(dir);
        } catch (const EngineError &e) {
            // An unreadable folder below the root is reported; the rest goes on.
            if (entry == SIZE_MAX || !e.sessionUsable()) throw;
            out[entry].unreadable = e;
            continue;
        }
        // Compares plain bytes, so "B" sorts before "a"; the result does not depend on the
        // server's order.
        std::sort(entries.begin(), entries.end(), [](auto &a, auto &b) { return a.name < b.name; });
        for (auto &e : entries) {
            if (e.name == "." || e.name == "..") continue;
            TreeEntry t;
            t.name = e.name;
            t.relative = relative.empty() ? e.name : relative + "/" + e.name;
            t.remotePath = joinRemotePath(dir, e.name);
            t.size = e.attrs.size.value_or(0);
            // Keeps the file type bits: 0100644 becomes 0100000. Missing permissions count as a
            // regular file, while permissions without type bits, such as 0644, end up as Other.
            const uint32_t type = e.attrs.permissions.value_or(0100000) & 0170000;
            if (e.attrs.isSymlink())
                t.kind = TreeEntry::Kind::Link;
            else if (e.attrs.isDirectory())
                t.kind = TreeEntry::Kind::Folder;
            else if (type == 0100000)
                t.kind = TreeEntry::Kind::File;
            else
                t.kind = TreeEntry::Kind::Other;
            // Links are never queued, so a link pointing back up cannot make the walk endless. A
            // folder whose name fails the check is still listed, but not entered. out.size() is
            // the index the entry gets from the push_back below, which must come second because it
            // moves t away.
            if (t.kind == TreeEntry::Kind::Folder && isSafeLocalName(t.name))
                folders.push_back({t.remotePath, t.relative, out.size()});
            out.push_back(std::move(t));
        }
    }
    return out;
}

} // namespace relaycore
