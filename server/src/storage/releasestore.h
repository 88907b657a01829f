#pragma once
// The releases the update feed offers, kept beside the accounts. Safe to call
// from several request threads.
#include "releases/release.h"

#include <string>
#include <vector>

namespace accountd {

class ReleaseStore
{
public:
    virtual ~ReleaseStore() = default;

    // False when a release of that version, platform and channel exists.
    virtual bool insertRelease(const ReleaseRecord &release) = 0;
    // Every release of the platform (all platforms when empty), newest date first.
    virtual std::vector<ReleaseRecord> listReleases(const std::string &platform) = 0;
    // False when there was no such release.
    virtual bool deleteRelease(const std::string &version, const std::string &platform, const std::string &channel) = 0;
};

} // namespace accountd
