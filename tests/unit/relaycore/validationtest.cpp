// Argument checks, path helpers, shell quoting, archive commands, JSON
// details, key-file inspection and the trusted set.
#include "connectionparams.h"
#include "engineerror.h"
#include "extract.h"
#include "json.h"
#include "pathcheck.h"
#include "relaycore.h"
#include "shellquote.h"
#include "sshkey.h"
#include "truststore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace relaycore;

namespace {

std::string codeOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EngineError &e) {
        return e.code();
    }
    return "";
}

TEST(Validation, ConnectionParametersAreCheckedAndFtpLinesStayLines)
{
    rc_connection c{"Example.org", 0, "FTPS", "bob", "pw", "/key", "pp"};
    auto p = ConnectionParams::from(&c);
    EXPECT_EQ(p.protocol, Protocol::Ftps);
    EXPECT_EQ(p.port, 21);
    EXPECT_FALSE(p.usesKey()) << "keys are only used with sftp";
    EXPECT_EQ(p.endpoint(), "ftps://Example.org:21");

    rc_connection v6{"::1", 2222, "sftp", "bob", "", nullptr, nullptr};
    EXPECT_EQ(ConnectionParams::from(&v6).endpoint(), "sftp://[::1]:2222");

    const rc_connection bad[] = {
        {"h", 21, "ftp", "bob\r\nDELE x", "pw", nullptr, nullptr},
        {"h", 21, "ftp", "bob", "pw\nSITE x", nullptr, nullptr},
        {"h", 21, "gopher", "bob", "pw", nullptr, nullptr},
        {"", 21, "ftp", "bob", "pw", nullptr, nullptr},
        {"a b", 21, "ftp", "bob", "pw", nullptr, nullptr},
        {"h/x", 21, "ftp", "bob", "pw", nullptr, nullptr},
        {"h", 21, "ftp", "", "pw", nullptr, nullptr},
    };
    for (const auto &b : bad)
        EXPECT_EQ(codeOf([&] { ConnectionParams::from(&b); }), "INVALID_ARGUMENT") << b.host << " " << b.username;
    EXPECT_EQ(codeOf([] { checkFtpText("/a\rb", "path"); }), "INVALID_ARGUMENT");
    EXPECT_EQ(codeOf([] { checkFtpText("/a b/ü", "path"); }), "");
}

TEST(Validation, PoolKeysSeparateCredentialsWithoutHoldingThem)
{
    rc_connection a{"Host", 22, "sftp", "bob", "secret-one", nullptr, nullptr};
    rc_connection b{"host", 22, "sftp", "bob", "secret-two", nullptr, nullptr};
    rc_connection c{"HOST", 22, "sftp", "bob", "secret-one", nullptr, nullptr};
    auto ka = ConnectionParams::from(&a).poolKey();
    EXPECT_NE(ka, ConnectionParams::from(&b).poolKey());
    EXPECT_EQ(ka, ConnectionParams::from(&c).poolKey());
    EXPECT_EQ(ka.find("secret"), std::string::npos);
}

TEST(Validation, EntryNamesAndPaths)
{
    for (const char *bad : {"", ".", "..", "a/b", "/"}) EXPECT_FALSE(isSafeEntryName(bad)) << bad;
    for (const char *good : {"...", ".hidden", "a b", "new\nline", "-x", "ü"})
        EXPECT_TRUE(isSafeEntryName(good)) << good;
    EXPECT_EQ(joinRemotePath("/", "a"), "/a");
    EXPECT_EQ(joinRemotePath("/home/x", "a"), "/home/x/a");
    EXPECT_EQ(joinRemotePath("/home/x/", "a"), "/home/x/a");
    EXPECT_EQ(remoteParent("/a/b/c"), "/a/b");
    EXPECT_EQ(remoteParent("/a"), "/");
    EXPECT_EQ(remoteParent("/a/b/"), "/a");
    EXPECT_EQ(remoteParent("file"), ".");
    EXPECT_EQ(remoteBaseName("/a/b.tar.gz"), "b.tar.gz");
    EXPECT_EQ(remoteBaseName("/a/dir/"), "dir");
}

TEST(Validation, ShellQuotingIsLiteral)
{
    EXPECT_EQ(shellQuote(""), "''");
    EXPECT_EQ(shellQuote("a b"), "'a b'");
    EXPECT_EQ(shellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(shellQuote("$(rm -rf /) `x` \"y\" \\"), "'$(rm -rf /) `x` \"y\" \\'");
}

TEST(Validation, ExtractionCommandsTakePathsAsValuesAndNameTheirTools)
{
    struct Case
    {
        const char *archive;
        const char *tool;
        const char *command;
    };
    const Case cases[] = {
        {"/d/a.tar.gz", "tar", "tar -xzf"}, {"/d/a.TGZ", "tar", "tar -xzf"}, {"/d/a.tar.bz2", "bzip2", "tar -xjf"},
        {"/d/a.tar.xz", "xz", "tar -xJf"},  {"/d/a.tar", "tar", "tar -xf"},  {"/d/a.zip", "unzip", "unzip -o -q"},
        {"/d/a.gz", "gzip", "gzip -dc"},    {"/d/a.7z", "7z", "7z x -y"},    {"/d/a.rar", "unrar", "unrar x"},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.archive);
        auto plan = planExtraction(tc.archive, "");
        ASSERT_TRUE(plan);
        EXPECT_NE(std::find(plan->tools.begin(), plan->tools.end(), tc.tool), plan->tools.end());
        EXPECT_NE(plan->script.find(tc.command), std::string::npos) << plan->script;
        // The paths travel as values, never inside the script text.
        EXPECT_EQ(plan->script.find("/d/"), std::string::npos) << plan->script;
        ASSERT_EQ(plan->args.size(), 3u);
        EXPECT_EQ(plan->args[0], tc.archive);
        EXPECT_EQ(plan->args[1], "/d");
    }
    EXPECT_FALSE(planExtraction("/d/readme.txt", ""));
    // A relative path starting with "-" is not read as an option.
    auto dashed = planExtraction("-r.tar", "-d");
    ASSERT_TRUE(dashed);
    EXPECT_EQ(dashed->args[0], "./-r.tar");
    EXPECT_EQ(dashed->args[1], "./-d");
}

TEST(Validation, TrustDetailsAreValidJson)
{
    JsonObject o;
    o.add("host", "h\"x").add("port", int64_t(22)).addIfSet("expected", "").addIfSet("reason", "line\nbreak");
    EXPECT_EQ(o.text(), "{\"host\":\"h\\\"x\",\"port\":22,\"reason\":\"line\\nbreak\"}");
}

TEST(Validation, EncryptedKeyFilesAreRecognised)
{
    EXPECT_TRUE(isEncryptedKeyText("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"));
    EXPECT_TRUE(isEncryptedKeyText("-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIB\n"));
    EXPECT_FALSE(isEncryptedKeyText("-----BEGIN RSA PRIVATE KEY-----\nMIIEow\n"));
    EXPECT_FALSE(isEncryptedKeyText("not a key"));
    // "openssh-key-v1\0" + string "none" / "aes256-ctr", base64.
    EXPECT_FALSE(isEncryptedKeyText("-----BEGIN OPENSSH PRIVATE KEY-----\n"
                                    "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ==\n"
                                    "-----END OPENSSH PRIVATE KEY-----\n"));
    EXPECT_TRUE(isEncryptedKeyText("-----BEGIN OPENSSH PRIVATE KEY-----\n"
                                   "b3BlbnNzaC1rZXktdjEAAAAACmFlczI1Ni1jdHIAAAAGYmNyeXB0\n"
                                   "-----END OPENSSH PRIVATE KEY-----\n"));
}

TEST(Validation, TrustedSetComparesHostsWithoutCase)
{
    TrustStore &store = TrustStore::instance();
    store.clear();
    store.trust({"Example.ORG", 22, TrustKind::HostKey, "SHA256:a"});
    EXPECT_EQ(store.lookup(TrustKind::HostKey, "example.org", 22), "SHA256:a");
    EXPECT_FALSE(store.lookup(TrustKind::Certificate, "example.org", 22));
    EXPECT_FALSE(store.lookup(TrustKind::HostKey, "example.org", 2222));
    const auto generation = store.generation();
    store.trust({"EXAMPLE.org", 22, TrustKind::HostKey, "SHA256:a"});
    EXPECT_EQ(store.generation(), generation) << "re-trusting the same key keeps pooled sessions";
    store.trust({"example.org", 22, TrustKind::HostKey, "SHA256:b"});
    EXPECT_NE(store.generation(), generation);
    EXPECT_EQ(store.lookup(TrustKind::HostKey, "Example.org", 22), "SHA256:b");
    store.forget("EXAMPLE.ORG", 22, TrustKind::HostKey);
    EXPECT_FALSE(store.lookup(TrustKind::HostKey, "example.org", 22));
    EXPECT_EQ(parseTrustKind("tls"), TrustKind::Certificate);
    EXPECT_EQ(parseTrustKind("ssh"), TrustKind::HostKey);
    EXPECT_FALSE(parseTrustKind("TLS"));
    store.clear();
}

} // namespace
