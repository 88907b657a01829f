// Authentication on a connected, host-verified SSH session. Order: the
// running ssh-agent's keys when asked for; the key when one is given; then
// the password, through "password" or, when the server only offers it,
// "keyboard-interactive" answering every prompt with the password.
#include "engineerror.h"
#include "enginelog.h"
#include "errormap.h"
#include "sshconnection.h"
#include "sshkey.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace relaycore {

namespace {
std::string failedText(const ConnectionParams &p)
{
    return "Authentication failed for user " + p.user + " on " + p.where();
}

// When the last request went out, to state the wait if no answer comes.
thread_local std::chrono::steady_clock::time_point t_asked;

void asking() { t_asked = std::chrono::steady_clock::now(); }

int keyboardInteractive(ssh_session s, const std::string &password)
{
    asking();
    int rc = ssh_userauth_kbdint(s, nullptr, nullptr);
    for (int round = 0; rc == SSH_AUTH_INFO && round < 8; ++round) {
        int prompts = ssh_userauth_kbdint_getnprompts(s);
        for (int i = 0; i < prompts; ++i) {
            if (ssh_userauth_kbdint_setanswer(s, unsigned(i), password.c_str()) < 0) return SSH_AUTH_ERROR;
        }
        asking();
        rc = ssh_userauth_kbdint(s, nullptr, nullptr);
    }
    return rc;
}

void checkError(int rc, ssh_session s, const ConnectionParams &p)
{
    if (rc == SSH_AUTH_ERROR) throw sshError(s, p.endpoint(), failedText(p));
    // A blocking session answers "again" only when the time-out ran out.
    if (rc == SSH_AUTH_AGAIN)
        throw EngineError(code::Timeout, "The server at " + p.where() + " did not answer the log-in for " +
                                             secondsText(std::chrono::steady_clock::now() - t_asked));
}

// Whether the agent named by SSH_AUTH_SOCK accepts a connection; why not, if not.
bool agentReachable(std::string &why)
{
    const char *path = std::getenv("SSH_AUTH_SOCK");
    if (!path || !*path) {
        why = "SSH_AUTH_SOCK is not set";
        return false;
    }
    sockaddr_un address{};
    if (std::strlen(path) >= sizeof address.sun_path) {
        why = "the socket path in SSH_AUTH_SOCK is too long";
        return false;
    }
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (!ok) why = std::string("cannot connect to ") + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return ok;
}

// Offers the agent's keys. Adds to `refused` what was tried when none was
// taken; a missing agent is no failure by itself.
bool tryAgent(ssh_session s, const ConnectionParams &p, int &methods, std::string &refused)
{
    std::string why;
    if (!agentReachable(why)) {
        logLine(LogLevel::Info, "No ssh-agent for the log-in to " + p.where() + " (" + why + "); its keys are skipped");
        refused += ": no ssh-agent was reachable";
        return false;
    }
    if (!(methods & SSH_AUTH_METHOD_PUBLICKEY)) {
        refused += ": the server does not accept keys, so the ssh-agent was not asked";
        return false;
    }
    asking();
    int rc = ssh_userauth_agent(s, nullptr);
    // An agent that fails to answer or to sign is no fault of the connection:
    // the other ways may still work.
    if (rc == SSH_AUTH_ERROR && ssh_is_connected(s)) {
        logLine(LogLevel::Warning,
                "The ssh-agent could not be used for the log-in to " + p.where() + ": " + ssh_get_error(s));
        rc = SSH_AUTH_DENIED;
    }
    checkError(rc, s, p);
    if (rc == SSH_AUTH_SUCCESS) return true;
    refused += ": the server accepted none of the ssh-agent's keys";
    methods = ssh_userauth_list(s, nullptr);
    return false;
}
} // namespace

void authenticate(ssh_session s, const ConnectionParams &p)
{
    asking();
    int rc = ssh_userauth_none(s, nullptr);
    checkError(rc, s, p);
    if (rc == SSH_AUTH_SUCCESS) return;
    int methods = ssh_userauth_list(s, nullptr);

    // What was tried and refused, for the message.
    std::string refused;
    if (p.useAgent && tryAgent(s, p, methods, refused)) return;
    if (p.usesKey()) {
        ssh_key key = loadPrivateKey(p.keyPath, p.keyPassphrase);
        if (methods & SSH_AUTH_METHOD_PUBLICKEY) {
            asking();
            rc = ssh_userauth_publickey(s, nullptr, key);
            ssh_key_free(key);
            checkError(rc, s, p);
            if (rc == SSH_AUTH_SUCCESS) return;
            refused += ": the server refused the key " + p.keyPath;
        } else {
            ssh_key_free(key);
            refused += ": the server does not accept keys";
        }
        methods = ssh_userauth_list(s, nullptr);
    }
    if (p.password.empty()) {
        if (p.usesKey()) throw EngineError(code::AuthFailed, failedText(p) + refused);
        throw EngineError(code::AuthFailed,
                          failedText(p) + refused +
                              (p.useAgent ? ": no password or key file was given" : ": no password or key was given"));
    }

    bool tried = false;
    if (methods & SSH_AUTH_METHOD_PASSWORD) {
        tried = true;
        asking();
        rc = ssh_userauth_password(s, nullptr, p.password.c_str());
        checkError(rc, s, p);
        if (rc == SSH_AUTH_SUCCESS) return;
        methods = ssh_userauth_list(s, nullptr);
    }
    // A second prompt-based try only when "password" was not on offer (or
    // the server asks for another factor): each refusal costs a server delay.
    if ((methods & SSH_AUTH_METHOD_INTERACTIVE) && (!tried || rc == SSH_AUTH_PARTIAL)) {
        tried = true;
        rc = keyboardInteractive(s, p.password);
        checkError(rc, s, p);
        if (rc == SSH_AUTH_SUCCESS) return;
    }
    if (!tried)
        throw EngineError(code::AuthFailed,
                          failedText(p) + ": the server accepts neither passwords nor keyboard-interactive logins");
    throw EngineError(code::AuthFailed, failedText(p) + refused + ": the password was not accepted");
}

} // namespace relaycore
