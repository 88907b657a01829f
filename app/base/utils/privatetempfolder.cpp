/*
 * Finds a base folder for the current user and prepares a private folder inside it.
 * privateTempFolder vets the name, creates the base with its parents and passes the joined path to
 * ensurePrivateFolder, which makes the last component and, outside Windows, checks what is really
 * there. Refusals go through fail, so an empty result comes with a reason whenever error is not
 * null. safeLocalFileName stands apart: it only rewrites text and touches no disk.
 */
#include "privatetempfolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

QString fail(QString *error, const QString &reason)
{
    if (error) *error = reason;
    return {};
}

QString baseFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!base.isEmpty()) return base;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) return runtime + QStringLiteral("/varnex");
    return {};
}

} // namespace

QString ensurePrivateFolder(const QString &path, QString *error)
{
    if (path.isEmpty()) return fail(error, QStringLiteral("no folder"));
#ifdef _WIN32
    // The user's profile folders are the user's alone.
    if (!QDir().mkpath(path)) return fail(error, QStringLiteral("cannot create ") + path);
    return QDir::cleanPath(path);
#else
    const QByteArray local = QFile::encodeName(QDir::cleanPath(path));
    // An existing entry is no error here, since later calls normally find the folder of an earlier
    // one. It may also be a file, a link or another user's folder, so the checks below run in both
    // cases.
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        return fail(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st{};
    // lstat: a symbolic link planted in its place is refused, not followed.
    if (::lstat(local.constData(), &st) != 0)
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (S_ISLNK(st.st_mode)) return fail(error, path + QStringLiteral(" is a symbolic link"));
    if (!S_ISDIR(st.st_mode)) return fail(error, path + QStringLiteral(" is not a folder"));
    if (st.st_uid != ::geteuid()) return fail(error, path + QStringLiteral(" belongs to another user"));
    // A mode of 0755 is tightened here; 0700 needs no call. Ownership has been checked before
    // this, so the mode of another user's folder is not touched.
    if ((st.st_mode & 0777) != 0700 && ::chmod(local.constData(), 0700) != 0)
        return fail(error, QStringLiteral("cannot restrict %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return QFile::decodeName(local);
#endif
}

QString privateTempFolder(const QString &sub, QString *error)
{
    if (sub.isEmpty() || sub.contains(QLatin1Char('/')) || sub.contains(QLatin1Char('\\')) ||
        sub == QLatin1String(".") || sub == QLatin1String(".."))
        return fail(error, QStringLiteral("not a plain folder name: ") + sub);
    const QString base = baseFolder();
    if (base.isEmpty()) return fail(error, QStringLiteral("no cache folder for this user"));
    // The base gets no ownership or mode check; those apply to the last component alone.
    if (!QDir().mkpath(base)) return fail(error, QStringLiteral("cannot create ") + base);
    return ensurePrivateFolder(base + QLatin1Char('/') + sub, error);
}

QString safeLocalFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        // One character replaces one, so the length stays the same, but different names can become
        // equal: "a/b" and "a\b" both give "a_b".
        const bool bad = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f;
        safe.append(bad ? QLatin1Char('_') : c);
    }
    // Replacing the first character is enough: ".." becomes "_.", which no longer means the parent
    // folder.
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..")) safe.replace(0, 1, QLatin1Char('_'));
    if (safe.isEmpty()) safe = QStringLiteral("_");
    return safe;
}
