// Reading the Host entries of an OpenSSH client configuration: each case
// writes its small configuration (and included files) into a private folder
// that stands for the home folder, never the tester's own ~/.ssh.
#include "features/servers/sshconfigreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Files = std::vector<std::pair<const char *, const char *>>; // path below home -> content

struct Expected
{
    const char *alias;
    const char *hostName;
    int port; // 0: none
    const char *user;
    const char *identity; // below home; "" for none
    // Names of keywords, without their values: "LocalForward 8080 localhost:80" is expected as
    // LocalForward. Not every unused keyword lands here; the made-up Frobnicate is expected to
    // leave no trace.
    QStringList ignored;
    bool agent = true;    // ssh offers the agent's keys unless told otherwise
    // Only a single bastion is expected here. "j1,j2" leaves this empty and puts ProxyJump into
    // ignored, while "none" leaves both empty.
    const char *jump = "";
};

class SshConfigFixture
{
public:
    // Writes every file before read() can be called, so that Include patterns find their targets.
    // The check is an EXPECT because the fatal ASSERT macros cannot be used in a constructor.
    explicit SshConfigFixture(const Files &files)
    {
        for (const auto &[path, content] : files) {
            const QString full = home.filePath(QString::fromLatin1(path));
            QDir().mkpath(QFileInfo(full).absolutePath());
            QFile f(full);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
    }
    SshConfigResult read() const
    {
        // Home and user name are passed in, so ~ and %d resolve inside the temporary folder and
        // nothing depends on the account running the test. A host without a User is still expected
        // to have an empty user, not "me".
        return SshConfigReader(home.filePath(QStringLiteral(".ssh/config")), home.path(), QStringLiteral("me")).read();
    }
    QTemporaryDir home;
};

// Compares by position, so the order of the hosts is part of the expectation. A failed ASSERT only
// leaves this function; the calling loop goes on with its next case, which is why the messages
// carry the case name.
void expectHosts(const SshConfigFixture &fx, const SshConfigResult &result, const std::vector<Expected> &expected,
                 const char *name)
{
    ASSERT_FALSE(result.problem) << name << ": line " << (result.problem ? result.problem->line : 0);
    // The loop indexes result.hosts by the expected count, so a mismatch has to stop here.
    ASSERT_EQ(result.hosts.size(), qsizetype(expected.size())) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        const SshConfigHost &h = result.hosts[qsizetype(i)];
        const Expected &e = expected[i];
        EXPECT_EQ(h.alias, QLatin1String(e.alias)) << name;
        EXPECT_EQ(h.hostName, QLatin1String(e.hostName)) << name << " " << e.alias;
        // Turns the table's 0 into an empty optional: a host without a Port must report none, not
        // 22.
        EXPECT_EQ(h.port, e.port ? std::optional<int>(e.port) : std::nullopt) << name << " " << e.alias;
        EXPECT_EQ(h.user, QLatin1String(e.user)) << name << " " << e.alias;
        const QString identity =
            *e.identity ? fx.home.path() + QLatin1Char('/') + QLatin1String(e.identity) : QString();
        EXPECT_EQ(h.identityFile, identity) << name << " " << e.alias;
        EXPECT_EQ(h.ignored, e.ignored) << name << " " << e.alias;
        EXPECT_EQ(h.useAgent, e.agent) << name << " " << e.alias;
        EXPECT_EQ(h.proxyJump, QLatin1String(e.jump)) << name << " " << e.alias;
    }
}

} // namespace

// Pattern entries such as "Host *" add no host of their own; they only feed settings to the hosts
// named literally. One Host line with two names gives two hosts.
TEST(SshConfigReader, ReadsHostEntriesAsSshWould)
{
    struct Case
    {
        const char *name;
        Files files;
        std::vector<Expected> hosts;
    };
    // For each setting the first matching value wins. app.internal takes User ops from
    // "*.internal", so its own "User app" comes too late; %h in HostName gives
    // app.internal.example.net, and the later IdentityFile sees that resolved name and user:
    // id_ops_app.internal.example.net. legacy is excluded by "!legacy", so it has no port and
    // falls through to User fallback. Port 2000 above the first Host beats the block's 3000 for
    // the same reason. Globs are read in name order, 10-a.conf before 20-b.conf, whatever order
    // the table lists them in.
    const Case cases[] = {
        {"plain entries",
         {{".ssh/config",
           "# servers\n"
           "Host web\n  HostName web.example.org\n  Port 2222\n  User ann\n  IdentityFile ~/.ssh/id_web\n"
           "\n"
           "Host db db-replica\n  HostName 10.0.0.5\n"}},
         {{"web", "web.example.org", 2222, "ann", ".ssh/id_web", {}},
          {"db", "10.0.0.5", 0, "", "", {}},
          {"db-replica", "10.0.0.5", 0, "", "", {}}}},
        {"wildcards apply, first value wins, negation excludes",
         {{".ssh/config", "Host *.internal\n  User ops\n  ProxyJump bastion\n"
                          "Host !legacy *\n  Port 2022\n"
                          "Host app.internal\n  User app\n  HostName %h.example.net\n"
                          "Host legacy\n  HostName old.example.org\n"
                          "Host *\n  User fallback\n  IdentityFile %d/.ssh/id_%r_%h\n"}},
         {{"app.internal",
           "app.internal.example.net",
           2022,
           "ops",
           ".ssh/id_ops_app.internal.example.net",
           {},
           true,
           "bastion"},
          {"legacy", "old.example.org", 0, "fallback", ".ssh/id_fallback_old.example.org", {}}}},
        {"settings before the first Host apply to all",
         {{".ssh/config", "Port 2000\nUser everyone\nHost one\n  Port 3000\n  User one\n"}},
         {{"one", "one", 2000, "everyone", "", {}}}},
        {"Include with globs from ~/.ssh, conditional inside a Host block",
         {{".ssh/config", "User global\nInclude conf.d/*.conf\nHost top\n  HostName top.example.org\n"
                          "Host gated\n  Include gated.conf\n"},
          {".ssh/conf.d/20-b.conf", "Host beta\n  LocalForward 8080 localhost:80\n  RemoteForward 9000 x:1\n"},
          {".ssh/conf.d/10-a.conf", "Host alpha\n  HostName a.example.org\n  Port 2201\n"},
          {".ssh/conf.d/notes.txt", "Host nope\n"},
          {".ssh/gated.conf", "IdentityFile ~/.ssh/gate\nHost inner\n  HostName inner.example.org\n"}},
         {{"alpha", "a.example.org", 2201, "global", "", {}},
          {"beta", "beta", 0, "global", "", {QStringLiteral("LocalForward"), QStringLiteral("RemoteForward")}},
          {"top", "top.example.org", 0, "global", "", {}},
          {"gated", "gated", 0, "global", ".ssh/gate", {}},
          // Its block sits inside "Host gated": it never applies to "inner".
          {"inner", "inner", 0, "global", "", {}}}},
        {"spelling: case, '=', quotes, comments, tabs, CRLF, unknown keywords",
         {{".ssh/config", "hOsT quoted\r\n\tHOSTNAME=quoted.example.org\r\n  User \"ann smith\"\r\n"
                          "  Port 2022 # the admin port\r\n  Frobnicate yes\r\n  IdentityFile none\r\n"}},
         {{"quoted", "quoted.example.org", 2022, "ann smith", "", {}}}},
        {"one bastion and the agent",
         {{".ssh/config", "Host hop\n  ProxyJump ops@jump.example.org:2200\n"
                          "Host chain\n  ProxyJump j1,j2\n"
                          "Host direct\n  ProxyJump none\n  IdentityAgent none\n"
                          "Host only\n  IdentityFile ~/.ssh/k\n  IdentitiesOnly yes\n"
                          "Host other\n  IdentityAgent ~/.other-agent.sock\n"
                          "Host env\n  IdentityAgent SSH_AUTH_SOCK\n"}},
         {{"hop", "hop", 0, "", "", {}, true, "ops@jump.example.org:2200"},
          {"chain", "chain", 0, "", "", {QStringLiteral("ProxyJump")}},
          {"direct", "direct", 0, "", "", {}, false},
          {"only", "only", 0, "", ".ssh/k", {}, false},
          {"other", "other", 0, "", "", {QStringLiteral("IdentityAgent")}, false},
          {"env", "env", 0, "", "", {}, true}}},
        {"Match blocks are skipped",
         {{".ssh/config", "Match host x\n  User matched\nHost x\n  HostName x.example.org\n"}},
         {{"x", "x.example.org", 0, "", "", {}}}},
        {"no Host entries", {{".ssh/config", "Host *\n  ServerAliveInterval 30\n"}}, {}},
    };
    for (const Case &c : cases) {
        const SshConfigFixture fx(c.files);
        const SshConfigResult result = fx.read();
        // found is about the file, not the hosts: it must hold even for the last case, which
        // yields no host.
        EXPECT_TRUE(result.found) << c.name;
        expectHosts(fx, result, c.hosts, c.name);
    }
}

TEST(SshConfigReader, MalformedConfigurationsAreReportedNotGuessed)
{
    using Kind = SshConfigProblem::Kind;
    struct Case
    {
        Files files;
        Kind kind;
        const char *file; // below home
        // 0 for the file that includes itself: that problem is reported without a line or a
        // detail.
        int line;
        const char *detail;
    };
    // Port 70000 is a number but above 65535, so it is refused just like "abc". "Include config"
    // is looked up in .ssh and finds the including file itself; the reader has to stop at some
    // depth rather than recurse for ever.
    const Case cases[] = {
        {{{".ssh/config", "Host a\n  Port abc\n"}}, Kind::malformed, ".ssh/config", 2, "Port"},
        {{{".ssh/config", "Host a\n  Port 70000\n"}}, Kind::malformed, ".ssh/config", 2, "Port"},
        {{{".ssh/config", "# x\nHost\n"}}, Kind::malformed, ".ssh/config", 2, "Host"},
        {{{".ssh/config", "Host a\n  IdentityFile \"~/.ssh/broken\n"}},
         Kind::malformed,
         ".ssh/config",
         2,
         "IdentityFile"},
        {{{".ssh/config", "Host a\n  HostName\n"}}, Kind::malformed, ".ssh/config", 2, "HostName"},
        {{{".ssh/config", "Include more.conf\n"}, {".ssh/more.conf", "Host b\n  User\n"}},
         Kind::malformed,
         ".ssh/more.conf",
         2,
         "User"},
        {{{".ssh/config", "Host a\nInclude config\n"}}, Kind::tooDeep, ".ssh/config", 0, ""},
    };
    for (const Case &c : cases) {
        const SshConfigFixture fx(c.files);
        const SshConfigResult result = fx.read();
        ASSERT_TRUE(result.problem) << c.file << ":" << c.line;
        EXPECT_EQ(result.problem->kind, c.kind) << c.file << ":" << c.line;
        EXPECT_EQ(result.problem->file, fx.home.filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(result.problem->line, c.line);
        EXPECT_EQ(result.problem->detail, QLatin1String(c.detail));
        // One fault discards everything: even "Host a", read before the bad line, must not be
        // handed out.
        EXPECT_TRUE(result.hosts.isEmpty());
    }
}

TEST(SshConfigReader, AMissingFileIsNoProblemAndAnUnreadableOneIs)
{
    QTemporaryDir home;
    const SshConfigResult missing =
        SshConfigReader(home.filePath(QStringLiteral(".ssh/config")), home.path(), QStringLiteral("me")).read();
    EXPECT_FALSE(missing.found);
    EXPECT_FALSE(missing.problem);

    QDir(home.path()).mkpath(QStringLiteral(".ssh/config")); // a folder where the file should be
    const SshConfigResult unreadable =
        SshConfigReader(home.filePath(QStringLiteral(".ssh/config")), home.path(), QStringLiteral("me")).read();
    ASSERT_TRUE(unreadable.problem);
    EXPECT_EQ(unreadable.problem->kind, SshConfigProblem::Kind::unreadable);
}

TEST(SshConfigReader, ReadingNeverChangesTheFiles)
{
    // "Include extra" sits inside the "Host a" block, yet b must still count as a host, which
    // makes two.
    const SshConfigFixture fx(
        {{".ssh/config", "Host a\n  HostName a.example.org\nInclude extra\n"}, {".ssh/extra", "Host b\n"}});
    const QFileInfo before(fx.home.filePath(QStringLiteral(".ssh/config")));
    const QDateTime modified = before.lastModified();
    const qint64 size = before.size();
    EXPECT_EQ(fx.read().hosts.size(), 2);
    // A second QFileInfo is needed because the class caches what it read; the first would repeat
    // the old values.
    const QFileInfo after(fx.home.filePath(QStringLiteral(".ssh/config")));
    EXPECT_EQ(after.lastModified(), modified);
    EXPECT_EQ(after.size(), size);
    // Still only config and extra: a visible backup or temporary file left by the reader would
    // raise the count.
    EXPECT_EQ(QDir(fx.home.filePath(QStringLiteral(".ssh"))).entryList(QDir::Files).size(), 2);
}
