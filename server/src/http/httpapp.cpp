// Server-wide behaviour: request log, JSON error pages, limits, routes.
#include "http/httpsupport.h"

#include "http/boundedserver.h"
#include "log.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace accountd::http {

namespace {
// Room for a full push of the largest allowed account.
constexpr std::size_t kMaxBody = 16 * 1024 * 1024;
// Set by the pre-routing handler and read by the logger. Both run on the worker thread serving the
// request, so one value per thread needs no lock.
thread_local std::chrono::steady_clock::time_point t_started;
} // namespace

void configureServer(httplib::Server &server, AppContext &app)
{
    // BoundedServer adds this to its byte budget per request: with the default 64 KiB header
    // limit, 2 * 65536 + 16777216 = 16908288 bytes.
    server.set_payload_max_length(kMaxBody);
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}});

    server.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        t_started = std::chrono::steady_clock::now();
        // cpp-httplib would read (and drop) a too large body before answering.
        if (req.has_header("Content-Length")) {
            const std::string length = req.get_header_value("Content-Length");
            char *end = nullptr;
            // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE
            // would refuse a good request.
            errno = 0;
            const unsigned long long n = std::strtoull(length.c_str(), &end, 10);
            // A length of 16777216 passes and 16777217 is refused. Chunked bodies carry no length
            // and are bounded by the stream's budget instead.
            if (errno == ERANGE || n > kMaxBody) {
                sendError(res, 413, "Request too large");
                res.set_header("Connection", "close");
                // Sets a per-thread flag that BoundedServer clears before each request and checks
                // after it, so this works only from inside a handler.
                BoundedServer::closeAfterThisResponse();
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Method, path without its query (reset links carry their token there),
    // status, time and address. Never headers or bodies.
    server.set_logger([&app](const httplib::Request &req, const httplib::Response &res) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t_started).count();
        logInfo(req.method + " " + req.path + " " + std::to_string(res.status) + " " + std::to_string(ms) + "ms " +
                clientAddress(req, app.trustProxy));
    });

    server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // Keeps error bodies that a handler has already written, such as the 413 above.
        if (!res.body.empty()) return;
        switch (res.status) {
        case 404: sendError(res, 404, "Not found"); break;
        case 405: sendError(res, 405, "Method not allowed"); break;
        case 413: sendError(res, 413, "Request too large"); break;
        default:
            if (res.status >= 400) sendError(res, res.status, "Request failed");
        }
    });

    server.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr ep) {
        try {
            // Rethrowing is the only way to get at the exception's type and message. The message
            // goes to the log, while the client sees just the generic 500.
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception &e) {
            logError(std::string("unhandled failure: ") + e.what());
        } catch (...) {
            logError("unhandled failure");
        }
        sendError(res, 500, "Internal server error");
    });

    // cpp-httplib tries patterns in the order they were registered, so an earlier route wins over
    // a later one that also matches.
    registerAuthRoutes(server, app);
    registerSyncRoutes(server, app);
    registerResetPage(server, app);
    registerUpdateRoutes(server, app);
}

} // namespace accountd::http
