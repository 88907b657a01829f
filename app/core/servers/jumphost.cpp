/*
 * Takes a hop apart from the outside in: blanks and prefix, then the user up to the last @, then
 * host and port. Unwanted characters are refused before the splitting, so the later steps see a
 * single hop. For example, bob@[::1]:2222 leaves [::1]:2222 after the user; the bracket closes at
 * index 4, so the host is ::1 and the port text 2222.
 */
#include "jumphost.h"

std::optional<JumpHost> JumpHost::parse(const QString &text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("ssh://"))) rest = rest.mid(6);
    if (rest.isEmpty() || rest.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return std::nullopt;
    for (const QChar c : rest)
        if (c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c.category() == QChar::Other_Control)
            return std::nullopt;

    JumpHost hop;
    if (const qsizetype at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        hop.user = rest.left(at);
        rest = rest.mid(at + 1);
        if (hop.user.isEmpty()) return std::nullopt;
    }
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return std::nullopt;
        hop.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':'))) return std::nullopt;
            portText = after.mid(1);
        }
    } else if (rest.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        hop.host = rest.left(colon);
        portText = rest.mid(colon + 1);
    } else {
        hop.host = rest; // a bare IPv6 address has no port
    }
    if (hop.host.isEmpty()) return std::nullopt;
    // Null means no port was written, which keeps 22; a trailing colon gives an empty but non-null
    // text, which fails the conversion.
    if (!portText.isNull()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // toUInt accepts a leading plus, so +22 has to be refused separately.
        if (!ok || port < 1 || port > 65535 || portText.startsWith(QLatin1Char('+'))) return std::nullopt;
        hop.port = quint16(port);
    }
    return hop;
}
