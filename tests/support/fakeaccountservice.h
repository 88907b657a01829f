/*
 * Answers the client's /api requests from in-memory maps that a test can fill, change and inspect
 * directly. handle() takes each request through the hook, the down switch, the routes that need no
 * access token, the bearer check and then the routes for a signed-in caller. signInData() issues
 * the token pairs that caller() and the refresh route later look up. The stored servers and
 * tombstones are shared by all accounts, not kept per user.
 */
#pragma once
// A small scripted stand-in for the account service, for unit tests of the
// client flows: accounts keyed by e-mail with their auth hash and wrapped
// keys, random-looking tokens, and a profile store with tombstones. It checks
// what the real service checks where the client's behaviour depends on it.
// `hook` sees every request first and may answer it itself (return true).
#include "fakehttpserver.h"

#include <QJsonArray>
#include <QMap>
#include <QSet>

class FakeAccountService
{
public:
    // The register route fills the first four fields by position, so changing their order would
    // silently mix up the values.
    struct Account
    {
        QString email;
        QString authHash;
        QString wrappedKey;
        QString keySalt;
        // Empty until a recovery key is set up; get-recovery-vault-key refuses an account in that
        // state.
        QString recoveryHash;
        QString recoveryWrapped;
        // Makes log-in answer 409 and opens the reset-login route. A successful reset or recovery
        // clears it.
        bool resetRequired = false;
        QString resetPassword; // the password set on the web reset page
    };

    FakeHttpServer http;
    QHash<QString, Account> accounts;
    // Neither logout nor refresh removes an entry, so a test that wants an expired access token
    // has to take it out itself.
    QHash<QString, QString> accessTokens; // token -> e-mail
    QHash<QString, QString> refreshTokens;
    // QMap iterates in key order, so the listing comes back sorted by uuid whatever the order of
    // the pushes.
    QMap<QString, QJsonObject> servers; // uuid -> stored object
    QSet<QString> tombstones;
    // Copied into each push reply as it stands; it does not keep the pushed objects from being
    // stored.
    QJsonArray pushErrors;
    // Does not advance by itself: listings and pushes return the same value until a test changes
    // it.
    QString timestamp = QStringLiteral("2024-05-01T10:00:00.000Z");
    bool down = false;
    // Returning true means the request has been dealt with and handle() stops; false passes it on
    // to the normal routes.
    std::function<bool(const FakeRequest &, const FakeResponder &)> hook;

    FakeAccountService()
    {
        // The handler keeps a pointer to this object, which therefore has to stay at the same
        // address while the server runs.
        http.setHandler([this](const FakeRequest &r, const FakeResponder &respond) { handle(r, respond); });
    }

    QString baseUrl() const { return http.baseUrl(); }
    // Takes the path without its prefix: "/auth/refresh" counts requests to "/api/auth/refresh".
    int count(const char *path) const { return http.count(QByteArray("/api") + path); }
    QList<FakeRequest> requestsTo(const char *path) const
    {
        QList<FakeRequest> out;
        for (const auto &r : http.requests())
            if (r.path() == QByteArray("/api") + path) out << r;
        return out;
    }

private:
    QJsonObject signInData(const Account &account)
    {
        // The counter goes up here and is reused for the refresh token, so the first sign-in
        // yields access-1 and refresh-1, the next access-2 and refresh-2.
        const QString access = QStringLiteral("access-%1").arg(++m_tokens);
        const QString refresh = QStringLiteral("refresh-%1").arg(m_tokens);
        accessTokens.insert(access, account.email);
        refreshTokens.insert(refresh, account.email);
        return QJsonObject{{"data", QJsonObject{{"access_token", access},
                                                {"refresh_token", refresh},
                                                {"user", QJsonObject{{"email", account.email}}},
                                                {"e2ee", QJsonObject{{"encrypted_symmetric_key", account.wrappedKey},
                                                                     {"key_salt", account.keySalt}}}}}};
    }

    static QJsonObject error(const char *text) { return QJsonObject{{"error", QString::fromLatin1(text)}}; }

    // A missing header, another scheme and an unknown token all give nullopt, which handle() turns
    // into the same 401.
    std::optional<QString> caller(const FakeRequest &r) const
    {
        const QByteArray auth = r.header("Authorization");
        if (!auth.startsWith("Bearer ")) return std::nullopt;
        const QString token = QString::fromLatin1(auth.mid(7));
        if (!accessTokens.contains(token)) return std::nullopt;
        return accessTokens.value(token);
    }

    void handle(const FakeRequest &r, const FakeResponder &respond)
    {
        // Runs before the down check, so a hook can still answer while the service is down.
        if (hook && hook(r, respond)) return;
        if (down) {
            respond.abort();
            return;
        }
        // Drops the four characters of "/api", so "/api/auth/me" is matched as "/auth/me".
        const QByteArray path = r.path().mid(4);
        const QJsonObject body = r.json();
        const QString email = body.value("email").toString();

        if (path == "/auth/register-e2ee") {
            if (accounts.contains(email)) return respond.respondJson(409, error("Email already registered"));
            Account a{email, body.value("auth_hash").toString(), body.value("encrypted_symmetric_key").toString(),
                      body.value("key_salt").toString()};
            accounts.insert(email, a);
            return respond.respondJson(201, signInData(a));
        }
        if (path == "/auth/login-e2ee") {
            // An unknown e-mail gets the same answer as a wrong hash. The check must also come
            // before accounts[email], which would insert an empty account for a missing key.
            if (!accounts.contains(email)) return respond.respondJson(401, error("Invalid email or password"));
            const Account &a = accounts[email];
            // Checked before the hash, so even the right password gets 409 while a reset is
            // pending.
            if (a.resetRequired) return respond.respondJson(409, error("E2EE_RESET_REQUIRED"));
            if (a.authHash != body.value("auth_hash").toString())
                return respond.respondJson(401, error("Invalid email or password"));
            return respond.respondJson(200, signInData(a));
        }
        if (path == "/auth/reset-login") {
            if (!accounts.contains(email)) return respond.respondJson(401, error("Invalid email or password"));
            // A reference, so the new hash, wrapped key and salt land in the stored account. The
            // recovery fields are left as they were.
            Account &a = accounts[email];
            if (!a.resetRequired || a.resetPassword != body.value("password").toString())
                return respond.respondJson(401, error("Invalid email or password"));
            a.resetRequired = false;
            a.authHash = body.value("auth_hash").toString();
            a.wrappedKey = body.value("encrypted_symmetric_key").toString();
            a.keySalt = body.value("key_salt").toString();
            return respond.respondJson(200, signInData(a));
        }
        if (path == "/auth/get-recovery-vault-key") {
            // For an unknown e-mail value() returns a default Account without inserting it, and
            // its empty recoveryHash leads to the refusal below.
            const Account a = accounts.value(email);
            if (a.recoveryHash.isEmpty() || a.recoveryHash != body.value("recovery_key_hash").toString())
                return respond.respondJson(401, error("Invalid recovery key"));
            return respond.respondJson(200,
                                       {{"data", QJsonObject{{"recovery_encrypted_vault_key", a.recoveryWrapped}}}});
        }
        if (path == "/auth/recover-with-key") {
            if (!accounts.contains(email)) return respond.respondJson(401, error("Invalid recovery key"));
            Account &a = accounts[email];
            if (a.recoveryHash != body.value("recovery_key_hash").toString())
                return respond.respondJson(401, error("Invalid recovery key"));
            // Recovery replaces the hash and the wrapped key but leaves the key salt alone.
            a.authHash = body.value("new_auth_hash").toString();
            a.wrappedKey = body.value("new_encrypted_sym_key").toString();
            a.resetRequired = false;
            return respond.respondJson(200, signInData(a));
        }
        if (path == "/auth/refresh") {
            const QString token = body.value("refresh_token").toString();
            if (!refreshTokens.contains(token)) return respond.respondJson(401, error("Invalid refresh token"));
            // take() removes the token as it reads it, so each refresh token works once and the
            // client must store the new one from the reply.
            const Account a = accounts.value(refreshTokens.take(token));
            return respond.respondJson(200, signInData(a));
        }
        if (path == "/email/forgot-password") return respond.respondJson(200, {{"success", true}});
        if (path == "/auth/logout") {
            refreshTokens.remove(body.value("refresh_token").toString());
            return respond.respondJson(200, {{"success", true}});
        }

        // Everything from here on needs a valid access token, so an unknown path answers 401
        // without one and 404 with one.
        const std::optional<QString> user = caller(r);
        if (!user) return respond.respondJson(401, error("Unauthorized"));
        Account &a = accounts[*user];
        if (path == "/auth/me") return respond.respondJson(200, {{"data", QJsonObject{{"email", a.email}}}});
        // Key changes need the current password's auth hash besides the token.
        if ((path == "/auth/update-e2ee-keys" || path == "/auth/setup-recovery-key") &&
            (a.authHash.isEmpty() || body.value("current_auth_hash").toString() != a.authHash))
            return respond.respondJson(403, error("Invalid password"));
        if (path == "/auth/update-e2ee-keys") {
            a.authHash = body.value("new_auth_hash").toString();
            a.wrappedKey = body.value("new_encrypted_symmetric_key").toString();
            return respond.respondJson(200, {{"success", true}});
        }
        if (path == "/auth/setup-recovery-key") {
            a.recoveryHash = body.value("recovery_key_hash").toString();
            a.recoveryWrapped = body.value("recovery_encrypted_vault_key").toString();
            return respond.respondJson(200, {{"success", true}});
        }
        // The method decides between listing and pushing: a GET lists, and any other method on
        // this path falls through to the push below.
        if (path == "/sync/servers" && r.method == "GET") {
            QJsonArray list;
            for (const auto &s : servers) list.append(s);
            return respond.respondJson(200, {{"data", list}, {"timestamp", timestamp}});
        }
        if (path == "/sync/servers") {
            QJsonArray deleted;
            for (const QJsonValue &v : body.value("servers").toArray()) {
                const QJsonObject s = v.toObject();
                const QString uuid = s.value("uuid").toString();
                // A deleted uuid is not stored again but reported back in "deleted", so the client
                // can drop its copy. Any other object replaces the stored one as a whole; fields
                // are not merged.
                if (tombstones.contains(uuid))
                    deleted.append(uuid);
                else
                    servers.insert(uuid, s);
            }
            return respond.respondJson(
                200, {{"data", QJsonObject{{"deleted", deleted}, {"errors", pushErrors}}}, {"timestamp", timestamp}});
        }
        if (path == "/sync/delete") {
            const QString uuid = body.value("uuid").toString();
            servers.remove(uuid);
            // Recorded even if the uuid was never stored, so a later push of it is turned down
            // too.
            tombstones.insert(uuid);
            return respond.respondJson(200, {{"success", true}});
        }
        respond.respondJson(404, error("Not found"));
    }

    int m_tokens = 0;
};
