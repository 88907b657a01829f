/*
 * Looks up UI messages by key through Qt's installed translators and fills their named
 * placeholders. text() and plural() first make sure the translators are installed, then pass the
 * translated message to fill(), which is also usable on its own for a message from elsewhere.
 */
#include "l10n.h"

#include "applocalizations.h"

#include <QCoreApplication>

namespace l10n {

namespace {

QString argumentText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        // QML hands every number over as a double; whole ones print as integers.
        const double d = value.toDouble();
        // 3.0 prints as "3" and 0.5 as "0.5"; with 15 significant digits, 0.1 + 0.2 prints as
        // "0.3".
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default: return value.toString();
    }
}

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

} // namespace

// Makes one pass from left to right and appends values straight to the output, so a value
// containing "{name}" is not expanded.
QString fill(const QString &message, const Args &args)
{
    if (args.isEmpty()) return message;
    QString out;
    out.reserve(message.size() + 32);
    qsizetype i = 0;
    while (i < message.size()) {
        const QChar c = message.at(i);
        if (c == u'{') {
            qsizetype end = i + 1;
            while (end < message.size() && isNameChar(message.at(end))) ++end;
            // Needs a closing brace and at least one name character, so "{}" and "{a b}" stay as
            // text.
            if (end < message.size() && end > i + 1 && message.at(end) == u'}') {
                const QString name = message.mid(i + 1, end - i - 1);
                const auto it = args.constFind(name);
                if (it != args.constEnd()) {
                    out += argumentText(it.value());
                    i = end + 1;
                    continue;
                }
            }
        }
        // Only this one character is copied, and scanning resumes right after it: in "{{name}" the
        // first brace is kept and "{name}" is still filled.
        out += c;
        ++i;
    }
    return out;
}

QString text(const char *key, const Args &args)
{
    // The first text asked for installs the catalogue (the system language
    // until the root chooses), so services never see bare keys.
    AppLocalizations::instance();
    return fill(qtTrId(key), args);
}

QString plural(const char *key, int count, const Args &args)
{
    AppLocalizations::instance();
    // %n is replaced before the arguments go in, so a "%n" inside an argument survives.
    return fill(qtTrId(key, count), args);
}

} // namespace l10n
