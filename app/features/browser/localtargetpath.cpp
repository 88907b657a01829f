#include "localtargetpath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace localtargetpath {

bool isSafeComponent(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter()) return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) return false;
    }
    return true;
}

std::optional<QString> inside(const QString &folder, const QString &relative)
{
    if (folder.isEmpty()) return std::nullopt;
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString path = QDir::cleanPath(folder);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!isSafeComponent(parts[i])) return std::nullopt;
        path += QLatin1Char('/') + parts[i];
        // A link planted where a folder of the tree goes would carry the
        // rest of the download elsewhere; the last component is the queue's.
        if (i + 1 < parts.size() && QFileInfo(path).isSymLink()) return std::nullopt;
    }
    return path;
}

} // namespace localtargetpath
