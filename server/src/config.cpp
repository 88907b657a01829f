/*
 * Builds the service's settings from a config file, environment variables and command-line flags,
 * and prints the help text. One table of options drives all of these: each row has a name, its
 * help and a setter that parses the text into Config. loadConfig() collects the flags, then
 * applies file, environment and flags in that order so that later sources overwrite earlier ones,
 * and validate() finally checks the merged result and fills in defaults that depend on other
 * settings. Bad input of any kind checked here ends in a ConfigError.
 */
#include "config.h"

#include "releases/releasecommand.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace accountd {

namespace {

// One setting as seen by every source. The setter gets the raw text and throws ConfigError if it
// cannot use it, so range checks are the same for flag, variable and file.
struct Option
{
    const char *name;
    const char *valueName; // nullptr: a switch
    const char *help;
    std::function<void(Config &, const std::string &)> set;
};

// Text made up of blanks only gives an empty string, which the early return handles because there
// is no first character to cut from.
std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// The whole text must be the number: for "12x" the conversion stops after 2 of 3 characters, and
// the mismatch is refused. Both bounds are inclusive.
long long parseInteger(const std::string &name, const std::string &value, long long min, long long max)
{
    std::size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(value, &used, 10);
    } catch (...) {
        // No number, or one too large for long long. A count of 0 never equals the length of a
        // non-empty value, so the check below refuses it even where n = 0 is in range.
        used = 0;
    }
    if (value.empty() || used != value.size() || n < min || n > max)
        throw ConfigError("invalid value for " + name + ": '" + value + "' (expected a whole number from " +
                          std::to_string(min) + " to " + std::to_string(max) + ")");
    return n;
}

// Zero is refused along with unreadable text, so no lifetime, window or timeout set through here
// can be empty.
Micros parseDurationOption(const std::string &name, const std::string &value)
{
    const auto d = parseDuration(value);
    if (!d || *d <= 0)
        throw ConfigError("invalid value for " + name + ": '" + value + "' (expected e.g. 900, 250ms, 15m, 12h, 30d)");
    return *d;
}

// Built on the first call and kept until the program ends, so pointers to its rows stay valid. Row
// order is also the order of the help text. A new setting needs only a row here to work as flag,
// variable and file entry.
const std::vector<Option> &options()
{
    static const std::vector<Option> table = {
        {"listen", "ADDRESS", "address to listen on (default 127.0.0.1); plain HTTP only on loopback",
         [](Config &c, const std::string &v) { c.listen = v; }},
        {"port", "PORT", "TCP port (default 8787; 0 picks a free one)",
         [](Config &c, const std::string &v) { c.port = static_cast<int>(parseInteger("port", v, 0, 65535)); }},
        {"port-file", "FILE", "write the bound port to FILE once listening",
         [](Config &c, const std::string &v) { c.portFile = v; }},
        {"database", "FILE", "SQLite database file (default $XDG_DATA_HOME/varnex/accountd/accountd.sqlite)",
         [](Config &c, const std::string &v) { c.database = v; }},
        {"tls-cert", "FILE", "PEM certificate chain for HTTPS", [](Config &c, const std::string &v) { c.tlsCert = v; }},
        {"tls-key", "FILE", "PEM private key for HTTPS", [](Config &c, const std::string &v) { c.tlsKey = v; }},
        {"public-url", "URL", "address users reach this service at, for links in mails (default from listen/port)",
         [](Config &c, const std::string &v) { c.publicUrl = v; }},
        {"outbox", "DIR", "folder for outgoing mail when no SMTP relay is set (default: beside the database)",
         [](Config &c, const std::string &v) { c.outbox = v; }},
        {"smtp-url", "URL", "SMTP relay, smtp://host:587 (STARTTLS) or smtps://host:465",
         [](Config &c, const std::string &v) { c.smtpUrl = v; }},
        {"smtp-user", "NAME", "SMTP user name", [](Config &c, const std::string &v) { c.smtpUser = v; }},
        {"smtp-password", "TEXT", "SMTP password (prefer the environment or the config file to a flag)",
         [](Config &c, const std::string &v) { c.smtpPassword = v; }},
        {"mail-from", "ADDRESS", "sender of mails (default \"Varnex Accounts <no-reply@localhost>\")",
         [](Config &c, const std::string &v) { c.mailFrom = v; }},
        {"access-token-ttl", "DURATION", "lifetime of access tokens (default 15m)",
         [](Config &c, const std::string &v) { c.accessTokenTtl = parseDurationOption("access-token-ttl", v); }},
        {"refresh-token-ttl", "DURATION", "lifetime of refresh tokens (default 30d)",
         [](Config &c, const std::string &v) { c.refreshTokenTtl = parseDurationOption("refresh-token-ttl", v); }},
        {"reset-token-ttl", "DURATION", "lifetime of password-reset links (default 1h)",
         [](Config &c, const std::string &v) { c.resetTokenTtl = parseDurationOption("reset-token-ttl", v); }},
        {"max-failures-per-account", "N",
         "failed sign-ins per account from one client address within the window before 429; "
         "past it, guessing on the account is slowed down progressively (default 10)",
         [](Config &c, const std::string &v) {
             // The bounds are checked on the long long before the cast, so the narrowing cannot
             // change the value.
             c.accountFailures.maxFailures = static_cast<int>(parseInteger("max-failures-per-account", v, 1, 100000));
         }},
        {"max-failures-per-address", "N", "failed sign-ins per client address within the window (default 50)",
         [](Config &c, const std::string &v) {
             c.addressFailures.maxFailures = static_cast<int>(parseInteger("max-failures-per-address", v, 1, 1000000));
         }},
        {"failure-window", "DURATION", "window of the sign-in failure counts (default 15m)",
         [](Config &c, const std::string &v) {
             // One setting feeds both policies, so the per-account and per-address counts cover
             // the same time span.
             c.accountFailures.window = c.addressFailures.window = parseDurationOption("failure-window", v);
         }},
        {"hash-memory-kib", "KIB", "Argon2id memory for stored hashes (default 19456)",
         [](Config &c, const std::string &v) {
             // The upper bound is 4194304 KiB, or 4 GiB, which fits in 32 bits when counted in
             // KiB.
             c.hash.memoryKiB = static_cast<std::uint32_t>(parseInteger("hash-memory-kib", v, 8, 4 * 1024 * 1024));
         }},
        {"hash-iterations", "N", "Argon2id passes for stored hashes (default 2)",
         [](Config &c, const std::string &v) {
             c.hash.iterations = static_cast<std::uint32_t>(parseInteger("hash-iterations", v, 1, 100));
         }},
        {"trust-proxy", nullptr,
         "take the client address from X-Forwarded-For, but only on connections from these proxies: "
         "--trust-proxy=ADDRESS[/BITS],... (alone: proxies on this host)",
         [](Config &c, const std::string &v) {
             // A bare --trust-proxy arrives here as the text "true", which loadConfig puts in for
             // switches. The parser's own exception is turned into a ConfigError that names the
             // setting.
             try {
                 c.trustProxy = TrustedProxies::parse(v);
             } catch (const std::invalid_argument &e) {
                 throw ConfigError(std::string("invalid value for trust-proxy: ") + e.what());
             }
         }},
        {"max-servers", "N", "server profiles per account (default 5000)",
         [](Config &c, const std::string &v) {
             c.maxServersPerAccount = static_cast<std::size_t>(parseInteger("max-servers", v, 1, 1000000));
         }},
        {"threads", "N", "connection threads (default 128); a connection holds one while it sends a request",
         [](Config &c, const std::string &v) { c.threads = static_cast<int>(parseInteger("threads", v, 1, 4096)); }},
        {"request-timeout", "DURATION",
         "time a client has to send a whole request, headers and body; then it is cut off (default 15s)",
         [](Config &c, const std::string &v) {
             c.requestTimeout = parseDurationOption("request-timeout", v);
             // Durations are held in microseconds, so 1000 is 1 ms. The positive check in
             // parseDurationOption alone would let smaller values through.
             if (c.requestTimeout < 1000) throw ConfigError("--request-timeout must be at least 1ms");
         }},
        {"keep-alive-timeout", "DURATION", "how long an idle connection is kept open for its next request (default 3s)",
         [](Config &c, const std::string &v) {
             c.keepAliveTimeout = parseDurationOption("keep-alive-timeout", v);
             if (c.keepAliveTimeout < 1000) throw ConfigError("--keep-alive-timeout must be at least 1ms");
         }},
    };
    return table;
}

// Names must match exactly, without the leading dashes. "config" has no row, as loadConfig handles
// it itself; an unknown name gives nullptr.
const Option *findOption(const std::string &name)
{
    for (const auto &o : options())
        if (name == o.name) return &o;
    return nullptr;
}

std::string envName(const std::string &name)
{
    std::string out = "VARNEX_ACCOUNTD_";
    // "tls-cert" becomes VARNEX_ACCOUNTD_TLS_CERT. The cast to unsigned char is needed because
    // toupper is undefined for negative char values.
    for (char c : name) out += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Applies the file line by line, so a name given twice keeps its last value, and settings before a
// bad line have already been written to config when the error is thrown.
void applyFile(Config &config, const std::string &path)
{
    std::ifstream in(path);
    if (!in) throw ConfigError("cannot read config file " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in an error matches what an editor
        // shows.
        ++number;
        line = trim(line);
        // Only a "#" at the start of a line opens a comment; in "port = 80 # web" the rest belongs
        // to the value, which is then refused as a number.
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first "=", so a value may contain more of them, as passwords and URLs can.
        // A switch needs one as well, since a bare name is an error here.
        const auto eq = line.find('=');
        const std::string where = path + ":" + std::to_string(number);
        if (eq == std::string::npos) throw ConfigError(where + ": expected 'name = value'");
        const std::string name = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // One pair of quotes is removed after trimming, which lets a value keep blanks at its
        // ends. There are no escapes, and a single lone quote stays as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        const Option *option = findOption(name);
        // A file cannot name another config file.
        if (!option || name == "config") throw ConfigError(where + ": unknown setting '" + name + "'");
        option->set(config, value);
    }
}

// Follows the XDG convention: XDG_DATA_HOME first, then .local/share under HOME. A variable that
// is set but empty counts as unset. This only forms the path and creates no folder.
std::string defaultDatabase(const EnvironmentLookup &env)
{
    const char *xdg = env("XDG_DATA_HOME");
    const char *home = env("HOME");
    std::filesystem::path base;
    if (xdg && *xdg)
        base = xdg;
    else if (home && *home)
        base = std::filesystem::path(home) / ".local/share";
    else
        throw ConfigError("no --database given and neither XDG_DATA_HOME nor HOME is set");
    return (base / "varnex/accountd/accountd.sqlite").string();
}

// Runs on the merged settings, because several rules join values that may come from different
// sources. It also writes defaults and a trimmed URL back into c.
void validate(Config &c, const EnvironmentLookup &env)
{
    if (c.listen.empty()) throw ConfigError("--listen must not be empty");
    // The two being unequal means that exactly one file was given.
    if (c.tlsCert.empty() != c.tlsKey.empty()) throw ConfigError("HTTPS needs both --tls-cert and --tls-key");
    for (const std::string *file : {&c.tlsCert, &c.tlsKey}) {
        // Tests readability now, so that a wrong path is reported with the other configuration
        // errors.
        if (!file->empty() && ::access(file->c_str(), R_OK) != 0) throw ConfigError("cannot read " + *file);
    }
    if (!c.tls() && !isLoopbackAddress(c.listen))
        throw ConfigError("refusing plain HTTP on " + c.listen +
                          ": it is only allowed on a loopback address; set --tls-cert and --tls-key to serve HTTPS");
    // Must precede the outbox default, which is derived from this path. The environment is
    // consulted only when no source gave a database, so a missing HOME does no harm otherwise.
    if (c.database.empty()) c.database = defaultDatabase(env);
    // A database at /srv/data/a.sqlite puts the outbox at /srv/data/outbox.
    if (c.outbox.empty()) c.outbox = (std::filesystem::path(c.database).parent_path() / "outbox").string();
    if (!c.publicUrl.empty()) {
        if (c.publicUrl.rfind("https://", 0) != 0 && c.publicUrl.rfind("http://", 0) != 0)
            throw ConfigError("--public-url must start with https:// or http://");
        while (!c.publicUrl.empty() && c.publicUrl.back() == '/') c.publicUrl.pop_back();
    }
    if (!c.smtpUrl.empty() && c.smtpUrl.rfind("smtp://", 0) != 0 && c.smtpUrl.rfind("smtps://", 0) != 0)
        throw ConfigError("--smtp-url must start with smtp:// or smtps://");
    // Argon2 needs at least 8 KiB per lane. The bound in the option table covers one lane only;
    // this one grows with parallelism.
    if (c.hash.memoryKiB < 8 * c.hash.parallelism) throw ConfigError("--hash-memory-kib must be at least 8");
}

} // namespace

// Takes the port as an argument because the configured one may be 0, meaning that the system picks
// it at bind time.
std::string Config::baseUrl(int boundPort) const
{
    const bool v6 = listen.find(':') != std::string::npos && listen.front() != '[';
    return std::string(tls() ? "https://" : "http://") + (v6 ? "[" + listen + "]" : listen) + ":" +
           std::to_string(boundPort);
}

// Recognises literal addresses and the exact name "localhost". Other host names are not looked up
// and give false, so validate() then demands HTTPS for them.
bool isLoopbackAddress(const std::string &host)
{
    std::string h = host;
    // Drops URL-style brackets, as inet_pton does not accept them.
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (h == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// Later sources overwrite earlier ones setting by setting. With port 1 in the file, 2 in the
// environment and 3 as a flag, the result is 3. The caller must look at help and version first, as
// config is then left unread and unchecked.
LoadedConfig loadConfig(const std::vector<std::string> &args, const EnvironmentLookup &env)
{
    LoadedConfig loaded;
    // Flags are read first but applied last, after the file and the environment.
    std::vector<std::pair<const Option *, std::string>> flags;
    std::string configFile;
    // Only a starting value: --config replaces it below, and the last --config wins.
    if (const char *fromEnv = env("VARNEX_ACCOUNTD_CONFIG")) configFile = fromEnv;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--help" || arg == "-h") {
            loaded.help = true;
            // Returns before any file is read, so help works even with a broken config. Arguments
            // before this one have been checked already and may have thrown.
            return loaded;
        }
        if (arg == "--version") {
            loaded.version = true;
            return loaded;
        }
        if (arg.rfind("--", 0) != 0) throw ConfigError("unexpected argument '" + arg + "'");
        std::string name = arg.substr(2);
        // Kept optional to tell "--outbox=", an empty value, from "--outbox", which takes its
        // value from the next argument.
        std::optional<std::string> value;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "config") {
            if (!value) {
                if (i + 1 >= args.size()) throw ConfigError("--config needs a value");
                value = args[++i];
            }
            configFile = *value;
            continue;
        }
        const Option *option = findOption(name);
        if (!option) throw ConfigError("unknown option '--" + name + "'");
        if (!value) {
            if (!option->valueName)
                value = "true";
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw ConfigError("--" + name + " needs a value");
        }
        // Held back instead of applied, since the file and the environment must be written first.
        // The setter also runs later, so a bad value is reported only then.
        flags.emplace_back(option, *value);
    }
    Config &config = loaded.config;
    // An empty name means no file, so "--config=" also cancels one named in the environment.
    if (!configFile.empty()) applyFile(config, configFile);
    for (const auto &option : options()) {
        // Only an unset variable is skipped. One that is set but empty is applied, which clears a
        // text setting and is an error for a number.
        if (const char *value = env(envName(option.name).c_str())) option.set(config, value);
    }
    for (const auto &[option, value] : flags) option->set(config, value);
    // Comes last, since a flag may still supply what the file lacks, such as the key for a
    // certificate.
    validate(config, env);
    return loaded;
}

std::string usageText()
{
    std::string text = "Usage: varnex-accountd [--config FILE] [--name value]...\n"
                       "       varnex-accountd release add|list|remove [--name value]...\n"
                       "\n"
                       "Zero-knowledge account and sync service for Varnex. The API is served under /api,\n"
                       "the password-reset page at /reset-password.\n"
                       "\n"
                       "Every setting can also be given as VARNEX_ACCOUNTD_<NAME> in the environment\n"
                       "(e.g. VARNEX_ACCOUNTD_SMTP_PASSWORD) or as 'name = value' in the config file;\n"
                       "flags win over the environment, which wins over the file.\n"
                       "\n"
                       "  --config FILE                 read settings from FILE (also VARNEX_ACCOUNTD_CONFIG)\n";
    for (const auto &o : options()) {
        std::string left = std::string("  --") + o.name + (o.valueName ? std::string(" ") + o.valueName : "");
        // Pads the left part to 32 characters, the column used by the fixed lines for --config and
        // --help. A longer name still gets one space before its help.
        left.resize(std::max<std::size_t>(left.size() + 1, 32), ' ');
        text += left + o.help + "\n";
    }
    text += "  --help                        show this text\n"
            "  --version                     show the version\n"
            "\n"
            "Releases offered by the update feed (GET /api/updates/latest):\n";
    text += releaseUsageText();
    return text;
}

} // namespace accountd
