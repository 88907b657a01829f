/*
 * Turns an OpenSSH client configuration into one entry per plain Host name. Parser flattens the
 * file and its Includes into a list of blocks and a list of settings, both in reading order, with
 * each setting pointing at its block by index. SshConfigReader::read() then walks the settings for
 * each alias, keeps those whose block and enclosing blocks match, and lets the first value of a
 * keyword win. That rule rests on the reading order, so an Include has to be parsed where it
 * stands. The first problem found ends the parse and leaves the result without hosts.
 */
#include "sshconfigreader.h"

#include "core/servers/jumphost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

// The configuration itself is depth 0, so Includes are read at depths 1 to 16 and refused at 17.
// This is also what ends an Include loop, as no list of visited files is kept.
constexpr int maxIncludeDepth = 16;
constexpr qint64 maxFileSize = 1024 * 1024;

// Keywords that change how ssh reaches a host and that a profile cannot hold.
const QStringList &unsupportedKeywords()
{
    static const QStringList names{
        QStringLiteral("ProxyCommand"),   QStringLiteral("LocalForward"),        QStringLiteral("RemoteForward"),
        QStringLiteral("DynamicForward"), QStringLiteral("CertificateFile"),     QStringLiteral("PKCS11Provider"),
        QStringLiteral("HostKeyAlias"),   QStringLiteral("SecurityKeyProvider"),
    };
    return names;
}

// Returns the list's own spelling, not the one in the file: "proxycommand" gives "ProxyCommand",
// and that form ends up in SshConfigHost::ignored.
std::optional<QString> unsupportedName(const QString &keyword)
{
    for (const QString &name : unsupportedKeywords())
        if (name.compare(keyword, Qt::CaseInsensitive) == 0) return name;
    return std::nullopt;
}

bool hasWildcard(const QString &s) { return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')); }

// "*" any run, "?" one character; case-insensitive as ssh matches host names.
bool globMatch(QStringView pattern, QStringView text)
{
    // starP is the last "*" met and starT the end of the text it has taken so far. On a mismatch
    // the pattern goes back to just after that star, which takes one more character. With "*.lab"
    // against "a.b.lab" the star first takes "a", then "l" fails against "b", and the star grows
    // until it holds "a.b".
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p].toLower() == text[t].toLower())) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
    return p == pattern.size();
}

// Blocks form a tree through parent, an index rather than a pointer, so it stays valid while the
// vector grows. A parent is added before its children, so a walk upwards ends.
struct Block
{
    int parent = -1;      // the block an Include sat in; -1 for none
    bool never = false;   // a Match block: not evaluated here
    QStringList patterns; // empty: every host (before the first Host line)
};

struct Setting
{
    int block = 0;
    QString keyword; // lower case
    QStringList args;
};

struct Parsed
{
    std::vector<Block> blocks;
    std::vector<Setting> settings;
    QStringList aliases;
    std::optional<SshConfigProblem> problem;
};

// Splits one line into its keyword and arguments; false when a quote is not closed.
bool tokenize(const QString &line, QString &keyword, QStringList &args)
{
    qsizetype i = 0;
    const qsizetype n = line.size();
    auto skipSpace = [&] {
        while (i < n && line[i].isSpace()) ++i;
    };
    skipSpace();
    // The keyword ends at a space or "=", and one "=" is skipped, spaced or not: "Port = 2222" and
    // "Port=2222" both give "Port" and "2222".
    const qsizetype start = i;
    while (i < n && !line[i].isSpace() && line[i] != QLatin1Char('=')) ++i;
    keyword = line.mid(start, i - start);
    skipSpace();
    if (i < n && line[i] == QLatin1Char('=')) {
        ++i;
        skipSpace();
    }
    while (i < n) {
        // Tested only where an argument starts, so "key#1" keeps its "#" while "key #1" ends after
        // "key".
        if (line[i] == QLatin1Char('#')) break; // a trailing comment
        QString arg;
        if (line[i] == QLatin1Char('"')) {
            const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) return false;
            arg = line.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype s = i;
            while (i < n && !line[i].isSpace()) ++i;
            arg = line.mid(s, i - s);
        }
        args << arg;
        skipSpace();
    }
    return true;
}

class Parser
{
public:
    Parser(QString sshDir, QString home) : m_sshDir(std::move(sshDir)), m_home(std::move(home))
    {
        // Index 0 has to exist before parseFile() runs, since read() passes 0 as the starting
        // block. With no patterns and no parent it matches every alias.
        m_out.blocks.push_back(Block{}); // settings before the first Host
    }

    Parsed take() { return std::move(m_out); }

    // Reads one file; `block` is the block its leading settings belong to.
    bool parseFile(const QString &path, int depth, int block)
    {
        if (depth > maxIncludeDepth) return fail(SshConfigProblem::Kind::tooDeep, path, 0, {});
        QFile file(path);
        if (file.size() > maxFileSize || !file.open(QIODevice::ReadOnly))
            return fail(SshConfigProblem::Kind::unreadable, path, 0, {});
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Local to this call, so a Host inside an included file does not change the block in which
        // the including file continues.
        int current = block;
        for (int number = 1; number <= lines.size(); ++number) {
            QString line = lines.at(number - 1);
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
            QString keyword;
            QStringList args;
            if (!tokenize(trimmed, keyword, args))
                return fail(SshConfigProblem::Kind::malformed, path, number, keyword);
            const QString key = keyword.toLower();
            if (key == QLatin1String("host")) {
                if (args.isEmpty()) return fail(SshConfigProblem::Kind::malformed, path, number, keyword);
                // The parent is block, not current: a second Host in the same file takes over from
                // the first instead of nesting in it, and both stay subject to the block around
                // the Include.
                m_out.blocks.push_back(Block{block, false, args});
                current = int(m_out.blocks.size()) - 1;
                for (const QString &p : args)
                    if (!p.startsWith(QLatin1Char('!')) && !hasWildcard(p) && !m_out.aliases.contains(p))
                        m_out.aliases << p;
            } else if (key == QLatin1String("match")) {
                if (args.isEmpty()) return fail(SshConfigProblem::Kind::malformed, path, number, keyword);
                m_out.blocks.push_back(Block{block, true, {}});
                current = int(m_out.blocks.size()) - 1;
            } else if (key == QLatin1String("include")) {
                if (args.isEmpty()) return fail(SshConfigProblem::Kind::malformed, path, number, keyword);
                // The included settings land between those above and below the Include, which
                // keeps "first value wins" true across files. Passing current ties them to the
                // Host around the Include. A pattern that names no file is not an error.
                for (const QString &arg : args)
                    for (const QString &included : expandInclude(arg))
                        if (!parseFile(included, depth + 1, current)) return false;
            } else {
                const bool used = key == QLatin1String("hostname") || key == QLatin1String("port") ||
                                  key == QLatin1String("user") || key == QLatin1String("identityfile");
                if (used && args.isEmpty()) return fail(SshConfigProblem::Kind::malformed, path, number, keyword);
                // Checked while the file and line are still known; read() can then convert the
                // text again without testing it.
                if (key == QLatin1String("port")) {
                    bool ok = false;
                    const int port = args.first().toInt(&ok);
                    if (!ok || port < 1 || port > 65535)
                        return fail(SshConfigProblem::Kind::malformed, path, number, keyword);
                }
                m_out.settings.push_back(Setting{current, key, args});
            }
        }
        return true;
    }

private:
    // Returns false so a caller can record the problem and leave in one statement. The false
    // passes up through each Include level, so the innermost file and line are reported.
    bool fail(SshConfigProblem::Kind kind, const QString &file, int line, const QString &detail)
    {
        m_out.problem = SshConfigProblem{kind, file, line, detail};
        return false;
    }

    QString expandTilde(const QString &path) const
    {
        if (path == QLatin1String("~")) return m_home;
        if (path.startsWith(QLatin1String("~/"))) return m_home + path.mid(1);
        return path;
    }

    // The existing files a glob names, in sorted order per level as glob(3) gives them.
    QStringList expandInclude(const QString &arg) const
    {
        QString path = expandTilde(arg);
        if (QDir::isRelativePath(path)) path = m_sshDir + QLatin1Char('/') + path;
        const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        QStringList candidates{QStringLiteral("/")};
        for (const QString &part : parts) {
            QStringList next;
            for (const QString &base : candidates) {
                const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
                if (!hasWildcard(part)) {
                    // Existence is not tested here: a missing path drops out at the isFile() test,
                    // or lists nothing when a wildcard level follows.
                    next << prefix + part;
                    continue;
                }
                const QStringList names =
                    QDir(base).entryList({part}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
                for (const QString &name : names) next << prefix + name;
            }
            candidates = next;
        }
        QStringList files;
        for (const QString &c : candidates)
            if (QFileInfo(c).isFile()) files << c;
        return files;
    }

    QString m_sshDir;
    QString m_home;
    Parsed m_out;
};

bool blockMatches(const std::vector<Block> &blocks, int index, const QString &alias)
{
    while (index >= 0) {
        const Block &b = blocks[size_t(index)];
        if (b.never) return false;
        if (!b.patterns.isEmpty()) {
            bool positive = false;
            for (const QString &p : b.patterns) {
                if (p.startsWith(QLatin1Char('!'))) {
                    // A matching negation refuses the block whatever the order: "Host *.lab
                    // !db.lab" refuses db.lab. Negations alone never make a block match, since
                    // positive stays false.
                    if (globMatch(QStringView(p).mid(1), alias)) return false;
                } else if (globMatch(p, alias)) {
                    positive = true;
                }
            }
            if (!positive) return false;
        }
        index = b.parent;
    }
    return true;
}

// Works in one pass and does not scan inserted values again, so a "%" in a folder name survives.
// An unknown token or a final "%" is kept as written. With h as "web", "%h.lab%%" gives
// "web.lab%".
QString expandTokens(const QString &text, const QHash<QChar, QString> &tokens)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar t = text[i + 1];
            if (t == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (tokens.contains(t)) {
                out += tokens.value(t);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

SshConfigReader::SshConfigReader(QString configPath, QString homePath, QString localUser)
    : m_configPath(std::move(configPath)), m_homePath(std::move(homePath)), m_localUser(std::move(localUser))
{}

SshConfigResult SshConfigReader::read() const
{
    SshConfigResult result;
    result.found = QFileInfo::exists(m_configPath);
    if (!result.found) return result;

    Parser parser(QFileInfo(m_configPath).absolutePath(), m_homePath);
    parser.parseFile(m_configPath, 0, 0);
    const Parsed parsed = parser.take();
    if (parsed.problem) {
        result.problem = parsed.problem;
        return result;
    }

    for (const QString &alias : parsed.aliases) {
        SshConfigHost host;
        host.alias = alias;
        std::optional<QString> hostName, user, identity, proxyJump, identityAgent, identitiesOnly;
        for (const Setting &s : parsed.settings) {
            if (!blockMatches(parsed.blocks, s.block, alias)) continue;
            // Each value is taken only while its optional is empty. A later duplicate falls
            // through to the last branch, where its keyword is not in the unsupported list and
            // nothing happens.
            if (s.keyword == QLatin1String("hostname") && !hostName) {
                hostName = s.args.first();
            } else if (s.keyword == QLatin1String("port") && !host.port) {
                host.port = s.args.first().toInt();
            } else if (s.keyword == QLatin1String("user") && !user) {
                user = s.args.first();
            } else if (s.keyword == QLatin1String("identityfile") && !identity) {
                identity = s.args.first();
            } else if (s.keyword == QLatin1String("proxyjump") && !proxyJump) {
                proxyJump = s.args.first();
            } else if (s.keyword == QLatin1String("identityagent") && !identityAgent) {
                identityAgent = s.args.first();
            } else if (s.keyword == QLatin1String("identitiesonly") && !identitiesOnly) {
                identitiesOnly = s.args.first();
            } else if (const auto name = unsupportedName(s.keyword); name && !host.ignored.contains(*name)) {
                host.ignored << *name;
            }
        }
        // Settled before the key path, where %h stands for this expanded name and not for the
        // alias.
        host.hostName = hostName ? expandTokens(*hostName, {{QLatin1Char('h'), alias}}) : alias;
        host.user = user.value_or(QString());
        if (identity && identity->compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
            QString path = *identity;
            if (path == QLatin1String("~"))
                path = m_homePath;
            else if (path.startsWith(QLatin1String("~/")))
                path = m_homePath + path.mid(1);
            // Tokens are expanded before the test for a relative path, so "%d/.ssh/id" is already
            // absolute and does not get the home folder twice.
            path = expandTokens(path, {{QLatin1Char('d'), m_homePath},
                                       {QLatin1Char('u'), m_localUser},
                                       {QLatin1Char('h'), host.hostName},
                                       {QLatin1Char('r'), host.user}});
            // ssh reads a relative key path from where it runs: the home folder for a user.
            if (QDir::isRelativePath(path)) path = m_homePath + QLatin1Char('/') + path;
            host.identityFile = QDir::cleanPath(path);
        }
        // One bastion a profile can hold; a chain of them it cannot.
        if (proxyJump && proxyJump->compare(QLatin1String("none"), Qt::CaseInsensitive) != 0) {
            if (JumpHost::parse(*proxyJump))
                host.proxyJump = proxyJump->trimmed();
            else
                host.ignored << QStringLiteral("ProxyJump");
        }
        // ssh offers the agent's keys unless told otherwise; another agent
        // socket than SSH_AUTH_SOCK's is not something a profile can name.
        const bool onlyFile = !host.identityFile.isEmpty() && identitiesOnly &&
                              identitiesOnly->compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        // No IdentityAgent line and one naming SSH_AUTH_SOCK are treated alike. With "none"
        // neither branch acts and useAgent keeps its default of false; another socket leaves it
        // false too, but is listed.
        if (!identityAgent || identityAgent->compare(QLatin1String("SSH_AUTH_SOCK"), Qt::CaseInsensitive) == 0)
            host.useAgent = !onlyFile;
        else if (identityAgent->compare(QLatin1String("none"), Qt::CaseInsensitive) != 0)
            host.ignored << QStringLiteral("IdentityAgent");
        result.hosts << host;
    }
    return result;
}
