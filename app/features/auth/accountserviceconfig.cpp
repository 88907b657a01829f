/*
 * Turns a configured address into a checked base URL, or into a config whose error text says why
 * it was refused. fromEnvironment() picks the text and hands it to fromText(), which does the
 * checking.
 */
#include "accountserviceconfig.h"

#include "base/logging/debugline.h"

#include <QHostAddress>

#ifndef VARNEX_AUTH_ACCOUNT_URL
#define VARNEX_AUTH_ACCOUNT_URL "https://accounts.varnex.app/api"
#endif

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool AccountServiceConfig::isLoopback() const { return isLoopbackHost(baseUrl.host()); }

QString AccountServiceConfig::buildDefault() { return QStringLiteral(VARNEX_AUTH_ACCOUNT_URL); }

AccountServiceConfig AccountServiceConfig::fromText(const QString &text)
{
    AccountServiceConfig config;
    QString trimmed = text.trimmed();
    while (trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    config.baseUrl = QUrl(trimmed, QUrl::StrictMode);
    const QString scheme = config.baseUrl.scheme().toLower();
    // Paths are appended to the URL's text; after a query or fragment they would land inside it.
    if (!config.baseUrl.isValid() || config.baseUrl.host().isEmpty() || config.baseUrl.hasQuery() ||
        config.baseUrl.hasFragment() || !config.baseUrl.userInfo().isEmpty()) {
        config.error = QStringLiteral("the account service address \"%1\" is not a valid URL").arg(trimmed);
    } else if (scheme == QLatin1String("http")) {
        if (!config.isLoopback())
            config.error = QStringLiteral("the account service address \"%1\" uses plain http, which is only "
                                          "allowed for loopback hosts; use https")
                               .arg(trimmed);
    } else if (scheme != QLatin1String("https")) {
        config.error = QStringLiteral("the account service address \"%1\" must start with https://").arg(trimmed);
    }
    return config;
}

AccountServiceConfig AccountServiceConfig::fromEnvironment()
{
    const QString fromEnv = qEnvironmentVariable("VARNEX_ACCOUNT_URL");
    // A blank variable counts as unset. A refused one does not fall back to the build setting.
    AccountServiceConfig config = fromText(fromEnv.trimmed().isEmpty() ? buildDefault() : fromEnv);
    if (!config.isUsable()) debugLine(QStringLiteral("[Auth] account service refused: ") + config.error);
    return config;
}
