// /api/auth/*, /api/email/forgot-password and /api/profile/delete.
#include "http/httpsupport.h"

#include "accounts/serviceerror.h"

namespace accountd::http {

namespace {

// Binds the account endpoints to app.auth and app.reset and keeps no state of its own. A typical
// handler runs inside guarded(), reads its JSON fields, calls the service and sends the answer.
// Routes for a signed-in user first turn the bearer token into a Principal, before any body is
// parsed, and hand it to the service; logout alone carries on when that fails. Answers with a
// result are wrapped as {"data": ...} by this helper, while plain confirmations send {"success":
// true} without the wrapper.
nlohmann::json data(nlohmann::json value) { return {{"data", std::move(value)}}; }

} // namespace

// The handlers keep a reference to `app`, so it must outlive the server. They can run on several
// worker threads at once, so state added here would need its own locking.
void registerAuthRoutes(httplib::Server &server, AppContext &app)
{
    server.Post("/api/auth/register-e2ee", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const auto body = jsonBody(req);
            RegisterRequest request;
            // Read statement by statement, so the fields are checked in this fixed order and the
            // service is called only after the last one.
            request.email = stringField(body, "email");
            request.authHash = stringField(body, "auth_hash");
            request.encryptedSymmetricKey = stringField(body, "encrypted_symmetric_key");
            // Handed on as an optional with no default filled in, which leaves the meaning of a
            // missing key_salt or name to the service.
            request.keySalt = optionalStringField(body, "key_salt");
            request.name = optionalStringField(body, "name");
            // 201 because an account is created; the other routes here answer success with 200.
            sendJson(res, 201, data(app.auth.registerAccount(request, deviceInfo(req, body, app.trustProxy))));
        });
    });

    server.Post("/api/auth/login-e2ee", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const auto body = jsonBody(req);
            // C++ does not fix the order in which arguments are evaluated, so with several bad
            // fields it is open which one is reported.
            sendJson(res, 200,
                     data(app.auth.login(stringField(body, "email"), stringField(body, "auth_hash"),
                                         deviceInfo(req, body, app.trustProxy))));
        });
    });

    server.Post("/api/auth/reset-login", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const auto body = jsonBody(req);
            ResetLoginRequest request;
            request.email = stringField(body, "email");
            // Unlike login-e2ee, this route takes a `password` as well as the auth hash, and a new
            // encrypted key with them.
            request.password = stringField(body, "password");
            request.authHash = stringField(body, "auth_hash");
            request.encryptedSymmetricKey = stringField(body, "encrypted_symmetric_key");
            request.keySalt = optionalStringField(body, "key_salt");
            sendJson(res, 200, data(app.auth.resetLogin(request, deviceInfo(req, body, app.trustProxy))));
        });
    });

    server.Post("/api/auth/recover-with-key", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const auto body = jsonBody(req);
            RecoverRequest request;
            request.email = stringField(body, "email");
            request.recoveryKeyHash = stringField(body, "recovery_key_hash");
            request.newAuthHash = stringField(body, "new_auth_hash");
            request.newEncryptedSymmetricKey = stringField(body, "new_encrypted_sym_key");
            request.keySalt = optionalStringField(body, "key_salt");
            sendJson(res, 200, data(app.auth.recoverWithKey(request, deviceInfo(req, body, app.trustProxy))));
        });
    });

    server.Post("/api/auth/get-recovery-vault-key", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const auto body = jsonBody(req);
            // The recovery key hash stands in for a bearer token, so there is no Principal. The
            // service gets just the client address, not the device info that recover-with-key
            // passes.
            sendJson(res, 200,
                     data(app.auth.recoveryVaultKey(stringField(body, "email"), stringField(body, "recovery_key_hash"),
                                                    clientAddress(req, app.trustProxy))));
        });
    });

    server.Post("/api/auth/refresh", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const auto body = jsonBody(req);
            // No bearer token is read, so a client whose access token has expired can still call
            // this.
            sendJson(res, 200, data(app.auth.refresh(stringField(body, "refresh_token"))));
        });
    });

    server.Get("/api/auth/me", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            // authenticate() refuses by throwing ServiceError, so currentUser() is not reached
            // without a Principal.
            const Principal principal = app.auth.authenticate(bearerToken(req));
            sendJson(res, 200, data(app.auth.currentUser(principal)));
        });
    });

    server.Post("/api/auth/setup-recovery-key", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const Principal principal = app.auth.authenticate(bearerToken(req));
            const auto body = jsonBody(req);
            // A missing current_auth_hash becomes "" instead of an error here; whether the call
            // may go on without it is for setupRecoveryKey() to decide.
            app.auth.setupRecoveryKey(principal, optionalStringField(body, "current_auth_hash").value_or(""),
                                      stringField(body, "recovery_key_hash"),
                                      stringField(body, "recovery_encrypted_vault_key"),
                                      clientAddress(req, app.trustProxy));
            sendJson(res, 200, {{"success", true}});
        });
    });

    server.Post("/api/auth/update-e2ee-keys", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const Principal principal = app.auth.authenticate(bearerToken(req));
            const auto body = jsonBody(req);
            // The new hash and the new encrypted key are both mandatory and go in one call, so
            // this route cannot be asked to change just one of them.
            app.auth.updateKeys(principal, optionalStringField(body, "current_auth_hash").value_or(""),
                                stringField(body, "new_auth_hash"), stringField(body, "new_encrypted_symmetric_key"),
                                clientAddress(req, app.trustProxy));
            sendJson(res, 200, {{"success", true}});
        });
    });

    // Works with an expired access token too: the refresh token in the body
    // is proof enough to end its own session.
    server.Post("/api/auth/logout", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            // Stays empty when the access token is refused; logout() then has the refresh token
            // alone to go by.
            std::optional<Principal> principal;
            try {
                // Only ServiceError is swallowed. Other exceptions, such as a storage failure,
                // still leave the handler instead of passing for a missing token.
                principal = app.auth.authenticate(bearerToken(req));
            } catch (const ServiceError &) {}
            std::string refreshToken;
            // An empty body is not valid JSON, so it is skipped to let a client log out with the
            // bearer token alone. A body that is present is parsed outside the try, so its errors
            // are not swallowed.
            if (!req.body.empty()) refreshToken = optionalStringField(jsonBody(req), "refresh_token").value_or("");
            app.auth.logout(principal, refreshToken);
            sendJson(res, 200, {{"success", true}});
        });
    });

    server.Post("/api/email/forgot-password", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const auto body = jsonBody(req);
            // A missing email is passed on as "" and takes the same path as an address that was
            // sent.
            const auto email = optionalStringField(body, "email").value_or("");
            app.reset.requestReset(email, clientAddress(req, app.trustProxy));
            // Nothing from requestReset() enters this fixed text, so it does not tell the caller
            // whether the address has an account. Keep it that way when changing the message.
            sendJson(
                res, 200,
                {{"success", true}, {"message", "If an account exists for this address, a reset link has been sent."}});
        });
    });

    server.Post("/api/profile/delete", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const Principal principal = app.auth.authenticate(bearerToken(req));
            const auto body = jsonBody(req);
            // The bearer token alone is not enough to delete an account: the password must come
            // with the request.
            app.auth.deleteAccount(principal, stringField(body, "password"), clientAddress(req, app.trustProxy));
            sendJson(res, 200, {{"success", true}});
        });
    });
}

} // namespace accountd::http
