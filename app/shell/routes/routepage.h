#pragma once
#include <QLatin1String>
#include <QUrl>

// A screen of the module `module` ("" for the shell's own, "Auth", "Servers", ...).
inline QUrl routePage(const char *file, const char *module = "")
{
    const QString folder = *module ? QLatin1String(module) + QLatin1Char('/') : QString();
    return QUrl(QStringLiteral("qrc:/qt/qml/Varnex/") + folder + QLatin1String(file));
}
