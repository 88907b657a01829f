#include "sshkey.h"

#include "engineerror.h"
#include "errormap.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace relaycore {

namespace {
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string decodeBase64(std::string_view text, size_t maxOut)
{
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = base64Value(c);
        if (v < 0) continue;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xff);
            if (out.size() >= maxOut) break;
        }
    }
    return out;
}
} // namespace

bool isEncryptedKeyText(std::string_view text)
{
    if (text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string_view::npos) return true;
    if (text.find("Proc-Type: 4,ENCRYPTED") != std::string_view::npos) return true;
    constexpr std::string_view begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    auto at = text.find(begin);
    if (at == std::string_view::npos) return false;
    auto body = text.substr(at + begin.size());
    auto stop = body.find("-----END");
    body = body.substr(0, stop);
    std::string raw = decodeBase64(body, 64);
    constexpr std::string_view magic("openssh-key-v1\0", 15);
    if (raw.size() < magic.size() + 4 || std::string_view(raw).substr(0, magic.size()) != magic) return false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(raw.data()) + magic.size();
    uint32_t len = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    if (magic.size() + 4 + len > raw.size()) return true; // cipher name longer than we decoded: not "none"
    std::string_view cipher(raw.data() + magic.size() + 4, len);
    return cipher != "none";
}

ssh_key loadPrivateKey(const std::string &path, const std::string &passphrase)
{
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0) throw localError(errno, "Cannot read the private key file " + path);
    if (!S_ISREG(st.st_mode) || st.st_size > 1024 * 1024)
        throw EngineError(code::InvalidArgument, "The private key file " + path + " is not a key file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw localError(errno ? errno : EACCES, "Cannot read the private key file " + path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool encrypted = isEncryptedKeyText(text);

    ssh_key key = nullptr;
    int rc = ssh_pki_import_privkey_base64(text.c_str(), passphrase.empty() ? nullptr : passphrase.c_str(), nullptr,
                                           nullptr, &key);
    // Wipe our copy of the key text; libssh keeps its own parsed key.
    std::fill(text.begin(), text.end(), '\0');
    if (rc == SSH_OK && key) return key;
    if (encrypted) {
        if (passphrase.empty())
            throw EngineError(code::AuthFailed,
                              "The private key " + path + " is protected by a pass phrase; none was given");
        throw EngineError(code::AuthFailed, "Wrong pass phrase for the private key " + path);
    }
    throw EngineError(code::AuthFailed, "The file " + path +
                                            " is not a private key this client can read (OpenSSH or PEM format, "
                                            "ed25519, ECDSA or RSA)");
}

} // namespace relaycore
