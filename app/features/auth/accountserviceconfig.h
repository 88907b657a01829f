#pragma once
// Where the account service lives. The base URL (path "/api") is a build
// setting (CMake cache variable VARNEX_ACCOUNT_URL) that the environment
// variable of the same name overrides, for self-hosting and tests.
//
// Only https:// is accepted, except plain http:// to a loopback host
// (127.0.0.0/8, ::1, "localhost"), which is what the local service started by
// the run script speaks. Anything else is refused: the client then sends
// nothing and every request fails with `error`.

#include <QString>
#include <QUrl>

struct AccountServiceConfig
{
    QUrl baseUrl;  // without a trailing "/"
    QString error; // why the configured address was refused; empty when usable

    bool isUsable() const { return error.isEmpty(); }
    QString host() const { return baseUrl.host(); }
    bool isLoopback() const;

    // Checks one configured text.
    static AccountServiceConfig fromText(const QString &text);
    // The environment variable when set and non-empty, else the build setting.
    static AccountServiceConfig fromEnvironment();
    static QString buildDefault();
};

bool isLoopbackHost(const QString &host);
