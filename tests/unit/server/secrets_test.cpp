/*
 * Exercises the building blocks for secrets: random tokens and ids, encoding and digests,
 * comparison, and slow hashing. Deterministic functions are held against known answers, random
 * ones against their shape and distinctness, and the slow hash is checked by hashing and then
 * verifying.
 */
#include "slowhash.h"
#include "tokens.h"

#include <gtest/gtest.h>

#include <set>

using namespace accountd;

TEST(Tokens, AreUrlSafeLongAndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string token = randomToken();
        // 256 bits at 6 per character make 42 full characters and one for the last 4 bits, without
        // padding.
        EXPECT_EQ(token.size(), 43u); // 32 bytes
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(Tokens, Base64UrlAndSha256KnownAnswers)
{
    EXPECT_EQ(base64UrlEncode(""), "");
    EXPECT_EQ(base64UrlEncode("f"), "Zg");
    EXPECT_EQ(base64UrlEncode("fo"), "Zm8");
    EXPECT_EQ(base64UrlEncode("foo"), "Zm9v");
    // The bits 111110 111111 1111(00) are 62, 63 and 60, which covers both characters that differ
    // from plain base64.
    EXPECT_EQ(base64UrlEncode("\xfb\xff"), "-_8");
    // SHA-256("abc"), FIPS 180-2.
    EXPECT_EQ(base64UrlEncode(sha256("abc")), "ungWv48Bz-pBQUDeXa4iI7ADYaOWF3qctBD_YfIAFa0");
}

TEST(Tokens, ConstantTimeEqualsComparesContentAndLength)
{
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_TRUE(constantTimeEquals("", ""));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
}

TEST(Tokens, UuidsAreVersion4)
{
    const std::string id = randomUuid();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    // The variant bits 10xx leave only 8, 9, a or b here.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
}

TEST(SlowHash, StoresEncodedArgon2idWithOwnSaltAndVerifies)
{
    const SlowHash slow({1, 64, 1});
    const std::string secret = "q1t4b2z5p8m3q9u8x9q7BsYdJhSvQqFkOlZsCaRcWxW=";
    const std::string a = slow.hash(secret);
    const std::string b = slow.hash(secret);
    EXPECT_EQ(a.rfind("$argon2id$v=19$m=64,t=1,p=1$", 0), 0u) << a;
    EXPECT_NE(a, b); // a fresh salt each time
    EXPECT_EQ(a.find(secret), std::string::npos);
    EXPECT_TRUE(slow.verify(a, secret));
    EXPECT_TRUE(slow.verify(b, secret));
    EXPECT_FALSE(slow.verify(a, secret + "x"));
    EXPECT_FALSE(slow.verify("not a hash", secret));
    EXPECT_FALSE(slow.verify("$argon2i$v=19$m=64,t=1,p=1$c2FsdHNhbHQ$AAAA", secret));
}

TEST(SlowHash, VerifiesHashesMadeWithOtherParameters)
{
    const std::string stored = SlowHash({2, 128, 1}).hash("secret");
    // The costs are read from the stored string, so changing the configured ones keeps older
    // hashes usable.
    EXPECT_TRUE(SlowHash({1, 64, 1}).verify(stored, "secret"));
}
