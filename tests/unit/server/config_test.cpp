#include "config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

using namespace accountd;

namespace {

struct Env
{
    std::map<std::string, std::string> values{{"HOME", "/home/someone"}};
    EnvironmentLookup lookup() const
    {
        return [this](const char *name) -> const char * {
            const auto it = values.find(name);
            return it == values.end() ? nullptr : it->second.c_str();
        };
    }
};

std::string errorOf(const std::vector<std::string> &args, const Env &env = {})
{
    try {
        loadConfig(args, env.lookup());
    } catch (const ConfigError &e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(Config, DefaultsServeLoopbackWithADatabaseInTheDataFolder)
{
    Env env;
    const auto loaded = loadConfig({}, env.lookup());
    EXPECT_EQ(loaded.config.listen, "127.0.0.1");
    EXPECT_EQ(loaded.config.port, 8787);
    EXPECT_EQ(loaded.config.database, "/home/someone/.local/share/varnex/accountd/accountd.sqlite");
    EXPECT_EQ(loaded.config.outbox, "/home/someone/.local/share/varnex/accountd/outbox");
    EXPECT_EQ(loaded.config.baseUrl(8787), "http://127.0.0.1:8787");
    env.values["XDG_DATA_HOME"] = "/data";
    EXPECT_EQ(loadConfig({}, env.lookup()).config.database, "/data/varnex/accountd/accountd.sqlite");
}

TEST(Config, RefusesPlainHttpOffLoopback)
{
    EXPECT_NE(errorOf({"--listen", "0.0.0.0"}).find("loopback"), std::string::npos);
    EXPECT_NE(errorOf({"--listen=192.168.1.5"}).find("--tls-cert"), std::string::npos);
    for (const char *loopback : {"127.0.0.1", "127.1.2.3", "::1", "[::1]", "localhost"})
        EXPECT_EQ(errorOf({"--listen", loopback}), "") << loopback;
    EXPECT_FALSE(isLoopbackAddress("128.0.0.1"));
    EXPECT_FALSE(isLoopbackAddress("::"));
}

TEST(Config, ReportsBadValuesByName)
{
    struct Case
    {
        std::vector<std::string> args;
        const char *expected;
    } cases[] = {
        {{"--port", "70000"}, "invalid value for port"},
        {{"--port"}, "--port needs a value"},
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--tls-cert", "/etc/hostname"}, "both --tls-cert and --tls-key"},
        {{"--tls-cert", "/nonexistent.pem", "--tls-key", "/nonexistent.key"}, "cannot read /nonexistent.pem"},
        {{"--access-token-ttl", "soon"}, "invalid value for access-token-ttl"},
        {{"--smtp-url", "http://mail"}, "--smtp-url must start with"},
        {{"--public-url", "ftp://x"}, "--public-url must start with"},
        {{"--config", "/nonexistent.conf"}, "cannot read config file"},
        {{"--trust-proxy=proxy.example.com"}, "invalid value for trust-proxy"},
        {{"--request-timeout", "0"}, "invalid value for request-timeout"},
        {{"--keep-alive-timeout", "later"}, "invalid value for keep-alive-timeout"},
    };
    for (const auto &c : cases) {
        const std::string error = errorOf(c.args);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

TEST(Config, TrustProxyNamesTheProxiesWhoseForwardedForCounts)
{
    Env env;
    EXPECT_TRUE(loadConfig({}, env.lookup()).config.trustProxy.empty());
    const auto alone = loadConfig({"--trust-proxy"}, env.lookup()).config.trustProxy;
    EXPECT_TRUE(alone.contains("127.0.0.1"));
    EXPECT_TRUE(alone.contains("::1"));
    EXPECT_FALSE(alone.contains("10.0.0.1"));
    const auto listed = loadConfig({"--trust-proxy=10.0.0.1, 192.168.0.0/16"}, env.lookup()).config.trustProxy;
    EXPECT_TRUE(listed.contains("10.0.0.1"));
    EXPECT_TRUE(listed.contains("192.168.44.1"));
    EXPECT_FALSE(listed.contains("127.0.0.1"));
    env.values["VARNEX_ACCOUNTD_TRUST_PROXY"] = "false";
    EXPECT_TRUE(loadConfig({}, env.lookup()).config.trustProxy.empty());
}

TEST(Config, FlagsBeatEnvironmentWhichBeatsTheFile)
{
    const auto file = std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                      ("accountd-" + std::to_string(::getpid()) + ".conf");
    {
        std::ofstream out(file);
        out << "# comment\nport = 9001\ndatabase = \"/from/file.sqlite\"\nsmtp-password = from-file\n"
               "access-token-ttl = 5m\n";
    }
    Env env;
    env.values["VARNEX_ACCOUNTD_PORT"] = "9002";
    env.values["VARNEX_ACCOUNTD_SMTP_PASSWORD"] = "from-env";
    const auto loaded = loadConfig({"--config", file.string(), "--port=9003"}, env.lookup()).config;
    EXPECT_EQ(loaded.port, 9003);
    EXPECT_EQ(loaded.database, "/from/file.sqlite");
    EXPECT_EQ(loaded.smtpPassword, "from-env");
    EXPECT_EQ(loaded.accessTokenTtl, 300 * kMicrosPerSecond);

    std::ofstream(file) << "no-such-setting = 1\n";
    EXPECT_NE(errorOf({"--config", file.string()}).find(":1: unknown setting"), std::string::npos);
    std::filesystem::remove(file);
}

TEST(Config, HelpAndVersionStopBeforeValidation)
{
    Env env;
    EXPECT_TRUE(loadConfig({"--listen", "0.0.0.0", "--help"}, env.lookup()).help);
    EXPECT_TRUE(loadConfig({"--version"}, env.lookup()).version);
    EXPECT_NE(usageText().find("--tls-cert FILE"), std::string::npos);
}
