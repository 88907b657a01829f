/*
 * Decides from the path and the sign-in status whether a navigation must go elsewhere. It gives
 * one step at a time: the caller asks again with the new location until the answer is none, so the
 * rules must settle. Signed in, "/login" leads to the home, and a home of "/servers" then stays.
 */
#include "redirect.h"

#include "routepattern.h"

#include <QStringList>

// An entry without a trailing slash covers itself and what lies below: "/servers" and
// "/servers/12/edit", but not "/serversx". An entry with one, such as "/browser/", covers
// "/browser/3" but not "/browser".
bool isProtectedPath(const QString &path)
{
    static const QStringList kProtected{QStringLiteral("/servers"),         QStringLiteral("/browser/"),
                                        QStringLiteral("/nodejs/"),         QStringLiteral("/transfers"),
                                        QStringLiteral("/change-password"), QStringLiteral("/recovery-key-setup")};
    for (const QString &p : kProtected) {
        if (path == p) return true;
        if (path.startsWith(p + QLatin1Char('/'))) return true;
        if (p.endsWith(QLatin1Char('/')) && path.startsWith(p)) return true;
    }
    return false;
}

QCoro::Task<std::optional<QString>> redirectFor(QString location, SignInStatus status, SignedInHome signedInHome)
{
    // The rules look at the path alone, so a query doesn't change the outcome.
    const QString path = parseLocation(location).path;
    const QString splash = QStringLiteral("/splash");
    // 1. Unknown status: the splash screen.
    if (status == SignInStatus::unknown) {
        if (path == splash) co_return std::nullopt;
        co_return splash;
    }
    // 2. Leaving the splash screen.
    if (path == splash) {
        if (status == SignInStatus::signedIn) co_return co_await signedInHome();
        co_return QStringLiteral("/");
    }
    // 3./4. Signed out: protected locations need a sign-in.
    if (status == SignInStatus::signedOut) {
        if (isProtectedPath(path)) co_return QStringLiteral("/login");
        co_return std::nullopt;
    }
    // 5. Signed in: the welcome and sign-in screens lead home.
    if (path == QLatin1String("/") || path == QLatin1String("/login")) co_return co_await signedInHome();
    co_return std::nullopt;
}
