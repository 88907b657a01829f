#include "accounts/syncservice.h"

#include "accounts/serviceerror.h"
#include "accounts/validation.h"

#include <algorithm>

namespace accountd {

namespace {

constexpr std::size_t kMaxUuidLength = 128;
// A device's fetch older than this is not trusted as the start of its run.
constexpr Micros kCursorWindow = 3600 * kMicrosPerSecond;

struct Rejected
{
    std::string reason;
};

// "updated_at", else "created_at": null or absent gives none; a text that is
// not an ISO 8601 time, or another type, is rejected.
std::optional<Micros> changeTimeOf(const nlohmann::json &document)
{
    for (const char *key : {"updated_at", "created_at"}) {
        const auto it = document.find(key);
        if (it == document.end() || it->is_null()) continue;
        if (!it->is_string()) throw Rejected{std::string("Invalid ") + key};
        const auto time = parseIso8601(it->get_ref<const std::string &>());
        if (!time) throw Rejected{std::string("Invalid ") + key};
        return time;
    }
    return std::nullopt;
}

bool incomingWins(const std::optional<Micros> &incoming, const std::optional<Micros> &stored)
{
    if (incoming && stored) return *incoming > *stored;
    if (incoming) return true;
    // Neither copy carries a time: the latest writer wins.
    return !stored;
}

} // namespace

SyncService::SyncService(Storage &storage, const Clock &clock, SyncLimits limits)
    : _storage(storage), _clock(clock), _limits(limits)
{}

Micros SyncService::_stamp()
{
    const Micros now = _clock.now();
    Micros last = _lastStamp.load();
    Micros next = 0;
    do {
        next = std::max(now, last + 1);
    } while (!_lastStamp.compare_exchange_weak(last, next));
    return next;
}

SyncAnswer SyncService::fetch(const std::string &userId, const std::string &deviceId, std::optional<Micros> since)
{
    // Taken before reading, and compared with ">=": a push that commits after
    // the read takes its time later (inside its transaction), so it is seen
    // next time rather than missed.
    const Micros now = _stamp();
    SyncAnswer answer;
    answer.data = nlohmann::json::array();
    for (const auto &server : _storage.listServers(userId, since)) {
        auto document = nlohmann::json::parse(server.document, nullptr, false);
        if (document.is_object()) answer.data.push_back(std::move(document));
    }
    if (!deviceId.empty()) _storage.setFetchCursor(userId, deviceId.substr(0, kMaxUuidLength), now);
    answer.timestamp = floorToMillis(now);
    return answer;
}

SyncAnswer SyncService::push(const std::string &userId, const std::string &deviceId, const nlohmann::json &servers)
{
    if (!servers.is_array()) throw ServiceError(400, "Invalid field: servers");
    Micros now = 0;
    nlohmann::json deleted = nlohmann::json::array();
    nlohmann::json errors = nlohmann::json::array();
    nlohmann::json updated = nlohmann::json::array();
    nlohmann::json unchanged = nlohmann::json::array();

    _storage.transaction([&] {
        // Under the store's lock, so commit order and time order agree; and
        // after what is stored, should the system clock have stepped back.
        now = std::max(_stamp(), _storage.latestServerChange(userId).value_or(0) + 1);
        for (const auto &document : servers) {
            std::string uuid;
            try {
                if (!document.is_object()) throw Rejected{"Server entry must be an object"};
                const auto id = document.find("uuid");
                if (id == document.end() || !id->is_string()) throw Rejected{"Missing uuid"};
                uuid = id->get<std::string>();
                if (uuid.empty() || uuid.size() > kMaxUuidLength) throw Rejected{"Invalid uuid"};
                const auto changeTime = changeTimeOf(document);
                std::string text = document.dump();
                if (text.size() > _limits.maxDocumentBytes) throw Rejected{"Server entry too large"};
                if (_storage.isTombstoned(userId, uuid)) {
                    deleted.push_back(uuid);
                    continue;
                }
                const auto stored = _storage.findServer(userId, uuid);
                if (stored && !incomingWins(changeTime, stored->changeTime)) {
                    unchanged.push_back(uuid);
                    continue;
                }
                if (!stored && _storage.countServers(userId) >= _limits.maxServersPerAccount)
                    throw Rejected{"Too many servers in this account"};
                _storage.upsertServer(userId, {uuid, std::move(text), changeTime, now});
                updated.push_back(uuid);
            } catch (const Rejected &rejected) {
                errors.push_back({{"uuid", uuid}, {"error", rejected.reason}});
            }
        }
    });

    // A sync run fetches, merges and then pushes. Handing back the time of
    // this device's fetch (when recent) makes its next `since` cover changes
    // other devices made in between; otherwise it is now.
    Micros timestamp = now;
    if (!deviceId.empty()) {
        if (const auto cursor = _storage.fetchCursor(userId, deviceId.substr(0, kMaxUuidLength));
            cursor && *cursor <= now && now - *cursor <= kCursorWindow)
            timestamp = *cursor;
    }
    SyncAnswer answer;
    answer.data = {{"deleted", deleted}, {"errors", errors}, {"updated", updated}, {"unchanged", unchanged}};
    answer.timestamp = floorToMillis(timestamp);
    return answer;
}

void SyncService::remove(const std::string &userId, const std::string &uuid)
{
    if (uuid.empty() || uuid.size() > kMaxUuidLength) throw ServiceError(400, "Invalid field: uuid");
    _storage.tombstoneServer(userId, uuid, _clock.now());
}

} // namespace accountd
