// /api/updates/latest: the update feed, answered from the releases the
// operator published (`varnex-accountd release add`).
#include "http/httpsupport.h"

#include "releases/release.h"

namespace accountd::http {

namespace {

nlohmann::json feedAnswer(const ReleaseRecord &r)
{
    nlohmann::json body = {{"update_available", true},
                           {"version", r.version},
                           {"download_url", r.url},
                           {"release_date", formatIso8601(r.releaseDate)},
                           {"mandatory", r.mandatory},
                           {"sha256", r.sha256},
                           {"channel", r.channel}};
    // Optional values are added when the record has them, so a client finds the key missing rather
    // than null.
    if (r.size) body["file_size"] = *r.size;
    if (r.notes) body["release_notes"] = *r.notes;
    if (r.minOsVersion) body["min_os_version"] = *r.minOsVersion;
    return body;
}

} // namespace

void registerUpdateRoutes(httplib::Server &server, AppContext &app)
{
    server.Get("/api/updates/latest", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            FeedQuery query;
            // Caught here because guarded has no case of its own for ReleaseError; a query that
            // cannot be read is the client's mistake and gets a 400 with the reason.
            try {
                query = readFeedQuery([&req](const char *name) -> std::optional<std::string> {
                    // Keeps an absent parameter apart from an empty one: get_param_value alone
                    // would return an empty string for both.
                    if (!req.has_param(name)) return std::nullopt;
                    return req.get_param_value(name);
                });
            } catch (const ReleaseError &e) {
                return sendError(res, 400, e.what());
            }
            const auto chosen = chooseRelease(app.releases.listReleases(query.platform), query);
            // Having nothing to offer is a normal answer, so it is a 200 with the flag alone and
            // not an error.
            if (!chosen) return sendJson(res, 200, {{"update_available", false}});
            sendJson(res, 200, feedAnswer(*chosen));
        });
    });
}

} // namespace accountd::http
