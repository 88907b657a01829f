#pragma once
// The command line as the logic reads it. Release builds interpret nothing;
// development builds accept `--route /path` to open a location directly
// (screenshots and manual checks) and `--screenshot file.png`: once the first
// screen after the splash has settled, save the window as a PNG plus a JSON report beside it
// (file.png.json) and quit; `--hold-splash`: the sign-in status stays
// unknown for the run, so the splash stays up (start-up tests).
#include <QString>
#include <QStringList>

struct AppOptions
{
    QString initialRoute = QStringLiteral("/");
    QString screenshotPath;
    bool holdSplash = false;
    static AppOptions fromArguments(const QStringList &arguments);
};
