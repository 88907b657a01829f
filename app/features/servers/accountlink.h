#pragma once
// What the server screens need of the account without depending on the
// account feature: whether a user is signed in, and signing out. The shell
// fills it from the session state.
#include <QCoroTask>
#include <functional>

struct AccountLink
{
    std::function<bool()> signedIn;
    // Signs out (the local servers and their secrets are cleared by the session).
    std::function<QCoro::Task<void>()> signOut;

    bool isSignedIn() const { return signedIn && signedIn(); }
};
