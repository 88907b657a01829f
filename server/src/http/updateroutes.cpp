// /api/updates/latest: the update feed, a static answer from a JSON file the
// operator maintains (re-read on every request), or "no update".
#include "http/httpsupport.h"

#include "log.h"

#include <fstream>
#include <sstream>

namespace accountd::http {

void registerUpdateRoutes(httplib::Server &server, AppContext &app)
{
    server.Get("/api/updates/latest", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const nlohmann::json none = {{"update_available", false}};
            if (app.updatesFile.empty()) return sendJson(res, 200, none);
            std::ifstream in(app.updatesFile);
            std::stringstream text;
            text << in.rdbuf();
            auto feed = nlohmann::json::parse(text.str(), nullptr, false);
            if (!in || feed.is_discarded() || !feed.is_object()) {
                logError("update feed " + app.updatesFile + " is not a JSON object");
                return sendJson(res, 200, none);
            }
            // The running version is already the offered one.
            const auto version = feed.find("version");
            if (req.has_param("current") && version != feed.end() && version->is_string() &&
                version->get<std::string>() == req.get_param_value("current"))
                feed["update_available"] = false;
            sendJson(res, 200, feed);
        });
    });
}

} // namespace accountd::http
