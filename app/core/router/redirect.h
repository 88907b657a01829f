#pragma once
// Where a navigation may land, given the sign-in status: the splash screen
// while the status is unknown, the welcome and sign-in screens while signed
// out, the servers and everything behind them while signed in.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

enum class SignInStatus { unknown, signedIn, signedOut };

// True for "/servers", "/browser/", "/nodejs/", "/transfers",
// "/change-password", "/recovery-key-setup" and everything below them.
bool isProtectedPath(const QString &path);

// The signed-in home: the first server's browser without connecting, or
// "/servers" when there is no server or the list cannot be read.
using SignedInHome = std::function<QCoro::Task<QString>()>;

// The location to go to instead of `location`, or none to stay.
QCoro::Task<std::optional<QString>> redirectFor(QString location, SignInStatus status, SignedInHome signedInHome);
