// The account service client against a scripted HTTP server on loopback:
// token renewal, body decoding, the sign-in throttle, the device identifier.
#include "features/auth/apiservice.h"
#include "fakehttpserver.h"
#include "memorysecurestore.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QUuid>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

// Builds the body that the login and refresh handlers send: both tokens inside a "data" object,
// next to the members of `extra`. The tokens are inserted last, so they replace members of `extra`
// with the same names.
QJsonObject tokensAnswer(const QString &access, const QString &refresh, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("access_token"), access);
    extra.insert(QStringLiteral("refresh_token"), refresh);
    return QJsonObject{{QStringLiteral("data"), extra}};
}

QByteArray bearer(const char *token) { return QByteArray("Bearer ") + token; }

// Each test gets its own server, its own in-memory store and a client wired to both. The client is
// declared after the server and the store, so it is destroyed first and never outlives the server
// it talks to. No handler is installed here; a test that expects traffic sets one before its first
// request.
struct Api : ::testing::Test
{
    FakeHttpServer server;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::unique_ptr<ApiService> api;
    // The client's clock reads this member on each call, so a test moves time forward by assigning
    // to it and never has to sleep through a throttle wait.
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());

    void SetUp() override
    {
        // The fake server's address passes through the same check as a configured one. It is
        // accepted although it is plain http because the host is loopback.
        api = std::make_unique<ApiService>(store, AccountServiceConfig::fromText(server.baseUrl()));
        api->setClock([this] { return now; });
        // With no machine identifier to compare against, a stored device_id is kept whatever
        // computer runs the tests. The test about machine identifiers installs its own source.
        api->setMachineIdentifierSource([] { return std::nullopt; });
    }

    // Puts a session into the store and has the client load it. Writing to the store is not
    // enough, because the client already exists by then and takes the tokens over in loadTokens().
    // It can be called again to restore a session that an earlier step removed.
    void signedIn()
    {
        store->values.insert(QStringLiteral("access_token"), QStringLiteral("old-access"));
        store->values.insert(QStringLiteral("refresh_token"), QStringLiteral("old-refresh"));
        // This is a version 4 UUID, so the client keeps it and the tests can expect exactly this
        // text in X-Device-ID and in request bodies.
        store->values.insert(QStringLiteral("device_id"), QStringLiteral("5d3c3f52-8d5f-4b1e-9a3e-111111111111"));
        await(api->loadTokens());
    }

    // Answers "/api/auth/me" with 401 unless the new access token is sent.
    static bool acceptsOnlyNewToken(const FakeRequest &r, const FakeResponder &respond)
    {
        // False means that nothing was answered, so the calling handler goes on to its other
        // paths. True means the response is already sent and the handler must return.
        if (r.path() != "/api/auth/me") return false;
        if (r.header("Authorization") == bearer("new-access"))
            respond.respondJson(200, {{"data", QJsonObject{{"email", "alice@example.com"}}}});
        else
            respond.respondJson(401, {{"error", "Token expired"}});
        return true;
    }

    // Awaits the task and hands back the ApiException it ends with, so that a test can look at
    // text and status. If the task succeeds, the test is marked as failed but carries on, and the
    // returned status of -1 matches no expected value. An exception of an unrelated type passes
    // through to the test.
    template <typename T> ApiException expectApiFailure(QCoro::Task<T> &&task)
    {
        try {
            await(std::move(task));
        } catch (const ApiException &e) {
            return e;
        }
        ADD_FAILURE() << "no ApiException";
        return ApiException(QString(), -1);
    }
};

} // namespace

TEST_F(Api, LoginSendsDeviceFieldsAndSavesTokens)
{
    server.setHandler([](const FakeRequest &r, const FakeResponder &respond) {
        respond.respondJson(200, tokensAnswer("a1", "r1", {{"user", QJsonObject{{"email", "alice@example.com"}}}}));
    });
    const QJsonObject data = await(api->loginWithE2EE(QStringLiteral("hash=="), QStringLiteral("alice@example.com")));
    EXPECT_EQ(data.value("user").toObject().value("email").toString(), QStringLiteral("alice@example.com"));

    // This has to be fatal: first() on an empty list is invalid, so the test must stop here if no
    // request arrived.
    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest &r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/auth/login-e2ee");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("X-App-Version"), "0.1.0+1");
    EXPECT_FALSE(r.hasHeader("Authorization"));
    const QJsonObject body = r.json();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also catches a field too many, such as a password sent next to its hash.
    EXPECT_EQ(body.keys(), (QStringList{"auth_hash", "device_id", "device_name", "email", "platform"}));
    EXPECT_EQ(body.value("device_name").toString(), QStringLiteral("Linux PC"));
    EXPECT_EQ(body.value("platform").toString(), QStringLiteral("linux"));
    // The store started empty, so the identifier was created during this login. It must be a
    // random UUID, and the value sent must be the value saved, or the service would see another
    // device next time.
    EXPECT_EQ(QUuid::fromString(body.value("device_id").toString()).version(), QUuid::Random);
    EXPECT_EQ(body.value("device_id").toString(), store->values.value("device_id"));

    EXPECT_EQ(store->values.value("access_token"), QStringLiteral("a1"));
    EXPECT_EQ(store->values.value("refresh_token"), QStringLiteral("r1"));
    EXPECT_TRUE(api->hasAccessToken());
}

TEST_F(Api, RejectedTokenIsRenewedOnceAndTheRequestRepeatedOnce)
{
    signedIn();
    // The old access token gets a 401, the refresh hands out new tokens, and the repeated request
    // then passes. That makes three requests in a fixed order, which the checks below read by
    // index.
    server.setHandler([](const FakeRequest &r, const FakeResponder &respond) {
        if (acceptsOnlyNewToken(r, respond)) return;
        if (r.path() == "/api/auth/refresh") respond.respondJson(200, tokensAnswer("new-access", "new-refresh"));
    });
    const QJsonObject user = await(api->getCurrentUser());
    EXPECT_EQ(user.value("email").toString(), QStringLiteral("alice@example.com"));

    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].header("Authorization"), bearer("old-access"));
    EXPECT_EQ(server.requests()[0].header("X-Device-ID"), "5d3c3f52-8d5f-4b1e-9a3e-111111111111");
    const FakeRequest &refresh = server.requests()[1];
    EXPECT_EQ(refresh.target, "/api/auth/refresh");
    // The refresh call proves itself with the refresh token in its body. The rejected access token
    // must not go along as a header, while the device identifier still does.
    EXPECT_FALSE(refresh.hasHeader("Authorization"));
    EXPECT_EQ(refresh.header("X-Device-ID"), "5d3c3f52-8d5f-4b1e-9a3e-111111111111");
    EXPECT_EQ(refresh.json(), (QJsonObject{{"refresh_token", "old-refresh"}}));
    EXPECT_EQ(server.requests()[2].header("Authorization"), bearer("new-access"));
    // Both tokens are replaced in the store as well as in memory; otherwise the next start would
    // load the pair that was just used up.
    EXPECT_EQ(store->values.value("access_token"), QStringLiteral("new-access"));
    EXPECT_EQ(store->values.value("refresh_token"), QStringLiteral("new-refresh"));
}

TEST_F(Api, ARepeatRejectedAgainIsNotRenewedTwice)
{
    signedIn();
    // The refresh succeeds but the new token is rejected too. Only a limit of one repeat per
    // request ends this exchange; without it the client would go round for ever.
    server.setHandler([](const FakeRequest &r, const FakeResponder &respond) {
        if (r.path() == "/api/auth/refresh")
            respond.respondJson(200, tokensAnswer("new-access", "new-refresh"));
        else
            respond.respondJson(401, {{"error", "Nope"}});
    });
    const ApiException e = expectApiFailure(api->getCurrentUser());
    // The caller sees the service's own answer to the repeat, not the session-expired text,
    // because the refresh itself worked.
    EXPECT_EQ(e.error(), QStringLiteral("Nope"));
    EXPECT_EQ(e.statusCode(), 401);
    EXPECT_EQ(server.count("/api/auth/refresh"), 1);
    EXPECT_EQ(server.count("/api/auth/me"), 2);
}

TEST_F(Api, ConcurrentRejectionsShareOneRefresh)
{
    signedIn();
    // Both requests are held until both arrived, then both rejected; the refresh is held too.
    QList<FakeResponder> held;
    // Keeping the responder holds the refresh open, so that the second 401 is handled while the
    // renewal is still under way.
    std::optional<FakeResponder> heldRefresh;
    server.setHandler([&](const FakeRequest &r, const FakeResponder &respond) {
        if (r.path() == "/api/auth/refresh") {
            heldRefresh = respond;
        } else if (r.header("Authorization") == bearer("new-access")) {
            // The answer echoes the path, which lets the checks at the end prove that each caller
            // received the result of its own request.
            respond.respondJson(200, {{"data", QJsonObject{{"path", QString::fromLatin1(r.path())}}}});
        } else {
            held << respond;
        }
    });
    // Both calls are started before either is awaited. They run up to their network wait, so both
    // requests leave with the old token.
    auto first = api->getCurrentUser();
    auto second = api->request(ApiService::Method::get, QStringLiteral("/sync/servers"), std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return held.size() == 2; }));
    for (const auto &r : held) r.respondJson(401, {{"error", "expired"}});
    ASSERT_TRUE(waitUntil([&] { return heldRefresh.has_value(); }));
    // Gives the second 401 time to be processed and a wrongly started second refresh time to reach
    // the server. Without this pause the refresh could be answered before such a request shows up,
    // and the count below would prove less.
    testing_support::spin(std::chrono::milliseconds(50));
    heldRefresh->respondJson(200, tokensAnswer("new-access", "new-refresh"));

    // getCurrentUser() returns the content of "data", while request() returns the whole body. That
    // is why only the second result is read through "data".
    EXPECT_EQ(await(std::move(first)).value("path").toString(), QStringLiteral("/api/auth/me"));
    EXPECT_EQ(await(std::move(second)).value("data").toObject().value("path").toString(),
              QStringLiteral("/api/sync/servers"));
    EXPECT_EQ(server.count("/api/auth/refresh"), 1);
}

// A 401 calls for a refresh only if the rejected token is still the current one. Here the slow
// request was sent with old-access, but by the time its 401 arrives the client holds new-access,
// so repeating the request is enough: two sync requests, one refresh.
TEST_F(Api, ARequestSentWithAnOldTokenIsRepeatedWithoutRefreshing)
{
    signedIn();
    // The second request's 401 arrives after the first one's refresh completed.
    std::optional<FakeResponder> late;
    server.setHandler([&](const FakeRequest &r, const FakeResponder &respond) {
        if (r.path() == "/api/auth/refresh")
            respond.respondJson(200, tokensAnswer("new-access", "new-refresh"));
        else if (r.header("Authorization") == bearer("new-access"))
            respond.respondJson(200, {{"data", QJsonObject{}}});
        else if (r.path() == "/api/sync/servers")
            late = respond;
        else
            respond.respondJson(401, {{"error", "expired"}});
    });
    auto slow = api->request(ApiService::Method::get, QStringLiteral("/sync/servers"), std::nullopt, true);
    // The slow request must have reached the server before the other call starts. Otherwise it
    // could be sent with the renewed token, and the late 401 would never occur.
    ASSERT_TRUE(waitUntil([&] { return late.has_value(); }));
    await(api->getCurrentUser());
    late->respondJson(401, {{"error", "expired"}});
    await(std::move(slow));
    EXPECT_EQ(server.count("/api/auth/refresh"), 1);
    EXPECT_EQ(server.count("/api/sync/servers"), 2);
}

TEST_F(Api, RefreshOutcomes)
{
    // Only a 400 or 401 from the refresh ends the session. A server error, or a 200 without usable
    // tokens, is reported as a temporary 503 and leaves the tokens in place, so a broken service
    // does not sign the user out. In the second row the access token is a number instead of text,
    // which counts as unusable.
    const struct
    {
        int refreshStatus;
        QByteArray refreshBody;
        QString error;
        int status;
        bool tokensKept;
    } cases[] = {
        {500, "{}", "Could not refresh the session, please retry later", 503, true},
        {200, "{\"data\":{\"access_token\":1}}", "Could not refresh the session, please retry later", 503, true},
        {200, "not json", "Could not refresh the session, please retry later", 503, true},
        {401, "{}", "Session expired, please sign in again", 401, false},
        {400, "{}", "Session expired, please sign in again", 401, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refreshStatus);
        // Signs in again for each row, because the rows answered with 401 or 400 delete the tokens
        // that the next row needs.
        signedIn();
        server.setHandler([&](const FakeRequest &r, const FakeResponder &respond) {
            if (r.path() == "/api/auth/refresh")
                respond.respond(c.refreshStatus, c.refreshBody);
            else
                respond.respondJson(401, {{"error", "expired"}});
        });
        const ApiException e = expectApiFailure(api->getCurrentUser());
        EXPECT_EQ(e.error(), c.error);
        EXPECT_EQ(e.statusCode(), c.status);
        EXPECT_EQ(api->hasAccessToken(), c.tokensKept);
        EXPECT_EQ(api->hasRefreshToken(), c.tokensKept);
        // A missing key yields a null QString, which equals QString(). The same line therefore
        // checks both that the old token was left unchanged and that it was removed.
        EXPECT_EQ(store->values.value("access_token"), c.tokensKept ? QStringLiteral("old-access") : QString());
        EXPECT_EQ(store->values.contains("refresh_token"), c.tokensKept);
    }
}

TEST_F(Api, RefreshWithoutRefreshTokenSendsNothing)
{
    // Nobody is signed in, so there is no refresh token to send. The result is `invalid` at once,
    // without any network traffic.
    EXPECT_EQ(await(api->refreshTokens()), RefreshResult::invalid);
    EXPECT_TRUE(server.requests().isEmpty());
    // A 401 to a signed-out request is the service's own answer.
    server.setHandler([](const FakeRequest &, const FakeResponder &respond) {
        respond.respondJson(401, {{"error", "Not signed in"}});
    });
    // Without a refresh token a 401 starts no renewal and no repeat. The service's text reaches
    // the caller after a single request.
    EXPECT_EQ(expectApiFailure(api->getCurrentUser()).error(), QStringLiteral("Not signed in"));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(server.requests().first().hasHeader("Authorization"));
}

TEST_F(Api, BodyDecoding)
{
    // A row with a `result` must succeed, the others must throw. Valid JSON that is not an object
    // is wrapped as {"data": value}, and a 204 without a body becomes an empty object. A body that
    // is not JSON gives status 502 whatever the HTTP status was, with the real one in the text.
    // The row "1,2" would turn into a valid array if scalars were parsed by putting brackets
    // around the text, so it must stay an error. An error answer without an "error" member reads
    // "Unknown error" and keeps its own status.
    const struct
    {
        int status;
        QByteArray body;
        std::optional<QJsonObject> result;
        QString error;
        int errorStatus;
    } cases[] = {
        {200, "[1,2]", QJsonObject{{"data", QJsonArray{1, 2}}}, {}, 0},
        {200, "\"text\"", QJsonObject{{"data", "text"}}, {}, 0},
        {200, "42", QJsonObject{{"data", 42}}, {}, 0},
        {204, "", QJsonObject{}, {}, 0},
        {200, "{\"a\":true}", QJsonObject{{"a", true}}, {}, 0},
        {200, "<html>hello</html>", std::nullopt, "Unexpected server response (HTTP 200)", 502},
        {200, "1,2", std::nullopt, "Unexpected server response (HTTP 200)", 502},
        {502, "Bad Gateway", std::nullopt, "Unexpected server response (HTTP 502)", 502},
        {404, "{\"error\":\"Account not found\"}", std::nullopt, "Account not found", 404},
        {409, "{\"error\":\"E2EE_RESET_REQUIRED\"}", std::nullopt, "E2EE_RESET_REQUIRED", 409},
        {500, "{\"message\":\"x\"}", std::nullopt, "Unknown error", 500},
        {400, "[]", std::nullopt, "Unknown error", 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        server.setHandler(
            [&](const FakeRequest &, const FakeResponder &respond) { respond.respond(c.status, c.body); });
        // The task is created once and moved into whichever branch applies, so each row sends
        // exactly one request.
        auto task = api->request(ApiService::Method::post, QStringLiteral("/x"), QJsonObject{}, false);
        if (c.result) {
            EXPECT_EQ(await(std::move(task)), *c.result);
        } else {
            const ApiException e = expectApiFailure(std::move(task));
            EXPECT_EQ(e.error(), c.error);
            EXPECT_EQ(e.statusCode(), c.errorStatus);
        }
    }
}

TEST_F(Api, TransportFailures)
{
    server.setHandler([](const FakeRequest &, const FakeResponder &) { /* never answers */ });
    // Short enough to keep the test quick. As the handler drops its responder, only this limit
    // ends the request.
    api->setRequestTimeout(std::chrono::milliseconds(300));
    try {
        await(api->request(ApiService::Method::get, QStringLiteral("/slow"), std::nullopt, false));
        FAIL() << "no time-out";
    } catch (const NetworkException &e) {
        // Status 0 tells a failure without any HTTP answer apart from a status sent by the
        // service.
        EXPECT_EQ(e.statusCode(), 0);
        EXPECT_TRUE(e.error().startsWith(QStringLiteral("No connection to the server: "))) << e.what();
    }

    // Nothing listens on the port any more.
    QTcpServer closed;
    // Port 0 lets the system choose a free port. Listening and closing again yields a port number
    // that refuses connections.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    ApiService offline(store, AccountServiceConfig::fromText(QStringLiteral("http://127.0.0.1:%1/api").arg(port)));
    try {
        await(offline.requestPasswordReset(QStringLiteral("a@example.com")));
        FAIL() << "no failure";
    } catch (const NetworkException &e) {
        EXPECT_TRUE(e.error().startsWith(QStringLiteral("No connection to the server: "))) << e.what();
        // The fixed prefix has to be followed by an actual reason, so a bare prefix fails here.
        EXPECT_GT(e.error().size(), QStringLiteral("No connection to the server: ").size());
    }
}

TEST_F(Api, ConfiguredAddressMustBeHttpsOrLoopback)
{
    const struct
    {
        const char *url;
        bool usable;
    } cases[] = {
        {"https://accounts.example.org/api", true},
        {"https://accounts.example.org/api/", true},
        {"http://127.0.0.1:8443/api", true},
        {"http://127.0.0.2:8443/api", true},
        {"http://[::1]:8443/api", true},
        {"http://localhost:8443/api", true},
        {"http://accounts.example.org/api", false},
        {"http://10.0.0.1/api", false},
        {"http://127.0.0.1.example.org/api", false},
        {"ftp://accounts.example.org/api", false},
        {"accounts.example.org/api", false},
        {"", false},
    };
    for (const auto &c : cases) {
        const AccountServiceConfig config = AccountServiceConfig::fromText(QString::fromLatin1(c.url));
        EXPECT_EQ(config.isUsable(), c.usable) << c.url << " " << config.error.toStdString();
    }
    // The trailing slash is dropped because request paths start with one: "/api" plus
    // "/sync/servers" must not become "/api//sync/servers".
    EXPECT_EQ(AccountServiceConfig::fromText("https://accounts.example.org/api/").baseUrl.toString(),
              QStringLiteral("https://accounts.example.org/api"));
    EXPECT_TRUE(AccountServiceConfig::fromText(AccountServiceConfig::buildDefault()).isUsable());

    // A client can be built with an unusable address. The refusal comes with its first request, as
    // a NetworkException that carries the reason.
    ApiService refused(store,
                       AccountServiceConfig::fromText(
                           QStringLiteral("http://%1:%2/api").arg(QStringLiteral("example.org")).arg(server.port())));
    try {
        await(refused.requestPasswordReset(QStringLiteral("a@example.com")));
        FAIL() << "sent over plain http";
    } catch (const NetworkException &e) {
        EXPECT_TRUE(e.error().contains(QStringLiteral("only allowed for loopback hosts"))) << e.what();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// The wait after the n-th failure in a row is 2 to the power of n seconds: 2, 4, then 8. Time
// stands still between the steps, so the remaining seconds can be compared exactly.
TEST_F(Api, FailedSignInsAreThrottled)
{
    int logins = 0;
    bool accept = false;
    server.setHandler([&](const FakeRequest &r, const FakeResponder &respond) {
        ++logins;
        if (accept)
            respond.respondJson(200, tokensAnswer("a", "r"));
        else
            respond.respondJson(401, {{"error", "Invalid credentials"}});
    });
    // Three failures, each attempt made once the previous wait (2 s, then 4 s) is over.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) now = now.addSecs(i == 1 ? 2 : 4);
        EXPECT_EQ(expectApiFailure(api->loginWithE2EE("h", "a@example.com")).statusCode(), 401);
    }
    EXPECT_EQ(logins, 3);
    const QDateTime third = now;
    now = third.addMSecs(100);
    EXPECT_TRUE(api->isRateLimited());
    // 100 ms into the 8 s wait, 7.9 s remain. The value is cut to whole seconds, giving 7, and the
    // same number appears in the message.
    EXPECT_EQ(api->rateLimitRemainingSeconds(), 7);
    const ApiException refused = expectApiFailure(api->loginWithE2EE("h", "a@example.com"));
    EXPECT_EQ(refused.error(), QStringLiteral("Too many attempts. Please wait 7 seconds."));
    EXPECT_EQ(refused.statusCode(), 429);
    // The 429 came from the client itself: the server's counter has not moved.
    EXPECT_EQ(logins, 3);
    // Refusals count nothing: the wait still ends 8 s after the third failure.
    now = third.addMSecs(7000);
    EXPECT_EQ(api->rateLimitRemainingSeconds(), 1);
    EXPECT_TRUE(api->isRateLimited());
    now = third.addMSecs(7001); // less than a whole second left: no longer limited
    EXPECT_FALSE(api->isRateLimited());
    EXPECT_EQ(api->rateLimitRemainingSeconds(), 0);

    accept = true;
    // A successful sign-in clears the failure count. It needs the wait to be over, because the
    // throttle would refuse even the right password.
    await(api->loginWithE2EE("h", "a@example.com"));
    EXPECT_EQ(logins, 4);
    accept = false;
    expectApiFailure(api->loginWithE2EE("h", "a@example.com"));
    EXPECT_EQ(api->rateLimitRemainingSeconds(), 2); // the counter started again at one
}

// Which statuses count depends on the call: a 400 counts for registration but not for sign-in or
// reset-login. All calls share one counter, which the last check relies on.
TEST_F(Api, WhichFailuresCount)
{
    int status = 400;
    server.setHandler([&](const FakeRequest &, const FakeResponder &respond) {
        respond.respondJson(status, {{"error", "x"}});
    });
    expectApiFailure(api->loginWithE2EE("h", "a@example.com"));
    EXPECT_FALSE(api->isRateLimited()) << "400 does not count for sign-in";
    expectApiFailure(api->resetLogin("h", "a@example.com", "k", "s", "pw"));
    EXPECT_FALSE(api->isRateLimited()) << "400 does not count for reset-login";
    expectApiFailure(api->registerWithE2EE("h", "a@example.com", "k", "s", std::nullopt));
    EXPECT_TRUE(api->isRateLimited()) << "400 counts for registration";

    // Registration left one failure and a wait of 2 s, so 3 s later the next attempts are allowed.
    // The count itself stays at one.
    now = now.addSecs(3);
    status = 429;
    for (int i = 0; i < 3; ++i) {
        expectApiFailure(api->recoverWithKey("a@example.com", "s", "h", "k", "rk"));
    }
    EXPECT_EQ(api->rateLimitRemainingSeconds(), 0) << "recovery is never throttled nor counted";
    expectApiFailure(api->resetLogin("h", "a@example.com", "k", "s", "pw"));
    // This is the second counted failure, hence 4 s. Had the three recovery attempts counted, it
    // would be the fifth and the wait would be 32 s.
    EXPECT_EQ(api->rateLimitRemainingSeconds(), 4);
}

TEST(LoginThrottle, WaitIsCappedAt300Seconds)
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    LoginThrottle throttle([&] { return now; });
    // Ten failures would mean 1024 s without the cap. recordFailure() does not check whether a
    // wait is running, so failures can be recorded back to back.
    for (int i = 0; i < 10; ++i) throttle.recordFailure();
    EXPECT_EQ(throttle.remainingSeconds(), 300);
    // With 70 failures in total, 2 to the power of 70 no longer fits into 64 bits. The wait must
    // stay at the cap instead of overflowing to zero or a negative number.
    for (int i = 0; i < 60; ++i) throttle.recordFailure();
    EXPECT_EQ(throttle.remainingSeconds(), 300);
    now = now.addSecs(299);
    EXPECT_TRUE(throttle.isRateLimited());
    now = now.addSecs(1);
    EXPECT_FALSE(throttle.isRateLimited());
}

TEST_F(Api, SinceIsSentAsUtcWithMillisecondsAndZ)
{
    signedIn();
    server.setHandler([](const FakeRequest &, const FakeResponder &respond) {
        respond.respond(200, R"({"data":[{"uuid":"u1"},{"uuid":"u2"}],"timestamp":"2024-05-01T08:00:01.250Z"})");
    });
    // Ten o'clock at UTC+2 is 08:00 UTC. The 5 ms must be padded to ".005", and the colons are
    // percent-encoded in the query.
    const QDateTime tenLocal(QDate(2024, 5, 1), QTime(10, 0, 0, 5), QTimeZone(2 * 3600));
    const ServersFetchResult result = await(api->fetchServers(tenLocal));
    EXPECT_EQ(server.requests().last().target, "/api/sync/servers?since=2024-05-01T08%3A00%3A00.005Z");
    ASSERT_EQ(result.data.size(), 2);
    EXPECT_EQ(result.data[1].value("uuid").toString(), QStringLiteral("u2"));
    ASSERT_TRUE(result.timestamp);
    EXPECT_EQ(*result.timestamp, QDateTime(QDate(2024, 5, 1), QTime(8, 0, 1, 250), QTimeZone::utc()));

    // Without a start time the parameter is left out entirely, not sent empty; this is the request
    // for a full fetch.
    await(api->fetchServers(std::nullopt));
    EXPECT_EQ(server.requests().last().target, "/api/sync/servers");
}

TEST_F(Api, PushAndDeleteResults)
{
    signedIn();
    // The handler reads these two variables when a request arrives, so the steps below change the
    // server's answer by assigning to them.
    QJsonValue timestamp = 12345;
    QJsonObject deleteAnswer{{"success", true}};
    server.setHandler([&](const FakeRequest &r, const FakeResponder &respond) {
        if (r.path() == "/api/sync/delete") {
            respond.respondJson(200, deleteAnswer);
            return;
        }
        respond.respondJson(
            200, {{"data", QJsonObject{{"deleted", QJsonArray{"u1", 7}},
                                       {"errors", QJsonArray{QJsonObject{{"uuid", "u2"}, {"error", "bad"}}, 3}}}},
                  {"timestamp", timestamp}});
    });
    ServersPushResult pushed = await(api->pushServers(QJsonArray{QJsonObject{{"uuid", "u3"}}}));
    // A number in the list of deleted identifiers is turned into text, so 7 becomes "7". In the
    // error list the entry 3 is not an object and is skipped, which leaves one error.
    EXPECT_EQ(pushed.deleted(), (QStringList{QStringLiteral("u1"), QStringLiteral("7")}));
    ASSERT_EQ(pushed.errors().size(), 1);
    EXPECT_EQ(pushed.errors()[0].value("error").toString(), QStringLiteral("bad"));
    EXPECT_FALSE(pushed.timestamp) << "a timestamp that is not text is null";
    const QJsonObject body = server.requests().last().json();
    EXPECT_EQ(body.value("servers").toArray().size(), 1);
    EXPECT_EQ(body.value("device_id").toString(), QStringLiteral("5d3c3f52-8d5f-4b1e-9a3e-111111111111"));

    timestamp = QStringLiteral("yesterday");
    // Text that is not a date gives no timestamp either, rather than an invalid QDateTime.
    EXPECT_FALSE(await(api->pushServers({})).timestamp);
    EXPECT_TRUE(ServersPushResult{}.deleted().isEmpty());

    EXPECT_TRUE(await(api->deleteServer("u1")));
    EXPECT_EQ(server.requests().last().json(),
              (QJsonObject{{"uuid", "u1"}, {"device_id", "5d3c3f52-8d5f-4b1e-9a3e-111111111111"}}));
    // Only a JSON true counts as success; the text "true" does not.
    deleteAnswer = {{"success", "true"}};
    EXPECT_FALSE(await(api->deleteServer("u1")));
}

TEST_F(Api, DeviceIdentifierIsNeverTheMachineIdentifier)
{
    // The stored identifier below is this same value without braces and hyphens and in lower case.
    // The comparison must ignore such formatting, recognise the match and replace the stored value
    // with a random one.
    const QString machine = QStringLiteral("{2F1A7C00-AB12-4CDE-8F00-0123456789AB}");
    api->setMachineIdentifierSource([&] { return std::optional<QString>(machine); });
    store->values.insert("device_id", QStringLiteral("2f1a7c00ab124cde8f000123456789ab"));
    // Both calls start before either is awaited. If each did its own load, each could create a
    // random identifier, and the two callers would disagree.
    auto a = api->getDeviceId();
    auto b = api->getDeviceId();
    const QString first = await(std::move(a));
    EXPECT_EQ(await(std::move(b)), first);
    EXPECT_EQ(store->reads, 1) << "concurrent first calls share one load";
    EXPECT_EQ(QUuid::fromString(first).version(), QUuid::Random);
    EXPECT_EQ(store->values.value("device_id"), first);
    EXPECT_EQ(await(api->getDeviceId()), first);

    // A stored random identifier is kept; an unreadable machine identifier counts as different.
    ApiService next(store, api->config());
    next.setMachineIdentifierSource([] { return std::nullopt; });
    EXPECT_EQ(await(next.getDeviceId()), first);
}

TEST_F(Api, LogoutAndDeleteAccount)
{
    signedIn();
    server.setHandler([](const FakeRequest &, const FakeResponder &respond) { respond.respond(500, "oops"); });
    // A failed deletion is reported as false rather than thrown, and the session stays, because
    // the account still exists.
    EXPECT_FALSE(await(api->deleteAccount("hash")));
    EXPECT_TRUE(api->hasAccessToken());
    EXPECT_EQ(server.requests().last().json(), (QJsonObject{{"password", "hash"}}));

    // The server still answers 500, yet the local tokens go. The request is sent first, since it
    // needs both the access token and the refresh token.
    await(api->logout());
    EXPECT_EQ(server.requests().last().target, "/api/auth/logout");
    EXPECT_EQ(server.requests().last().json(), (QJsonObject{{"refresh_token", "old-refresh"}}));
    EXPECT_EQ(server.requests().last().header("Authorization"), bearer("old-access"));
    EXPECT_FALSE(api->hasAccessToken());
    EXPECT_FALSE(store->values.contains("access_token"));
    EXPECT_FALSE(store->values.contains("refresh_token"));

    server.clearRequests();
    await(api->logout());
    EXPECT_TRUE(server.requests().isEmpty()) << "no refresh token, nothing to tell";

    signedIn();
    server.setHandler([](const FakeRequest &, const FakeResponder &respond) { respond.respondJson(200, {}); });
    // Once the service confirms the deletion, the tokens are worthless and are removed from memory
    // and store.
    EXPECT_TRUE(await(api->deleteAccount("hash")));
    EXPECT_FALSE(api->hasAccessToken());
    EXPECT_FALSE(store->values.contains("refresh_token"));
}

TEST_F(Api, LastUserEmail)
{
    // Nothing was saved yet, so the result is empty rather than an empty string.
    EXPECT_FALSE(await(api->getLastUserEmail()));
    await(api->saveLastUserEmail(QStringLiteral("alice@example.com")));
    EXPECT_EQ(await(api->getLastUserEmail()), std::optional<QString>(QStringLiteral("alice@example.com")));
    EXPECT_EQ(store->values.value("last_user_email"), QStringLiteral("alice@example.com"));
}
