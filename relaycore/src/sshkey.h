// Private key files: reading them with a pass phrase, and telling a wrong
// pass phrase apart from a file that is no key (libssh reports both alike).
#pragma once

#include <libssh/libssh.h>

#include <string>
#include <string_view>

namespace relaycore {

// Imports the key; throws NOT_FOUND for a missing file and AUTH_FAILED with a
// pass-phrase message for a wrong or missing pass phrase.
ssh_key loadPrivateKey(const std::string &path, const std::string &passphrase);

// True when the key text is protected by a pass phrase (PEM "ENCRYPTED",
// PKCS#8 encrypted, or an OpenSSH key whose cipher is not "none").
bool isEncryptedKeyText(std::string_view text);

} // namespace relaycore
