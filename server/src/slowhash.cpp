/*
 * Hashes and checks secrets with Argon2id while limiting how many computations run at once. hash
 * and verify hold a Pass during the Argon2 call, which takes a slot from the shared Gate and
 * blocks while none is free. Copies of a SlowHash share one Gate, so the limit covers them
 * together.
 */
#include "slowhash.h"

#include <argon2.h>
#include <openssl/rand.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace accountd {

namespace {
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
} // namespace

struct SlowHash::Gate
{
    std::mutex mutex;
    std::condition_variable freed;
    // hardware_concurrency may return 0 when the count is unknown; the minimum of 2 keeps callers
    // from waiting forever.
    unsigned free = std::max(2u, std::thread::hardware_concurrency());
};

class SlowHash::Pass
{
public:
    explicit Pass(Gate &gate) : _gate(gate)
    {
        std::unique_lock lock(_gate.mutex);
        // The condition is tested again after each wake-up, since a wait can end without a free
        // slot.
        _gate.freed.wait(lock, [this] { return _gate.free > 0; });
        --_gate.free;
    }
    ~Pass()
    {
        {
            std::lock_guard lock(_gate.mutex);
            ++_gate.free;
        }
        // Notifies after the lock is released, so the woken thread need not wait for the mutex.
        _gate.freed.notify_one();
    }
    Pass(const Pass &) = delete;
    Pass &operator=(const Pass &) = delete;

private:
    Gate &_gate;
};

SlowHash::SlowHash(SlowHashParams params) : _params(params), _gate(std::make_shared<Gate>())
{
    unsigned char filler[32];
    if (RAND_bytes(filler, sizeof filler) != 1) throw std::runtime_error("random generator failed");
    // hash needs _params and _gate, which the initialiser list has already set. Using the same
    // parameters gives burn the cost of a real check.
    _dummy = hash(std::string_view(reinterpret_cast<const char *>(filler), sizeof filler));
}

std::string SlowHash::hash(std::string_view secret) const
{
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) throw std::runtime_error("random generator failed");
    const std::size_t length = argon2_encodedlen(_params.iterations, _params.memoryKiB, _params.parallelism, kSaltBytes,
                                                 kHashBytes, Argon2_id);
    std::vector<char> encoded(length + 1, '\0');
    const Pass pass(*_gate);
    const int rc = argon2id_hash_encoded(_params.iterations, _params.memoryKiB, _params.parallelism, secret.data(),
                                         secret.size(), salt, sizeof salt, kHashBytes, encoded.data(), encoded.size());
    if (rc != ARGON2_OK) throw std::runtime_error(std::string("argon2id failed: ") + argon2_error_message(rc));
    return std::string(encoded.data());
}

bool SlowHash::verify(const std::string &encoded, std::string_view secret) const
{
    // Other text is refused here without waiting for a slot.
    if (encoded.rfind("$argon2id$", 0) != 0) return false;
    const Pass pass(*_gate);
    return argon2id_verify(encoded.c_str(), secret.data(), secret.size()) == ARGON2_OK;
}

void SlowHash::burn(std::string_view secret) const { (void)verify(_dummy, secret); }

} // namespace accountd
