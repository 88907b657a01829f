/*
 * Finds out in which form the running copy was installed and puts a downloaded update in place to
 * match. The form from detect() decides whether the program checks for updates, whether it
 * installs them and which branch install() takes. An AppImage is replaced on a worker thread and
 * restarted, a .deb goes to the desktop, and other files are left to the user. Starting the new
 * program and opening a package go through the two Actions callbacks, so install() starts no
 * process itself.
 */
#include "updateinstaller.h"

#include "updatefailure.h"

#include "core/platform/platforminfo.h"
#include "l10n/l10n.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QUrl>
#include <QtConcurrent>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool hasSuffix(const QString &file, const char *suffix)
{
    return file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// dpkg's own answer; only asked for programs in the system's folders.
bool dpkgOwns(const QString &path)
{
    // Paths outside these folders are answered without starting a process; /usr/local is excluded
    // because it is for locally installed software, not for packages.
    if (!(path.startsWith(QLatin1String("/usr/")) || path.startsWith(QLatin1String("/opt/"))) ||
        path.startsWith(QLatin1String("/usr/local/")))
        return false;
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), {QStringLiteral("--search"), QStringLiteral("--"), path});
    // This blocks the caller for up to 3 seconds, plus 1 more after a kill. No answer in time
    // counts as not owned.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
}

} // namespace

InstallEnvironment InstallEnvironment::detect()
{
    InstallEnvironment env;
    env.executablePath = QCoreApplication::applicationFilePath();
    // The sandbox is decided first: its form rules out update checks altogether, whatever APPIMAGE
    // or dpkg would say.
    if (!PlatformInfo::hasInAppUpdater()) {
        env.form = InstallForm::sandboxed;
        return env;
    }
#ifndef _WIN32
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    // The variable alone is not enough: it must name an existing file, since that path is later
    // overwritten.
    if (!appImage.isEmpty() && QFileInfo(appImage).isFile()) {
        env.form = InstallForm::appImage;
        // The file itself, not a link to it, is what gets replaced.
        env.appImagePath = QFileInfo(appImage).canonicalFilePath();
        return env;
    }
    // Links are resolved first, because dpkg knows the installed path and not a link to it. If
    // dpkg does not own it, the form stays ownFolder.
    if (dpkgOwns(QFileInfo(env.executablePath).canonicalFilePath())) env.form = InstallForm::packageManaged;
#endif
    return env;
}

UpdateInstaller::UpdateInstaller(InstallEnvironment environment, Actions actions)
    : m_environment(std::move(environment)), m_actions(std::move(actions))
{
}

UpdateInstaller::Actions UpdateInstaller::systemActions()
{
    Actions actions;
    actions.restart = [](const QString &program, const QStringList &arguments) {
        // The throw comes before the exit, so this program goes on running when the new one cannot
        // be started.
        if (!QProcess::startDetached(program, arguments))
            throw UpdateFailure(l10n::text("updater_installFailed", {{"reason", program}}));
        QCoreApplication::exit(0);
    };
    actions.openWithSystem = [](const QString &file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return actions;
}

bool UpdateInstaller::installsUpdates() const
{
    return m_environment.form == InstallForm::appImage || m_environment.form == InstallForm::ownFolder;
}

bool UpdateInstaller::checksForUpdates() const { return m_environment.form != InstallForm::sandboxed; }

QString UpdateInstaller::replaceAtomically(const QString &source, const QString &target)
{
    const QFileInfo targetInfo(target);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return in.errorString();
    // Beside the target: the rename stays on one file system, so it is atomic.
    QTemporaryFile out(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                       QStringLiteral(".XXXXXX"));
    if (!out.open()) return out.errorString();
    QByteArray buffer;
    // Copies in pieces of 1 MiB. read() returns an empty array both at the end and on an error,
    // hence the check of in.error() after the loop.
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        if (out.write(buffer) != buffer.size()) return out.errorString();
    }
    if (in.error() != QFileDevice::NoError) return in.errorString();
    // The bytes must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (!out.flush() || ::fsync(out.handle()) != 0) return out.errorString();
    // Mode 0755. QTemporaryFile creates its file for the owner alone and without the execute bit.
    const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!out.setPermissions(executable)) return out.errorString();
    const QByteArray from = QFile::encodeName(out.fileName());
    const QByteArray to = QFile::encodeName(targetInfo.absoluteFilePath());
    // std::rename replaces an existing target, which QFile::rename refuses to do.
    if (std::rename(from.constData(), to.constData()) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    // The earlier returns leave auto-remove on, so a failed attempt deletes its temporary file.
    out.setAutoRemove(false);
    return {};
}

QCoro::Task<InstallOutcome> UpdateInstaller::install(QString file)
{
#ifdef _WIN32
    m_actions.restart(file, {QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
                             QStringLiteral("/RESTARTAPPLICATIONS")});
    co_return InstallOutcome::restarting;
#else
    if (!installsUpdates()) throw UpdateFailure(l10n::text("updater_packageManaged"));
    if (hasSuffix(file, ".AppImage") && m_environment.form == InstallForm::appImage) {
        const QString target = m_environment.appImagePath;
        // Copying and fsync block, so they run on a worker thread; the lambda holds its own copies
        // of both paths.
        auto replacing = QtConcurrent::run([file, target] { return replaceAtomically(file, target); });
        const QString problem = co_await std::move(replacing);
        if (!problem.isEmpty()) throw UpdateFailure(l10n::text("updater_installFailed", {{"reason", problem}}));
        QFile::remove(file);
        // The first argument is the program's own name, so it is dropped and the rest passed on.
        m_actions.restart(target, QCoreApplication::arguments().mid(1));
        co_return InstallOutcome::restarting;
    }
    if (hasSuffix(file, ".deb")) {
        if (m_actions.openWithSystem(file)) co_return InstallOutcome::handedToSystem;
        co_return InstallOutcome::manual;
    }
    co_return InstallOutcome::manual;
#endif
}
