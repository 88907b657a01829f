#pragma once
// A refusal the client is meant to see: an HTTP status and the text sent as
// {"error": text}.
#include <optional>
#include <stdexcept>
#include <string>

namespace accountd {

class ServiceError : public std::runtime_error
{
public:
    ServiceError(int status, const std::string &message, std::optional<int> retryAfterSeconds = std::nullopt)
        : std::runtime_error(message), _status(status), _retryAfter(retryAfterSeconds)
    {}
    int status() const { return _status; }
    std::optional<int> retryAfterSeconds() const { return _retryAfter; }

private:
    int _status;
    std::optional<int> _retryAfter;
};

inline const char *const kResetRequiredError = "E2EE_RESET_REQUIRED";

} // namespace accountd
