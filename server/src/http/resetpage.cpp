// The password-reset page the mailed link opens: GET shows the form, POST
// sets the new password. Plain HTML without scripts.
#include "http/httpsupport.h"

#include "log.h"

namespace accountd::http {

namespace {

// Works in a single pass over the input, so the ampersand of an inserted entity is not escaped
// again: a<b becomes a&lt;b. Quotes are covered as well because sendForm puts the token inside a
// double-quoted attribute.
std::string escapeHtml(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Escapes the title but inserts content as it stands, because content is markup. Callers must run
// variable text through escapeHtml before it goes into content, as sendForm does with the error
// and the token.
void sendPage(httplib::Response &res, int status, const std::string &title, const std::string &content)
{
    res.status = status;
    // The token is in the address: keep it out of referrers and caches.
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
    // Says the same as frame-ancestors in the policy below, for browsers that know only this older
    // header.
    res.set_header("X-Frame-Options", "DENY");
    // Everything is denied by default and then opened where the page needs it: the inline style
    // block needs 'unsafe-inline', and the form may post back to this origin. form-action and
    // frame-ancestors do not fall back to default-src, so they have to be named. A script or an
    // image added to the page would be blocked until the policy allows it.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    const std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>" +
        escapeHtml(title) +
        "</title><style>"
        "body{font-family:system-ui,sans-serif;background:#f4f5f7;color:#1d2129;margin:0}"
        "main{max-width:26rem;margin:4rem auto;background:#fff;padding:2rem;border-radius:8px;"
        "box-shadow:0 1px 4px rgba(0,0,0,.1)}h1{font-size:1.4rem;margin-top:0}"
        "label{display:block;margin:1rem 0 .3rem}input{width:100%;box-sizing:border-box;padding:.5rem;"
        "font-size:1rem}button{margin-top:1.5rem;padding:.6rem 1.2rem;font-size:1rem}"
        ".error{color:#b00020}.note{color:#555;font-size:.9rem}</style></head><body><main><h1>" +
        escapeHtml(title) + "</h1>" + content + "</main></body></html>\n";
    res.set_content(page, "text/html; charset=utf-8");
}

// Shows the form for a first visit and again after a rejected password. An empty error leaves out
// the message paragraph; the passwords typed before are not filled in again.
void sendForm(httplib::Response &res, int status, const std::string &token, std::size_t minimum,
              const std::string &error)
{
    std::string content;
    if (!error.empty()) content += "<p class=\"error\">" + escapeHtml(error) + "</p>";
    // The empty action posts to the page's own address, and the hidden field carries the token
    // along with the passwords. minlength is a hint to the browser; the POST handler still deals
    // with a short password from completeReset.
    content += "<p class=\"note\">Your saved server passwords are encrypted with your account password. If you "
               "have a recovery key, use \"Recover with key\" in the app instead: it keeps them readable. After "
               "this reset you will need to enter them again.</p>"
               "<form method=\"post\" action=\"\">"
               "<input type=\"hidden\" name=\"token\" value=\"" +
               escapeHtml(token) +
               "\">"
               "<label for=\"password\">New password</label>"
               "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"new-password\" required "
               "minlength=\"" +
               std::to_string(minimum) +
               "\">"
               "<label for=\"confirm\">Repeat the new password</label>"
               "<input id=\"confirm\" name=\"confirm\" type=\"password\" autocomplete=\"new-password\" required>"
               "<button type=\"submit\">Set new password</button></form>";
    sendPage(res, status, "Choose a new password", content);
}

// One text covers all causes, so the page does not tell an unknown token from a used or expired
// one.
void sendInvalidLink(httplib::Response &res)
{
    sendPage(res, 400, "Link not valid",
             "<p>This reset link is invalid, already used or expired. Ask for a new one from the sign-in screen "
             "of the app.</p>");
}

} // namespace

void registerResetPage(httplib::Server &server, AppContext &app)
{
    // The handlers keep a reference to app, so it must outlive the server's use of them.
    server.Get("/reset-password", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const std::string token = req.get_param_value("token");
            // This check decides what to show. The POST passes the token to completeReset and does
            // not rely on this answer, since the link can expire while the form is open.
            if (!app.reset.tokenValid(token)) return sendInvalidLink(res);
            sendForm(res, 200, token, app.reset.minimumPasswordLength(), {});
        });
    });

    server.Post("/reset-password", [&app](const httplib::Request &req, httplib::Response &res) {
        guarded(res, [&] {
            const std::string token = req.get_param_value("token");
            const std::string password = req.get_param_value("password");
            // Compared before completeReset is called, so a typing mistake changes nothing and the
            // same token goes back into the form for another try.
            if (password != req.get_param_value("confirm"))
                return sendForm(res, 400, token, app.reset.minimumPasswordLength(), "The two passwords differ.");
            // Every outcome but done answers and leaves the handler inside the switch, so the
            // success page below is reached after a completed reset.
            switch (app.reset.completeReset(token, password)) {
            case PasswordResetService::Outcome::invalidToken: return sendInvalidLink(res);
            case PasswordResetService::Outcome::passwordTooShort:
                return sendForm(res, 400, token, app.reset.minimumPasswordLength(),
                                "Use at least " + std::to_string(app.reset.minimumPasswordLength()) + " characters.");
            case PasswordResetService::Outcome::passwordTooLong:
                return sendForm(res, 400, token, app.reset.minimumPasswordLength(), "This password is too long.");
            case PasswordResetService::Outcome::done: break;
            }
            sendPage(res, 200, "Password changed",
                     "<p>Your password has been changed. Sign in to Varnex with the new password; the app "
                     "then creates a new vault for your saved servers.</p>");
        });
    });
}

} // namespace accountd::http
