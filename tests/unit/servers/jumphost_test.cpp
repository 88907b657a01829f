// One bastion as OpenSSH's ProxyJump writes it.
#include "core/servers/jumphost.h"

#include <gtest/gtest.h>

// Runs JumpHost::parse over a table of texts and compares the whole optional result, so a refused
// text must give nullopt and never a partly filled host. A missing user reads as an empty string
// and a missing port as 22.
TEST(JumpHost, ReadsOneHopAndRefusesTheRest)
{
    struct Case
    {
        const char *text;
        std::optional<JumpHost> expected;
    };
    // The user ends at the last @, so "first.last@corp@bastion" keeps "first.last@corp" as the
    // user. An IPv6 address without brackets is all host: "2001:db8::7" gets port 22, not 7.
    const Case cases[] = {
        {"bastion", JumpHost{"", "bastion", 22}},
        {"  ops@bastion.example.org  ", JumpHost{"ops", "bastion.example.org", 22}},
        {"ops@10.0.0.1:2200", JumpHost{"ops", "10.0.0.1", 2200}},
        {"ssh://ops@bastion:2200", JumpHost{"ops", "bastion", 2200}},
        {"[2001:db8::7]:2200", JumpHost{"", "2001:db8::7", 2200}},
        {"me@[::1]", JumpHost{"me", "::1", 22}},
        {"2001:db8::7", JumpHost{"", "2001:db8::7", 22}},
        {"first.last@corp@bastion", JumpHost{"first.last@corp", "bastion", 22}},
        {"", std::nullopt},
        {"none", std::nullopt},
        {"a,b", std::nullopt},            // a chain
        {"ops@", std::nullopt},
        {"@bastion", std::nullopt},
        {"bastion:0", std::nullopt},
        {"bastion:65536", std::nullopt},
        {"bastion:", std::nullopt},
        {"bastion:+22", std::nullopt},
        {"bas tion", std::nullopt},
        {"bastion/22", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
        {"bastion\x01", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JumpHost::parse(QString::fromUtf8(c.text)), c.expected) << c.text;
}
