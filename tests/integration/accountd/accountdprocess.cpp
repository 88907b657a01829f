/*
 * Runs the service binary as a child process and gives the tests what they need to talk to it. The
 * constructor starts it in a temporary folder of its own on port 0 and polls the port file until
 * the chosen port appears, which client() then uses. stop() ends the child and clears _pid, so a
 * test may call it before the destructor does so again. The child's output goes to a file in that
 * folder, so log() works after a stop but not once the object is gone.
 */
#include "accountdprocess.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The service may close a connection this test is still writing to (a
// refused body): that must be a failed write, not the end of the test.
const bool g_ignoreSigpipe = [] {
    ::signal(SIGPIPE, SIG_IGN);
    // The value is there only so that initialising it runs the call above before the tests.
    return true;
}();

pid_t spawn(const std::vector<std::string> &args, const fs::path &logFile)
{
    std::vector<char *> argv;
    std::string binary = ACCOUNTD_BINARY;
    argv.push_back(binary.data());
    // execv wants writable strings, so the pointers refer to a local copy that lives until after
    // the fork.
    std::vector<std::string> copy = args;
    for (auto &a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Taken before the fork so that the child has something to compare its parent with.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Ends with the test even if the test dies without stopping it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // id reveals that case.
        if (::getppid() != parent) _exit(127);
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffers inherited from
        // the test.
        _exit(127);
    }
    return pid;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

fs::path AccountdProcess::makeTempFolder(const std::string &prefix)
{
    const char *tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so the string holds the real path afterwards.
    std::string pattern = (fs::path(tmp ? tmp : "/tmp") / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

AccountdProcess::AccountdProcess(std::vector<std::string> extraArgs, bool tls) : _folder(makeTempFolder("accountd-"))
{
    std::vector<std::string> args = {"--listen",    "127.0.0.1",
                                     "--port",      "0",
                                     "--port-file", (_folder / "port").string(),
                                     "--database",  database().string(),
                                     "--outbox",    outbox().string()};
    if (tls) {
        writeSelfSignedCertificate(certificate(), _folder / "key.pem");
        args.insert(args.end(), {"--tls-cert", certificate().string(), "--tls-key", (_folder / "key.pem").string()});
    }
    // Added last so that a test can override a default, as the restart test does with --database.
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    _pid = spawn(args, _folder / "log.txt");
    // Short polls until the service has bound its port (or died).
    for (int i = 0; i < 3000; ++i) {
        int status = 0;
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            // The child has been reaped, so its id must not be signalled or waited for again.
            _pid = -1;
            throw std::runtime_error("varnex-accountd exited early:\n" + log());
        }
        std::ifstream in(_folder / "port");
        if (in >> _port && _port > 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The destructor does not run when a constructor throws, so the child is stopped here.
    stop();
    throw std::runtime_error("varnex-accountd did not start:\n" + log());
}

AccountdProcess::~AccountdProcess()
{
    stop();
    // With an error code the removal does not throw, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(_folder, ec);
}

int AccountdProcess::stop()
{
    // Already stopped, so there is no exit code to report.
    if (_pid <= 0) return -1;
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string AccountdProcess::log() const { return readFile(_folder / "log.txt"); }

httplib::Client AccountdProcess::client() const
{
    httplib::Client client("127.0.0.1", _port);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    return client;
}

ExitResult AccountdProcess::runToExit(const std::vector<std::string> &args)
{
    const fs::path folder = makeTempFolder("accountd-run-");
    const pid_t pid = spawn(args, folder / "out.txt");
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The output has to be read before its folder is removed.
    ExitResult result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(folder / "out.txt")};
    fs::remove_all(folder);
    return result;
}

namespace {
Reply toReply(const httplib::Result &result)
{
    Reply reply;
    // Without a response, the status and body keep their defaults and `raw` carries the reason.
    if (!result) {
        reply.raw = "transport error: " + httplib::to_string(result.error());
        return reply;
    }
    reply.status = result->status;
    reply.raw = result->body;
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    // An answer that is not JSON, such as a page, becomes null here, while `raw` keeps its text.
    if (reply.body.is_discarded()) reply.body = nullptr;
    return reply;
}

httplib::Headers headersFor(const std::string &accessToken)
{
    httplib::Headers headers{{"X-Device-ID", "test-device"}};
    if (!accessToken.empty()) headers.emplace("Authorization", "Bearer " + accessToken);
    return headers;
}
} // namespace

Reply postJson(httplib::Client &client, const std::string &path, const nlohmann::json &body,
               const std::string &accessToken)
{
    return toReply(client.Post(path.c_str(), headersFor(accessToken), body.dump(), "application/json"));
}

Reply getJson(httplib::Client &client, const std::string &path, const std::string &accessToken)
{
    return toReply(client.Get(path.c_str(), headersFor(accessToken)));
}

void writeSelfSignedCertificate(const fs::path &certPath, const fs::path &keyPath)
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    // Versions count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starts a minute in the past, so that it is already valid at first use, and lasts an hour.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    // Clients connect by address, and verification looks for that address in this extension.
    X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
    // Signing comes last because the signature covers all the fields and extensions set above.
    X509_sign(cert, key, EVP_sha256());
    FILE *c = std::fopen(certPath.c_str(), "w");
    PEM_write_X509(c, cert);
    std::fclose(c);
    FILE *k = std::fopen(keyPath.c_str(), "w");
    // Written without a cipher, so the service can load it without a passphrase.
    PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
}

std::string readAllFiles(const fs::path &folder, const std::string &prefix)
{
    std::string all;
    for (const auto &entry : fs::directory_iterator(folder)) {
        // Finding the prefix at position 0 means "starts with", and an empty prefix matches every
        // name. A missing folder throws, so callers check for it first where it may not exist.
        if (entry.is_regular_file() && entry.path().filename().string().rfind(prefix, 0) == 0)
            all += readFile(entry.path());
    }
    return all;
}
