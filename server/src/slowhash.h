#pragma once
// Argon2id for the secrets the service must be able to check but never keep:
// the clients' auth hashes, recovery key hashes and the password chosen on the
// reset page. Each hash has its own random salt and is stored in the standard
// encoded form ($argon2id$v=19$m=...,t=...,p=...$salt$hash), which carries its
// parameters, so raising them later keeps old hashes verifiable.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace accountd {

struct SlowHashParams
{
    std::uint32_t iterations = 2;
    std::uint32_t memoryKiB = 19456;
    std::uint32_t parallelism = 1;
};

class SlowHash
{
public:
    explicit SlowHash(SlowHashParams params = {});

    std::string hash(std::string_view secret) const;
    // False for a mismatch and for anything that is not a valid encoded hash.
    bool verify(const std::string &encoded, std::string_view secret) const;
    // Spends the time of one verification; used when there is no account so
    // that answers do not reveal which addresses exist.
    void burn(std::string_view secret) const;

    const SlowHashParams &params() const { return _params; }

private:
    // Each hash takes `memoryKiB`: at most a few run at once, however many
    // requests are being served, so many threads cannot exhaust the memory.
    struct Gate;
    class Pass;

    SlowHashParams _params;
    std::shared_ptr<Gate> _gate;
    std::string _dummy;
};

} // namespace accountd
