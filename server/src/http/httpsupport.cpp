/*
 * Turns HTTP requests into checked values, and results or failures back into JSON answers. A route
 * body runs inside guarded; the readers for the body, its fields and the client either return a
 * value or throw ServiceError, and guarded maps what escapes to a status and an error text.
 * Results and errors both leave through sendJson, so they are encoded the same way. No changing
 * state is kept here, so handlers on several threads can call these functions at once.
 */
#include "http/httpsupport.h"

#include "accounts/serviceerror.h"
#include "log.h"
#include "storage/storage.h"

namespace accountd::http {

namespace {
constexpr std::size_t kMaxDeviceField = 128;

std::string clip(std::string value, std::size_t max)
{
    if (value.size() > max) value.resize(max);
    // The cast matters where plain char is signed: a UTF-8 byte such as 0xC3 would be negative,
    // compare below the space and be blanked along with the control characters.
    for (char &c : value)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    return value;
}
} // namespace

void sendJson(httplib::Response &res, int status, const nlohmann::json &body)
{
    res.status = status;
    // By default dump() throws on invalid UTF-8. The replace handler writes U+FFFD instead, so
    // client text repeated in a body cannot make the answer itself fail.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

void sendError(httplib::Response &res, int status, const std::string &message)
{
    sendJson(res, status, {{"error", message}});
}

bool jsonDepthWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it are still ignored.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // With maxDepth 2, [[1]] passes, while [[[ fails at its third bracket without reading
            // on.
            if (++depth > maxDepth) return false;
            break;
        case ']':
        case '}': --depth; break;
        default: break;
        }
    }
    return true;
}

nlohmann::json jsonBody(const httplib::Request &req)
{
    if (!jsonDepthWithin(req.body, kMaxJsonDepth)) throw ServiceError(400, "Request body is nested too deeply");
    // With exceptions off, bad JSON comes back as a discarded value and shares the 400 of a valid
    // non-object such as [1].
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) throw ServiceError(400, "Request body must be a JSON object");
    return body;
}

std::string stringField(const nlohmann::json &body, const char *name)
{
    const auto it = body.find(name);
    if (it == body.end() || !it->is_string()) throw ServiceError(400, std::string("Missing or invalid field: ") + name);
    return it->get<std::string>();
}

std::optional<std::string> optionalStringField(const nlohmann::json &body, const char *name)
{
    const auto it = body.find(name);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ServiceError(400, std::string("Invalid field: ") + name);
    return it->get<std::string>();
}

std::string bearerToken(const httplib::Request &req)
{
    const std::string header = req.get_header_value("Authorization");
    static const std::string prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return {};
    return header.substr(prefix.size());
}

std::string clientAddress(const httplib::Request &req, const TrustedProxies &trustProxy)
{
    return clip(trustProxy.clientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For")), 64);
}

DeviceInfo deviceInfo(const httplib::Request &req, const nlohmann::json &body, const TrustedProxies &trustProxy)
{
    DeviceInfo device;
    // Device fields are optional: a missing or non-text value becomes empty here, where
    // stringField would throw a 400.
    const auto text = [&](const char *name) {
        const auto it = body.find(name);
        return it != body.end() && it->is_string() ? clip(it->get<std::string>(), kMaxDeviceField) : std::string();
    };
    device.deviceId = text("device_id");
    if (device.deviceId.empty()) device.deviceId = clip(req.get_header_value("X-Device-ID"), kMaxDeviceField);
    device.deviceName = text("device_name");
    device.platform = text("platform");
    device.address = clientAddress(req, trustProxy);
    return device;
}

void guarded(httplib::Response &res, const std::function<void()> &work)
{
    // The order of the handlers matters: JSON exceptions derive from std::exception and would
    // become a logged 500 if that handler came first.
    try {
        work();
    } catch (const ServiceError &e) {
        sendError(res, e.status(), e.what());
        if (e.retryAfterSeconds()) res.set_header("Retry-After", std::to_string(*e.retryAfterSeconds()));
    } catch (const nlohmann::json::exception &) {
        sendError(res, 400, "Malformed request");
    } catch (const StorageError &e) {
        logError(std::string("storage failure: ") + e.what());
        sendError(res, 500, "Internal server error");
    } catch (const std::exception &e) {
        logError(std::string("request failed: ") + e.what());
        sendError(res, 500, "Internal server error");
    }
}

} // namespace accountd::http
