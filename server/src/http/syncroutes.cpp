// /api/sync/*: the account's server profiles.
#include "http/httpsupport.h"

#include "accounts/serviceerror.h"

namespace accountd::http {

void registerSyncRoutes(httplib::Server &server, AppContext &app)
{
    server.Get("/api/sync/servers", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            // Runs first in all three routes, so a request that authenticate rejects by throwing
            // gets that answer before its parameters or body are looked at.
            const Principal principal = app.auth.authenticate(bearerToken(req));
            // Without the parameter, since stays empty and is passed on that way. A value that
            // does not parse is a 400, so a client's mistake is not taken for a request without a
            // time limit.
            std::optional<Micros> since;
            if (req.has_param("since")) {
                since = parseIso8601(req.get_param_value("since"));
                if (!since) throw ServiceError(400, "Invalid since: expected an ISO 8601 date-time");
            }
            const auto answer = app.sync.fetch(principal.userId, req.get_header_value("X-Device-ID"), since);
            sendJson(res, 200, {{"data", answer.data}, {"timestamp", formatIso8601(answer.timestamp)}});
        });
    });

    server.Post("/api/sync/servers", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const Principal principal = app.auth.authenticate(bearerToken(req));
            const auto body = jsonBody(req);
            const auto servers = body.find("servers");
            // Checks just the outer shape; the elements go to push as they came.
            if (servers == body.end() || !servers->is_array())
                throw ServiceError(400, "Missing or invalid field: servers");
            // The body wins over the header. A missing, null or empty device_id falls back to
            // X-Device-ID, while one of another type, such as a number, is a 400.
            std::string deviceId = optionalStringField(body, "device_id").value_or("");
            if (deviceId.empty()) deviceId = req.get_header_value("X-Device-ID");
            const auto answer = app.sync.push(principal.userId, deviceId, *servers);
            sendJson(res, 200, {{"data", answer.data}, {"timestamp", formatIso8601(answer.timestamp)}});
        });
    });

    server.Post("/api/sync/delete", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const Principal principal = app.auth.authenticate(bearerToken(req));
            const auto body = jsonBody(req);
            // The field is read before remove is called, so a missing uuid ends in a 400 with
            // nothing removed.
            app.sync.remove(principal.userId, stringField(body, "uuid"));
            sendJson(res, 200, {{"success", true}});
        });
    });
}

} // namespace accountd::http
