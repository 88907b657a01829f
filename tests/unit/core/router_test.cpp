/*
 * Checks navigation from the location text up to the page that is requested. The first tests cover
 * pattern matching, location parsing and the redirect rules on their own; the RouterTest fixture
 * then runs them together through an AppRouter. A location is first redirected according to the
 * sign-in status, then matched to a route, and the outcome leaves the router as a pageRequested
 * signal, which the fixture records in place of a user interface. Navigation may finish later than
 * the call that began it, so tests call settle() before they look at the result.
 */
#include "core/router/approuter.h"
#include "core/router/redirect.h"
#include "core/router/routepattern.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {
// The two possible answers for where a signed-in user belongs. This one carries a query, so the
// redirect tests also show that the query survives.
QCoro::Task<QString> homeWithServer() { co_return QStringLiteral("/browser/12?autoConnect=false"); }
QCoro::Task<QString> homeWithoutServers() { co_return QStringLiteral("/servers"); }

// Runs the asynchronous redirectFor to its end so that tables can compare a plain value. An empty
// optional means the location may stay.
std::optional<QString> redirect(const QString &location, SignInStatus status, SignedInHome home = &homeWithServer)
{
    return await(redirectFor(location, status, home));
}
} // namespace

TEST(RoutePattern, MatchesPathParametersAndIgnoresTheQuery)
{
    RoutePattern edit(QStringLiteral("/servers/:id/edit"));
    // match() is handed the path alone; parseLocation has already split off "?x=1", which would
    // otherwise end up in the text being matched.
    const auto params = edit.match(parseLocation(QStringLiteral("/servers/12/edit?x=1")).path);
    ASSERT_TRUE(params);
    EXPECT_EQ(params->value(QStringLiteral("id")), QStringLiteral("12"));
    EXPECT_FALSE(edit.match(QStringLiteral("/servers//edit"))) << "parameters are required";
    EXPECT_FALSE(edit.match(QStringLiteral("/servers/12")));
    EXPECT_TRUE(RoutePattern(QStringLiteral("/")).match(QStringLiteral("/")));
    // The root pattern matches just "/" and does not act as a prefix of other paths.
    EXPECT_FALSE(RoutePattern(QStringLiteral("/")).match(QStringLiteral("/login")));

    const RouteLocation loc = parseLocation(QStringLiteral("/browser/12?autoConnect=false&q=a%20b"));
    EXPECT_EQ(loc.path, QStringLiteral("/browser/12"));
    EXPECT_EQ(loc.query.value(QStringLiteral("autoConnect")), QStringLiteral("false"));
    // Query values arrive percent-decoded: "a%20b" is read as "a b".
    EXPECT_EQ(loc.query.value(QStringLiteral("q")), QStringLiteral("a b"));
}

// Protection follows whole path segments: "/servers" covers "/servers/add" but not "/serversx".
// "/browser" needs something after it to count, whereas "/transfers" is protected with or without
// a further segment.
TEST(Redirect, ProtectedPaths)
{
    struct Case
    {
        const char *path;
        bool protectedPath;
    } cases[] = {
        {"/servers", true},     {"/servers/add", true},     {"/servers/12/edit", true},    {"/serversx", false},
        {"/browser/12", true},  {"/browser", false},        {"/nodejs/3", true},           {"/transfers", true},
        {"/transfers/x", true}, {"/change-password", true}, {"/recovery-key-setup", true}, {"/login", false},
        {"/", false},           {"/register", false},       {"/forgot-password", false}};
    for (const auto &c : cases) EXPECT_EQ(isProtectedPath(QLatin1String(c.path)), c.protectedPath) << c.path;
}

// An unknown status sends everything here except the splash page to "/splash". Signed out, the
// splash page leads to "/" and protected paths to "/login". Signed in, "/splash", "/" and "/login"
// lead to the home, but "/register" and "/forgot-password" stay reachable.
TEST(Redirect, WhereEachStatusMayBe)
{
    const auto none = std::optional<QString>();
    struct Case
    {
        const char *location;
        SignInStatus status;
        std::optional<QString> expected;
    } cases[] = {
        {"/", SignInStatus::unknown, QStringLiteral("/splash")},
        {"/servers", SignInStatus::unknown, QStringLiteral("/splash")},
        {"/splash", SignInStatus::unknown, none},
        {"/splash", SignInStatus::signedOut, QStringLiteral("/")},
        {"/splash", SignInStatus::signedIn, QStringLiteral("/browser/12?autoConnect=false")},
        {"/transfers", SignInStatus::signedOut, QStringLiteral("/login")},
        {"/servers/12/edit", SignInStatus::signedOut, QStringLiteral("/login")},
        {"/serversx", SignInStatus::signedOut, none},
        {"/register", SignInStatus::signedOut, none},
        {"/", SignInStatus::signedIn, QStringLiteral("/browser/12?autoConnect=false")},
        {"/login", SignInStatus::signedIn, QStringLiteral("/browser/12?autoConnect=false")},
        {"/register", SignInStatus::signedIn, none},
        {"/forgot-password", SignInStatus::signedIn, none},
        {"/transfers", SignInStatus::signedIn, none},
    };
    for (const auto &c : cases)
        EXPECT_EQ(redirect(QLatin1String(c.location), c.status), c.expected)
            << c.location << " status " << static_cast<int>(c.status);
    // The target comes from the home callback and is not fixed: another home gives another
    // redirect for the same location and status.
    EXPECT_EQ(redirect(QStringLiteral("/login"), SignInStatus::signedIn, &homeWithoutServers),
              QStringLiteral("/servers"));
}

// Holds a router with a small route table and a log of its page requests. Tests steer it through
// the status member, which the router reads by callback.
class RouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        router.setErrorPage(QUrl(QStringLiteral("qrc:/error.qml")));
        // The pattern text is passed for the first two fields, so stackNames() can be compared
        // with the patterns themselves. The last, empty field means that these routes build no
        // wrapper object.
        for (const char *pattern :
             {"/splash", "/", "/login", "/register", "/servers", "/servers/:id/edit", "/browser/:serverId"})
            router.routes().add({QLatin1String(pattern),
                                 QLatin1String(pattern),
                                 QUrl(QStringLiteral("qrc:/page.qml")),
                                 RouteTransition::fade,
                                 {}});
        // The member is read when the router asks, not copied here. Assigning status therefore
        // notifies nobody; a page already shown is re-examined through signInStatusChanged().
        router.setSignInStatus([this] { return status; });
        connect();
    }
    // Both lists grow together, so requests[i] and pages[i] describe the same signal.
    void connect()
    {
        QObject::connect(&router, &AppRouter::pageRequested, &router,
                         [this](const QString &op, const QVariantMap &page) {
                             requests << op;
                             pages << page;
                         });
    }
    void settle()
    {
        // A failing ASSERT leaves settle() only; the test body that called it goes on running.
        ASSERT_TRUE(waitUntil([&] { return !router.isNavigating(); }));
    }

    AppRouter router{nullptr};
    // Tests that are not about the splash page set a known status before their first navigation,
    // or they would be redirected to "/splash".
    SignInStatus status = SignInStatus::unknown;
    QStringList requests;
    QList<QVariantMap> pages;
};

TEST_F(RouterTest, SplashStaysUntilTheStatusIsKnownThenTheRedirectsApply)
{
    router.start(QStringLiteral("/"));
    settle();
    EXPECT_EQ(router.location(), QStringLiteral("/splash"));

    status = SignInStatus::signedOut;
    router.signInStatusChanged();
    settle();
    EXPECT_EQ(router.location(), QStringLiteral("/"));

    // "/transfers" has no route in this fixture, yet the result is "/login" and not the error
    // page: the redirect is applied before a route is looked up.
    router.go(QStringLiteral("/transfers"));
    settle();
    EXPECT_EQ(router.location(), QStringLiteral("/login")) << "protected without sign-in";

    status = SignInStatus::signedIn;
    // The home has to be in place before the status change is announced, because leaving "/login"
    // when signed in asks for it.
    router.setSignedInHome(&homeWithoutServers);
    router.signInStatusChanged();
    settle();
    EXPECT_EQ(router.location(), QStringLiteral("/servers"));
}

TEST_F(RouterTest, GoReplacesPushAddsPopReturns)
{
    status = SignInStatus::signedIn;
    router.go(QStringLiteral("/servers"));
    settle();
    router.push(QStringLiteral("/servers/7/edit"));
    settle();
    EXPECT_EQ(router.stackNames(), (QStringList{"/servers", "/servers/:id/edit"}));
    EXPECT_TRUE(router.canPop());
    // Path parameters reach the page as a nested map, properties then params, so ":id" in the
    // pattern arrives as "7".
    const QVariantMap props = pages.last().value(QStringLiteral("properties")).toMap();
    EXPECT_EQ(props.value(QStringLiteral("params")).toMap().value(QStringLiteral("id")).toString(),
              QStringLiteral("7"));

    // The location and stack are checked straight after pop(), with no settle() between: popping
    // must take effect within the call.
    router.pop();
    EXPECT_EQ(router.location(), QStringLiteral("/servers"));
    EXPECT_FALSE(router.canPop());
    router.popOr(QStringLiteral("/register"));
    settle();
    EXPECT_EQ(router.location(), QStringLiteral("/register")) << "nothing to pop: go instead";
    // go() shows up as "replace". popOr() on a stack of one page does the same, which explains the
    // last entry.
    EXPECT_EQ(requests, (QStringList{"replace", "push", "pop", "replace"}));
}

TEST_F(RouterTest, UnknownLocationsShowTheErrorPage)
{
    // Signed out, "/nowhere" is neither protected nor redirected, so it gets as far as the route
    // lookup and fails there.
    status = SignInStatus::signedOut;
    router.go(QStringLiteral("/nowhere"));
    settle();
    EXPECT_EQ(router.stackNames(), QStringList{QStringLiteral("error")});
    EXPECT_EQ(pages.last().value(QStringLiteral("url")).toUrl(), QUrl(QStringLiteral("qrc:/error.qml")));
    EXPECT_EQ(pages.last().value(QStringLiteral("properties")).toMap().value(QStringLiteral("error")).toString(),
              QStringLiteral("/nowhere"));
}

TEST_F(RouterTest, RedirectLoopsStopAfterFiveRedirects)
{
    status = SignInStatus::signedIn;
    int calls = 0;
    // A home that keeps pointing back at "/": an endless loop of redirects.
    router.setSignedInHome([&calls]() -> QCoro::Task<QString> {
        ++calls;
        // The first answer is "/login", the second "/", and so on. A signed-in user may stay at
        // neither, so each answer leads to another question.
        co_return (calls % 2) ? QStringLiteral("/login") : QStringLiteral("/");
    });
    router.go(QStringLiteral("/"));
    settle();
    EXPECT_EQ(router.stackNames(), QStringList{QStringLiteral("error")});
    // Five redirects that are followed, plus at most one more question before the router gives up.
    EXPECT_LE(calls, 6);
}

TEST_F(RouterTest, WrappersAreBuiltPerVisitAndReleasedWhenTheirPageGoes)
{
    status = SignInStatus::signedIn;
    // A QPointer becomes null when its object is destroyed, which lets the test observe the
    // release without owning the wrapper.
    QPointer<QObject> made;
    router.routes().add({QStringLiteral("/wrapped/:id"), QStringLiteral("wrapped"), QUrl(QStringLiteral("qrc:/w.qml")),
                         RouteTransition::slide, [&made](const RouteMatch &m) {
                             auto *o = new QObject;
                             o->setObjectName(m.params.value(QStringLiteral("id")));
                             made = o;
                             // The raw pointer is handed over to the router; the test never
                             // deletes it.
                             return o;
                         }});
    router.go(QStringLiteral("/servers"));
    settle();
    router.push(QStringLiteral("/wrapped/42"));
    settle();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->objectName(), QStringLiteral("42"));
    EXPECT_EQ(pages.last().value(QStringLiteral("transition")).toString(), QStringLiteral("slide"));
    router.pop();
    // Waits for the deletion, so it need not happen inside pop() itself.
    EXPECT_TRUE(waitUntil([&] { return made.isNull(); }));
}
