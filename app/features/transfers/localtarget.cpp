#include "localtarget.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace localtarget {

namespace {
constexpr qint64 holeMargin = 64 * 1024;
}

QString partPathOf(const QString &targetPath) { return targetPath + QStringLiteral(".part"); }

std::optional<QString> unsafeNameReason(const QString &name)
{
    if (name.isEmpty()) return QStringLiteral("the name is empty");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("the name is a folder reference");
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) return QStringLiteral("the name holds a path separator");
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0))
            return QStringLiteral("the name holds a control character");
    }
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return QStringLiteral("the name starts with a drive prefix");
    return std::nullopt;
}

std::optional<qint64> fileSize(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return qint64(st.st_size);
}

std::optional<qint64> unbrokenSize(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st
    {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    qint64 size = st.st_size;
    // The end of the file counts as a hole too, so a file without one gives
    // its size. A segment's written end need not fall on a block boundary:
    // the block before the first hole may hold unwritten bytes, so step back
    // a margin larger than any block.
    const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
    if (hole >= 0 && qint64(hole) < size) size = std::max<qint64>(0, qint64(hole) - holeMargin);
    ::close(fd);
    return size;
}

void commitPart(const QString &partPath, const QString &targetPath)
{
    if (::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(targetPath).constData()) != 0)
        throw std::runtime_error("Cannot move the downloaded file into place (" + targetPath.toStdString() +
                                 "): " + std::strerror(errno));
}

} // namespace localtarget
