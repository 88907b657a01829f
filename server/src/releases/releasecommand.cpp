/*
 * Runs the operator's add, list and remove commands on the release database. parse splits the
 * words into release flags and service settings; the flags are checked for the chosen action, and
 * openStorage passes the settings to loadConfig to find the database. Helpers report problems by
 * throwing, and runReleaseCommand alone turns those exceptions into messages and exit codes. Each
 * action checks its release flags before it opens the storage, so a mistake in them creates
 * neither folder nor database.
 */
#include "releases/releasecommand.h"

#include "releases/release.h"
#include "storage/sqlitestorage.h"

#include <filesystem>
#include <map>
#include <optional>

namespace accountd {

namespace {

constexpr int kOk = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

struct ReleaseFlag
{
    const char *name;
    bool takesValue;
};

// A name missing here is treated as a service setting and handed to loadConfig. A new flag must
// also be added to the onlyFlags list of each action that accepts it, or that action refuses it.
constexpr ReleaseFlag kFlags[] = {
    {"version", true}, {"platform", true},       {"channel", true}, {"url", true},        {"size", true},
    {"sha256", true},  {"notes", true},          {"date", true},    {"mandatory", false}, {"min-os-version", true},
};

// The pointer refers to the constant table, so it stays valid; nullptr means the flag is not a
// release flag.
const ReleaseFlag *findFlag(const std::string &name)
{
    for (const auto &flag : kFlags)
        if (name == flag.name) return &flag;
    return nullptr;
}

struct Parsed
{
    std::string action;
    // Keyed by the flag's name without its dashes; a flag that was not given has no entry, which
    // differs from one given as empty text.
    std::map<std::string, std::string> values;
    std::vector<std::string> serviceArgs; // --database, --config ... for loadConfig
};

Parsed parse(const std::vector<std::string> &args)
{
    if (args.empty()) throw ConfigError("release needs an action: add, list or remove");
    Parsed p;
    p.action = args[0];
    // runReleaseCommand relies on this check: it treats whatever is neither add nor list as
    // remove.
    if (p.action != "add" && p.action != "list" && p.action != "remove")
        throw ConfigError("unknown release action '" + p.action + "' (expected add, list or remove)");
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.rfind("--", 0) != 0) throw ConfigError("unexpected argument '" + arg + "'");
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const ReleaseFlag *flag = findFlag(name);
        if (!flag) {
            // A setting of the service: handed on with its value.
            p.serviceArgs.push_back(arg);
            // Whether a service setting takes a value is not known here, so a following word
            // without leading dashes is assumed to be its value: "--config file" hands on both
            // words. With "=" the value is already part of the argument.
            if (!value && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) p.serviceArgs.push_back(args[++i]);
            continue;
        }
        // A flag that takes a value uses the next word as it stands, even one starting with "--".
        // A flag without a value never consumes the next word, and "true" is stored for it.
        if (!value) {
            if (!flag->takesValue)
                value = "true";
            else if (i + 1 < args.size())
                value = args[++i];
            else
                throw ConfigError("--" + name + " needs a value");
        }
        // A repeated flag is an error, so neither value silently replaces the other.
        if (p.values.count(name)) throw ConfigError("--" + name + " is given twice");
        p.values[name] = *value;
    }
    return p;
}

std::optional<std::string> valueOf(const Parsed &p, const char *name)
{
    const auto it = p.values.find(name);
    return it == p.values.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::string required(const Parsed &p, const char *name)
{
    const auto value = valueOf(p, name);
    // Empty text counts as missing, so "--url=" is refused like an absent --url.
    if (!value || value->empty()) throw ConfigError(std::string("release ") + p.action + " needs --" + name);
    return *value;
}

void onlyFlags(const Parsed &p, std::initializer_list<const char *> allowed)
{
    // The map is sorted by name, so with several misplaced flags the alphabetically first one is
    // reported.
    for (const auto &[name, value] : p.values) {
        bool ok = false;
        for (const char *a : allowed) ok = ok || name == a;
        if (!ok) throw ConfigError("--" + name + " does not apply to release " + p.action);
    }
}

// Missing or misplaced flags throw ConfigError and bad values ReleaseError. Both end in exit code
// 2, but only the first adds the hint about --help.
ReleaseRecord releaseFrom(const Parsed &p, const Clock &clock)
{
    onlyFlags(p, {"version", "platform", "channel", "url", "size", "sha256", "notes", "date", "mandatory",
                  "min-os-version"});
    ReleaseRecord r;
    r.version = required(p, "version");
    r.platform = required(p, "platform");
    r.channel = valueOf(p, "channel").value_or("stable");
    r.url = required(p, "url");
    r.sha256 = required(p, "sha256");
    if (const auto size = valueOf(p, "size")) {
        // used receives how many characters stoll read, which exposes trailing text: "12MB"
        // converts to 12 with used at 2 of 4 and is refused below.
        std::size_t used = 0;
        long long n = 0;
        try {
            n = std::stoll(*size, &used, 10);
        } catch (...) {
            // stoll throws when there is no number or it does not fit; n is then still 0, so the
            // test below refuses the size with the same message as other bad ones.
            used = 0;
        }
        if (size->empty() || used != size->size() || n < 1)
            throw ReleaseError("size must be a positive number of bytes (got '" + *size + "')");
        r.size = n;
    }
    r.notes = valueOf(p, "notes");
    r.minOsVersion = valueOf(p, "min-os-version");
    if (const auto mandatory = valueOf(p, "mandatory")) {
        // A bare --mandatory arrives as "true" from parse. "--mandatory=false" is accepted too and
        // equals leaving the flag out.
        if (*mandatory != "true" && *mandatory != "false") throw ReleaseError("--mandatory takes no value");
        r.mandatory = *mandatory == "true";
    }
    // The current time, cut to whole milliseconds, is the default; a --date replaces it.
    r.releaseDate = floorToMillis(clock.now());
    if (const auto date = valueOf(p, "date")) {
        const auto parsed = parseIso8601(*date);
        if (!parsed) throw ReleaseError("date must be an ISO 8601 date such as 2024-06-01T12:00:00Z");
        r.releaseDate = *parsed;
    }
    // Validation comes last, when each field is filled in, and its return value carries the
    // lower-case digest that gets stored.
    return validatedRelease(std::move(r));
}

std::string describe(const ReleaseRecord &r)
{
    // Uses only version, platform and channel, so it also works for the partly filled record of
    // the remove action.
    return r.version + " for " + r.platform + " (" + r.channel + ")";
}

std::unique_ptr<SqliteStorage> openStorage(const Parsed &p, const EnvironmentLookup &env)
{
    const Config config = loadConfig(p.serviceArgs, env).config;
    const auto folder = std::filesystem::path(config.database).parent_path();
    std::error_code ec;
    // A bare file name has no parent folder, so nothing is created for it. The error code keeps
    // this call from throwing on a file system error; ec is not read, so the storage is opened
    // regardless.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    return std::make_unique<SqliteStorage>(config.database);
}

} // namespace

std::string releaseUsageText()
{
    // Written by hand beside kFlags and the defaults in releaseFrom; a change to either needs the
    // same change here.
    return "  release add --version V --platform P [--channel C] --url URL --sha256 HEX\n"
           "              [--size BYTES] [--notes TEXT] [--min-os-version V] [--date ISO-8601] [--mandatory]\n"
           "                                publish a release on the update feed (platform linux, windows or\n"
           "                                macos; channel stable (default), beta or dev; url https://)\n"
           "  release list [--platform P]   list the published releases\n"
           "  release remove --version V --platform P [--channel C]\n"
           "                                withdraw a release\n"
           "  (release commands take --database / --config as the service does)\n";
}

int runReleaseCommand(const std::vector<std::string> &args, const EnvironmentLookup &env, const Clock &clock,
                      std::ostream &out, std::ostream &err)
{
    try {
        const Parsed p = parse(args);
        if (p.action == "add") {
            const ReleaseRecord release = releaseFrom(p, clock);
            auto storage = openStorage(p, env);
            // A false result means the release is already there: add does not replace it, and the
            // operator has to remove it first.
            if (!storage->insertRelease(release)) {
                err << "varnex-accountd: release " << describe(release) << " already exists; remove it first\n";
                return kFailure;
            }
            out << "added release " << describe(release) << "\n";
            return kOk;
        }
        if (p.action == "list") {
            onlyFlags(p, {"platform"});
            // An absent --platform becomes empty text for listReleases. The value is not compared
            // with knownPlatforms, so a misspelled name is no usage error.
            const std::string platform = valueOf(p, "platform").value_or("");
            auto storage = openStorage(p, env);
            for (const auto &r : storage->listReleases(platform)) {
                // One line per release without a heading. Scripts may depend on the order of the
                // columns; the notes, which can contain line breaks, are left out.
                out << r.version << "\t" << r.platform << "\t" << r.channel << "\t" << formatIso8601(r.releaseDate)
                    << "\t" << (r.mandatory ? "mandatory" : "optional") << "\t" << r.sha256 << "\t" << r.url << "\n";
            }
            return kOk;
        }
        onlyFlags(p, {"version", "platform", "channel"});
        // Only the three identifying fields are set. This record never passes through
        // validatedRelease, so the values reach the storage as typed.
        ReleaseRecord key;
        key.version = required(p, "version");
        key.platform = required(p, "platform");
        key.channel = valueOf(p, "channel").value_or("stable");
        auto storage = openStorage(p, env);
        if (!storage->deleteRelease(key.version, key.platform, key.channel)) {
            err << "varnex-accountd: no release " << describe(key) << "\n";
            return kFailure;
        }
        out << "removed release " << describe(key) << "\n";
        return kOk;
    } catch (const ConfigError &e) {
        err << "varnex-accountd: " << e.what() << "\nTry 'varnex-accountd --help'.\n";
        return kUsage;
    } catch (const ReleaseError &e) {
        err << "varnex-accountd: " << e.what() << "\n";
        return kUsage;
    } catch (const StorageError &e) {
        // The command line was fine but the database was not, hence exit code 1 and no hint about
        // --help. Exception types not caught here reach the caller.
        err << "varnex-accountd: " << e.what() << "\n";
        return kFailure;
    }
}

} // namespace accountd
