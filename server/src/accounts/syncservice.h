#pragma once
// The account's server profiles as opaque JSON documents keyed by "uuid".
// A push keeps, per uuid, the copy with the later "updated_at" (else
// "created_at"); a deleted uuid stays deleted (tombstone) and later pushes of
// it are answered under "deleted". Fetches can ask only for documents stored
// since a time this service handed out earlier. A profile's stored time is
// taken inside the write transaction and is later than every time handed out
// before that transaction began, so `since` never skips a committed write.
#include "storage/storage.h"
#include "timeutil.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <optional>
#include <string>

namespace accountd {

struct SyncLimits
{
    std::size_t maxServersPerAccount = 5000;
    std::size_t maxDocumentBytes = 64 * 1024;
};

struct SyncAnswer
{
    nlohmann::json data;
    Micros timestamp = 0;
};

class SyncService
{
public:
    SyncService(Storage &storage, const Clock &clock, SyncLimits limits = {});

    // data: list of documents (tombstones excluded); timestamp: a time to pass
    // back as `since` to get only what changes from now on.
    SyncAnswer fetch(const std::string &userId, const std::string &deviceId, std::optional<Micros> since);
    // data: {"deleted", "errors", "updated", "unchanged"}.
    SyncAnswer push(const std::string &userId, const std::string &deviceId, const nlohmann::json &servers);
    void remove(const std::string &userId, const std::string &uuid);

private:
    // The clock, but strictly increasing across calls in this process.
    Micros _stamp();

    Storage &_storage;
    const Clock &_clock;
    SyncLimits _limits;
    std::atomic<Micros> _lastStamp{0};
};

} // namespace accountd
