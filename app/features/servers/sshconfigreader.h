#pragma once
// Reads the Host entries of an OpenSSH client configuration (~/.ssh/config)
// as starting points for new SFTP profiles. Only reads: the files are never
// written.
//
// What it understands, as ssh does:
//  - "Keyword value" and "Keyword=value", keywords in any letter case,
//    double-quoted arguments, comment lines and trailing "#" comments;
//  - Host blocks with several patterns, "*" and "?" wildcards and "!"
//    negation; settings before the first Host apply to every host;
//  - for each setting the first value that applies wins, so a "Host *" block
//    early in the file overrides later specific blocks, as in ssh;
//  - HostName (with %h), Port, User, IdentityFile (first one; "~", %d, %u,
//    %h, %r expanded), ProxyJump (one hop; a chain is listed as left out),
//    the agent (used unless IdentityAgent is none, or IdentitiesOnly names
//    the key file alone; another agent socket is listed as left out);
//  - Include with globs, relative paths taken from the folder of the config
//    (~/.ssh), nested up to 16 levels, conditional on the Host block it sits in.
// Host patterns with wildcards or negation are never offered as entries.
// Match blocks cannot be evaluated here: their settings are skipped. Unknown
// keywords are ignored; keywords that change how ssh reaches the host but that
// a profile cannot hold (ProxyCommand, forwards ...) are listed per entry so the
// screen can say they were left out.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct SshConfigHost
{
    QString alias;    // the Host name as written
    QString hostName; // HostName, or the alias when none applies
    std::optional<int> port;
    QString user;         // "" when none applies
    QString identityFile; // expanded; "" when none applies
    bool useAgent = false;
    QString proxyJump;    // one hop as written; "" when none applies
    QStringList ignored;  // keywords that apply but a profile cannot hold, first seen first

    bool operator==(const SshConfigHost &) const = default;
};

struct SshConfigProblem
{
    enum class Kind {
        unreadable, // a file exists but cannot be read (or is too large)
        malformed,  // a line ssh itself would refuse
        tooDeep,    // Include nested deeper than 16 levels (a loop)
    };
    Kind kind = Kind::malformed;
    QString file;
    int line = 0;   // 1-based; 0 when not about a line
    QString detail; // the keyword or text concerned, for the message

    bool operator==(const SshConfigProblem &) const = default;
};

struct SshConfigResult
{
    bool found = false; // the configuration file exists
    QList<SshConfigHost> hosts;
    // Set when the configuration cannot be used; hosts is then empty.
    std::optional<SshConfigProblem> problem;
};

class SshConfigReader
{
public:
    // configPath: the configuration to read; Include paths are relative to its
    // folder. homePath: what "~" and %d stand for. localUser: %u.
    SshConfigReader(QString configPath, QString homePath, QString localUser);

    const QString &configPath() const { return m_configPath; }
    SshConfigResult read() const;

private:
    QString m_configPath;
    QString m_homePath;
    QString m_localUser;
};
