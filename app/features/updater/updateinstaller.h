#pragma once
// How a verified download is installed, by the form this copy of the program
// was installed in:
//  - an AppImage: the new one is written beside the running file, made
//    executable and renamed over it (atomic), then the program restarts;
//  - a .deb is handed to the desktop's package installer (the file opened
//    through the desktop, as a double click would); we never run anything
//    as root;
//  - a program that dpkg owns, or that runs in a Flatpak or Snap sandbox, is
//    updated by its package system: nothing is downloaded or installed;
//  - anything else (a build run from its own folder offered an AppImage) is
//    left in the updates folder for the user to open.
// On Windows the installer runs with its silent switches.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

enum class InstallForm {
    appImage,       // APPIMAGE names the running file
    ownFolder,      // a build run from its own folder
    packageManaged, // dpkg owns the executable
    sandboxed,      // Flatpak or Snap
};

struct InstallEnvironment
{
    InstallForm form = InstallForm::ownFolder;
    QString appImagePath;   // for appImage
    QString executablePath; // the running program

    // Looks at the running process once (environment, dpkg's database).
    static InstallEnvironment detect();
};

enum class InstallOutcome {
    restarting,     // the new program was started; this one ends
    handedToSystem, // the system's package installer has the file
    manual,         // the user has to open the file
};

class UpdateInstaller
{
public:
    struct Actions
    {
        // Starts `program` with `arguments` and ends this program with code 0.
        std::function<void(const QString &program, const QStringList &arguments)> restart;
        // Opens a package with the desktop's handler for it; false when none took it.
        std::function<bool(const QString &file)> openWithSystem;
    };

    UpdateInstaller(InstallEnvironment environment, Actions actions);
    // The real actions: QProcess::startDetached + quit, QDesktopServices.
    static Actions systemActions();

    const InstallEnvironment &environment() const { return m_environment; }
    // False when a package system updates this program.
    bool installsUpdates() const;
    // Whether the program checks for updates at all (not in a sandbox).
    bool checksForUpdates() const;

    // Installs `file` (already verified); throws UpdateFailure.
    QCoro::Task<InstallOutcome> install(QString file);

    // Writes `source` beside `target` and renames it over `target`, executable.
    // Blocking; an empty text on success, else why it failed.
    static QString replaceAtomically(const QString &source, const QString &target);

private:
    InstallEnvironment m_environment;
    Actions m_actions;
};
