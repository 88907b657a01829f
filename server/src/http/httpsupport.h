#pragma once
// Shared pieces of the HTTP routes: JSON in and out, the bearer token, the
// client address, and the translation of failures into {"error": text}.
#include "accounts/authservice.h"
#include "accounts/passwordreset.h"
#include "accounts/sessionservice.h"
#include "accounts/syncservice.h"
#include "storage/releasestore.h"
#include "trustedproxies.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace accountd::http {

struct AppContext
{
    AuthService &auth;
    SyncService &sync;
    PasswordResetService &reset;
    ReleaseStore &releases;
    TrustedProxies trustProxy;
};

void sendJson(httplib::Response &res, int status, const nlohmann::json &body);
void sendError(httplib::Response &res, int status, const std::string &message);

// Deepest nesting a client's JSON may have. Documents from clients are a few
// levels deep; the parser, dump() and the destructor recurse per level.
constexpr int kMaxJsonDepth = 64;

// True when no array or object in `text` is nested deeper than `maxDepth`.
// Only brackets outside strings count; it does not check anything else, so it
// is cheap enough to run before the parser sees the text.
bool jsonDepthWithin(std::string_view text, int maxDepth);

// The request body as a JSON object; anything else (too deep included) is a 400.
nlohmann::json jsonBody(const httplib::Request &req);
// A text field; missing or of another type is a 400 naming it.
std::string stringField(const nlohmann::json &body, const char *name);
// A text field that may be absent or null.
std::optional<std::string> optionalStringField(const nlohmann::json &body, const char *name);

std::string bearerToken(const httplib::Request &req);
// The peer address, or the client a trusted proxy forwarded for.
std::string clientAddress(const httplib::Request &req, const TrustedProxies &trustProxy);
DeviceInfo deviceInfo(const httplib::Request &req, const nlohmann::json &body, const TrustedProxies &trustProxy);

// Runs a route body; ServiceError becomes its status and text, malformed
// input a 400, anything else a logged 500 without details.
void guarded(httplib::Response &res, const std::function<void()> &work);

void registerAuthRoutes(httplib::Server &server, AppContext &app);
void registerSyncRoutes(httplib::Server &server, AppContext &app);
void registerResetPage(httplib::Server &server, AppContext &app);
void registerUpdateRoutes(httplib::Server &server, AppContext &app);

// Logger, error pages, limits and every route.
void configureServer(httplib::Server &server, AppContext &app);

} // namespace accountd::http
