#pragma once
// Settings of one service run, from (later wins) built-in defaults, a config
// file of "name = value" lines, VARNEX_ACCOUNTD_<NAME> environment variables
// and --name=value / --name value flags. Names are the long flag names.
#include "ratelimiter.h"
#include "slowhash.h"
#include "timeutil.h"
#include "trustedproxies.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace accountd {

class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Config
{
    std::string listen = "127.0.0.1";
    int port = 8787; // 0: any free port
    std::string portFile;
    std::string database;
    std::string tlsCert;
    std::string tlsKey;
    std::string publicUrl;
    std::string outbox;
    std::string smtpUrl;
    std::string smtpUser;
    std::string smtpPassword;
    std::string mailFrom = "Varnex Accounts <no-reply@localhost>";
    Micros accessTokenTtl = 15 * 60 * kMicrosPerSecond;
    Micros refreshTokenTtl = 30LL * 86400 * kMicrosPerSecond;
    Micros resetTokenTtl = 3600 * kMicrosPerSecond;
    RateLimitPolicy accountFailures{10, 15 * 60 * kMicrosPerSecond};
    RateLimitPolicy addressFailures{50, 15 * 60 * kMicrosPerSecond};
    SlowHashParams hash;
    // Proxies whose X-Forwarded-For names the client; none by default.
    TrustedProxies trustProxy;
    std::size_t maxServersPerAccount = 5000;
    // Each connection holds a thread while it sends a request, so enough
    // threads for the slow clients a public service must expect.
    int threads = 128;
    Micros requestTimeout = 15 * kMicrosPerSecond;
    Micros keepAliveTimeout = 3 * kMicrosPerSecond;

    bool tls() const { return !tlsCert.empty(); }
    // http(s)://listen:port, the base for links when publicUrl is empty.
    std::string baseUrl(int boundPort) const;
};

struct LoadedConfig
{
    Config config;
    bool help = false;
    bool version = false;
};

using EnvironmentLookup = std::function<const char *(const char *)>;

// Throws ConfigError with a message fit for the user.
LoadedConfig loadConfig(const std::vector<std::string> &args, const EnvironmentLookup &env);

std::string usageText();

// 127.0.0.0/8, ::1 and "localhost".
bool isLoopbackAddress(const std::string &host);

} // namespace accountd
