/*
 * Wraps the engine's C interface so that tests work with owned C++ values. A test builds a Conn
 * from a peer server, trusts that server's identity, then calls list or testConnection; these
 * borrow the strings through Conn::c(), copy the C result and free it before returning. Errors
 * take the same path through take(). Collector stores log lines under a mutex, and the remaining
 * helpers create, hash and search the data that tests compare.
 */
#include "enginetestsupport.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

namespace enginetest {

// Takes ownership: the error is freed here, so the caller must not touch it afterwards. A null
// error means success and gives the default Outcome with ok set.
Outcome take(rc_error *error)
{
    Outcome o;
    if (!error) return o;
    o.ok = false;
    // Null fields become empty strings, and the copies must be made before rc_error_free releases
    // the text.
    o.code = error->code ? error->code : "";
    o.message = error->message ? error->message : "";
    o.details = error->details ? error->details : "";
    rc_error_free(error);
    return o;
}

// The returned struct borrows the c_str() pointers of this Conn and of its jump, so changing one
// of those strings afterwards may leave the struct dangling.
rc_connection Conn::c() const
{
    rc_connection conn{};
    conn.host = host.c_str();
    conn.port = port;
    conn.protocol = protocol.c_str();
    conn.username = user.c_str();
    conn.password = password.c_str();
    conn.key_path = keyPath ? keyPath->c_str() : nullptr;
    conn.key_passphrase = keyPassphrase ? keyPassphrase->c_str() : nullptr;
    conn.use_agent = useAgent ? 1 : 0;
    // This branch writes the shared m_jump. Threads may call c() at once on a Conn without a jump,
    // but one with a jump would need a Conn per thread. A jump set on the bastion itself is not
    // followed.
    if (jump) {
        m_jump = rc_jump_host{};
        m_jump.host = jump->host.c_str();
        m_jump.port = jump->port;
        m_jump.username = jump->user.c_str();
        m_jump.password = jump->password.c_str();
        m_jump.key_path = jump->keyPath ? jump->keyPath->c_str() : nullptr;
        m_jump.key_passphrase = jump->keyPassphrase ? jump->keyPassphrase->c_str() : nullptr;
        m_jump.use_agent = jump->useAgent ? 1 : 0;
        conn.jump = &m_jump;
    }
    return conn;
}

Conn sshConn(const varnex::testpeers::SshServer &server)
{
    const auto &acc = varnex::testpeers::testAccount();
    Conn c;
    c.port = server.port();
    c.protocol = "sftp";
    c.user = acc.user;
    c.password = acc.password;
    return c;
}

Conn jumpConn(const varnex::testpeers::SshServer &target, const varnex::testpeers::SshServer &bastion)
{
    Conn c = sshConn(target);
    c.jump = std::make_shared<Conn>(sshConn(bastion));
    return c;
}

Conn ftpConn(const varnex::testpeers::FtpServer &server)
{
    const auto &acc = varnex::testpeers::testAccount();
    Conn c;
    c.port = server.port();
    c.protocol = server.tls() ? "ftps" : "ftp";
    c.user = acc.user;
    c.password = acc.password;
    return c;
}

void trust(const varnex::testpeers::SshServer &server)
{
    rc_error_free(
        rc_trust_host(server.host().c_str(), server.port(), RC_KIND_HOST_KEY, server.hostKeyFingerprint().c_str()));
}

// Does nothing for plain FTP, which has no certificate to trust.
void trust(const varnex::testpeers::FtpServer &server)
{
    if (server.tls())
        rc_error_free(rc_trust_host(server.host().c_str(), server.port(), RC_KIND_CERTIFICATE,
                                    server.certificateFingerprint().c_str()));
}

Outcome list(const Conn &conn, const std::string &path, std::vector<Entry> &entries)
{
    // Cleared first, so a failed call leaves an empty list and not the entries of an earlier one.
    // Pointers from find() into this vector become invalid here.
    entries.clear();
    rc_connection c = conn.c();
    rc_file_list *out = nullptr;
    Outcome o = take(rc_list_directory(&c, path.c_str(), &out));
    if (out) {
        for (size_t i = 0; i < out->count; ++i) {
            const rc_file_entry &e = out->entries[i];
            Entry x;
            x.name = e.name;
            x.path = e.path;
            x.isDirectory = e.is_directory != 0;
            x.size = e.size;
            // Left unset when the server gave no time, so a test can tell "unknown" from 0.
            if (e.has_modified) x.modified = e.modified;
            if (e.has_permissions) x.permissions = e.permissions;
            entries.push_back(x);
        }
        rc_file_list_free(out);
    }
    return o;
}

// Returns a pointer into the given vector, or null if the name is absent. It is valid until the
// vector changes.
const Entry *find(const std::vector<Entry> &entries, const std::string &name)
{
    for (const auto &e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

TestResult testConnection(const Conn &conn)
{
    rc_connection c = conn.c();
    rc_test_result *r = nullptr;
    TestResult t;
    Outcome o = take(rc_test_connection(&c, &r));
    // A call that fails outright is folded into an unsuccessful result, with the code put before
    // the message and trustCode left empty.
    if (!o.ok) {
        t.message = o.code + ": " + o.message;
        return t;
    }
    t.success = r->success != 0;
    t.message = r->message ? r->message : "";
    if (r->has_latency) t.latencyMs = r->latency_ms;
    t.trustCode = r->trust_code ? r->trust_code : "";
    t.details = r->details ? r->details : "";
    rc_test_result_free(r);
    return t;
}

std::string randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    // Each draw supplies four bytes, lowest first, whatever the machine's byte order. For size 6
    // the second draw fills just bytes 4 and 5.
    for (size_t i = 0; i < size; i += 4) {
        uint32_t v = rng();
        for (size_t k = 0; k < 4 && i + k < size; ++k) out[i + k] = char(v >> (8 * k));
    }
    return out;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
}

std::string sha256(const std::string &data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    std::string out;
    // Two hex digits and the terminating zero that snprintf writes.
    char buf[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", md[i]);
        out += buf;
    }
    return out;
}

std::string localDir()
{
    static std::string dir;
    static std::once_flag once;
    // Tests call this from several threads, so the folder is created once under call_once.
    std::call_once(once, [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/engine-local.XXXXXX";
        std::string buf = tmpl;
        // mkdtemp replaces the X characters in place, so it needs a writable buffer.
        if (!mkdtemp(buf.data())) std::abort();
        dir = buf;
        // dir is constructed before this handler is registered, so at exit the handler runs while
        // dir still exists.
        std::atexit([] { std::system(("rm -rf '" + dir + "'").c_str()); });
    });
    return dir;
}

void Collector::callback(rc_log_level level, const char *message, void *user)
{
    // The C callback has no object of its own; user must be the Collector that was registered, and
    // it must outlive the registration.
    auto *self = static_cast<Collector *>(user);
    std::lock_guard lock(self->mutex);
    self->lines.push_back({level, message});
}

std::vector<Line> Collector::snapshot()
{
    std::lock_guard lock(mutex);
    return lines;
}

std::vector<Line> Collector::with(std::initializer_list<std::string> needles)
{
    std::vector<Line> out;
    // Searches a copy, so the lock is not held while matching. With no needles, each line matches.
    for (auto &l : snapshot()) {
        bool all = true;
        for (auto &n : needles) all = all && l.text.find(n) != std::string::npos;
        if (all) out.push_back(l);
    }
    return out;
}

std::string Collector::all()
{
    std::string out;
    for (auto &l : snapshot()) out += l.text + "\n";
    return out;
}

size_t countLines(const std::string &text, const std::string &needle)
{
    size_t n = 0;
    std::istringstream s(text);
    std::string line;
    while (std::getline(s, line))
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

std::string member(const std::string &json, const std::string &key)
{
    // Matches the key with its quotes and a colon directly after it. In {"port":22,"host":"a"},
    // port gives 22 and host gives a, without quotes.
    std::string marker = "\"" + key + "\":";
    auto at = json.find(marker);
    if (at == std::string::npos) return {};
    at += marker.size();
    if (json[at] == '"') {
        auto end = json.find('"', at + 1);
        return json.substr(at + 1, end - at - 1);
    }
    // Numbers and literals run up to the next comma or closing brace.
    auto end = json.find_first_of(",}", at);
    return json.substr(at, end - at);
}

size_t authAttempts(const std::string &sshdLog)
{
    // sshd at LogLevel VERBOSE logs every attempt it saw with one of these.
    return countLines(sshdLog, "Accepted ") + countLines(sshdLog, "Failed ") + countLines(sshdLog, "Postponed ") +
           countLines(sshdLog, "Invalid user") + countLines(sshdLog, "password");
}

} // namespace enginetest
