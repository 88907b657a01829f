// Authentication on a connected, host-verified SSH session. Order: the key
// when one is given; then the password, through "password" or, when the
// server only offers it, "keyboard-interactive" answering every prompt with
// the password.
#include "engineerror.h"
#include "errormap.h"
#include "sshconnection.h"
#include "sshkey.h"

#include <chrono>

namespace relaycore {

namespace {
std::string failedText(const ConnectionParams &p)
{
    return "Authentication failed for user " + p.user + " on " + p.endpoint();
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
        throw EngineError(code::Timeout, "The server at " + p.endpoint() + " did not answer the log-in for " +
                                             secondsText(std::chrono::steady_clock::now() - t_asked));
}
} // namespace

void authenticate(ssh_session s, const ConnectionParams &p)
{
    asking();
    int rc = ssh_userauth_none(s, nullptr);
    checkError(rc, s, p);
    if (rc == SSH_AUTH_SUCCESS) return;
    int methods = ssh_userauth_list(s, nullptr);

    std::string keyRefusal;
    if (p.usesKey()) {
        ssh_key key = loadPrivateKey(p.keyPath, p.keyPassphrase);
        if (methods & SSH_AUTH_METHOD_PUBLICKEY) {
            asking();
            rc = ssh_userauth_publickey(s, nullptr, key);
            ssh_key_free(key);
            checkError(rc, s, p);
            if (rc == SSH_AUTH_SUCCESS) return;
            keyRefusal = ": the server refused the key " + p.keyPath;
        } else {
            ssh_key_free(key);
            keyRefusal = ": the server does not accept keys";
        }
        if (p.password.empty()) throw EngineError(code::AuthFailed, failedText(p) + keyRefusal);
        methods = ssh_userauth_list(s, nullptr);
    }
    if (p.password.empty()) throw EngineError(code::AuthFailed, failedText(p) + ": no password or key was given");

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
    throw EngineError(code::AuthFailed, failedText(p) + keyRefusal + ": the password was not accepted");
}

} // namespace relaycore
