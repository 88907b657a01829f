/*
 * Formats plain text messages and delivers them to a folder or an SMTP relay. Callers hand a
 * message to MailQueue, whose single worker thread passes it to the primary mailer and, if that
 * throws, to the fallback. Both mailers build the same text through formatMessage and report
 * failure by throwing, which the worker turns into log lines. The queue, its busy flag and its
 * stop flag are shared under one mutex, which is released during a delivery.
 */
#include "mail/mailer.h"

#include "log.h"
#include "timeutil.h"
#include "tokens.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace accountd {

namespace {

// Header values come from this service and validated addresses; still, no
// line break may ever reach a header.
std::string headerValue(std::string value)
{
    // Replaces one for one, so a CRLF becomes two spaces and the rest of the value stays on the
    // same header line.
    for (char &c : value)
        if (c == '\r' || c == '\n') c = ' ';
    return value;
}

std::string rfc2822Date()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // The fixed +0000 in the format is right because the time is broken down as UTC. gmtime_r
    // fills a local struct, where gmtime would share one between threads.
    gmtime_r(&now, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buffer;
}

// Extracts the envelope address from a From value: both "App <a@b>" and a bare "a@b" give "<a@b>".
// The search for the closing bracket starts at the opening one, so an earlier stray bracket is not
// matched.
std::string addressOf(const std::string &from)
{
    const auto open = from.find('<');
    const auto close = from.find('>', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && close != std::string::npos) return from.substr(open, close - open + 1);
    return "<" + from + ">";
}

bool isLoopbackSmtp(const std::string &url)
{
    const auto hostStart = url.find("://");
    if (hostStart == std::string::npos) return false;
    const std::string rest = url.substr(hostStart + 3);
    return rest.rfind("127.", 0) == 0 || rest.rfind("localhost", 0) == 0 || rest.rfind("[::1]", 0) == 0;
}

} // namespace

std::string formatMessage(const MailMessage &message, const std::string &from, const std::string &messageId)
{
    std::string text;
    text += "Date: " + rfc2822Date() + "\r\n";
    text += "From: " + headerValue(from) + "\r\n";
    text += "To: " + headerValue(message.to) + "\r\n";
    text += "Subject: " + headerValue(message.subject) + "\r\n";
    text += "Message-ID: <" + headerValue(messageId) + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    for (std::size_t i = 0; i < message.body.size(); ++i) {
        const char c = message.body[i];
        // Turns a lone LF into CRLF and leaves an existing CRLF alone, so "a\nb\r\nc" becomes
        // "a\r\nb\r\nc" without a doubled CR.
        if (c == '\n' && (i == 0 || message.body[i - 1] != '\r'))
            text += "\r\n";
        else
            text += c;
    }
    text += "\r\n";
    return text;
}

OutboxMailer::OutboxMailer(std::string folder, std::string from) : _folder(std::move(folder)), _from(std::move(from))
{
    std::error_code ec;
    std::filesystem::create_directories(_folder, ec);
    // A folder that already exists is not an error here. A real failure throws from the
    // constructor, so it shows at startup and not with the first mail.
    if (ec) throw std::runtime_error("cannot create outbox folder " + _folder + ": " + ec.message());
    ::chmod(_folder.c_str(), 0700);
}

void OutboxMailer::send(const MailMessage &message)
{
    const std::string id = randomUuid();
    std::string stamp = formatIso8601(SystemClock().now());
    for (char &c : stamp)
        if (c == ':') c = '-';
    // Part of the UUID keeps messages with the same time stamp apart.
    const std::string name = stamp + "-" + id.substr(0, 8) + ".eml";
    const std::string path = (std::filesystem::path(_folder) / name).string();
    // Written under a hidden name and renamed, so that whoever picks up the
    // outbox never reads a half-written message.
    const std::string partial = (std::filesystem::path(_folder) / ("." + name + ".part")).string();
    const std::string text = formatMessage(message, _from, id + "@varnex-accountd");
    // The message carries a reset link: readable by the service's user only.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    std::size_t written = 0;
    // write() may take fewer bytes than offered, so the loop goes on from the count reached so
    // far. A call interrupted by a signal before writing anything is simply repeated.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, because close and unlink can overwrite errno before the message is
            // built.
            const int err = errno;
            ::close(fd);
            ::unlink(partial.c_str());
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Both names are in the same folder, so the rename stays within one file system and the
    // finished message appears in one step.
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(partial.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(err));
    }
    // The lock covers just the remembered path; the file work above uses local variables and needs
    // none.
    std::lock_guard lock(_mutex);
    _lastFile = path;
}

std::string OutboxMailer::lastFile() const
{
    std::lock_guard lock(_mutex);
    return _lastFile;
}

SmtpMailer::SmtpMailer(SmtpSettings settings) : _settings(std::move(settings)) {}

namespace {
struct Upload
{
    // A reference, not a copy: the message text must stay alive until the transfer has ended.
    const std::string &text;
    std::size_t offset = 0;
};

// libcurl calls this repeatedly for the next piece of the message. With 1000 bytes of text and
// room for 400, the calls return 400, 400, 200 and then 0, which libcurl takes as the end of the
// upload.
std::size_t readUpload(char *buffer, std::size_t size, std::size_t count, void *userdata)
{
    auto *upload = static_cast<Upload *>(userdata);
    const std::size_t n = std::min(size * count, upload->text.size() - upload->offset);
    std::memcpy(buffer, upload->text.data() + upload->offset, n);
    upload->offset += n;
    return n;
}
} // namespace

void SmtpMailer::send(const MailMessage &message)
{
    CURL *curl = curl_easy_init();
    if (!curl) throw std::runtime_error("curl initialisation failed");
    const std::string text = formatMessage(message, _settings.from, randomUuid() + "@varnex-accountd");
    Upload upload{text};
    const std::string from = addressOf(_settings.from);
    const std::string to = "<" + message.to + ">";
    curl_slist *recipients = curl_slist_append(nullptr, to.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, _settings.url.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Limits the whole transfer to 60 seconds, so a relay that hangs cannot hold up the queue's
    // worker for good.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    // Keeps libcurl from using signals for its timeouts, which would not work well in a process
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Credentials and reset links never cross the network in the clear; a
    // relay on this machine may speak plain SMTP.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, isLoopbackSmtp(_settings.url) ? CURLUSESSL_TRY : CURLUSESSL_ALL);
    if (!_settings.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, _settings.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, _settings.password.c_str());
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode rc = curl_easy_perform(curl);
    // libcurl does not copy the recipient list, so it can be freed only after the transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    // The buffer holds the detailed reason when libcurl gave one; if it is still empty, the
    // general text for the code is used.
    if (rc != CURLE_OK)
        throw std::runtime_error(std::string("smtp delivery failed: ") +
                                 (errorText[0] ? errorText : curl_easy_strerror(rc)));
}

// The thread starts in the initialiser list and uses the other members at once. This works because
// _worker is declared last in the class and so is built last; keep it there.
MailQueue::MailQueue(std::unique_ptr<Mailer> primary, std::unique_ptr<Mailer> fallback)
    : _primary(std::move(primary)), _fallback(std::move(fallback)), _worker([this] { _run(); })
{}

// Waits for the worker, which leaves its loop only once the queue is empty. Messages already
// queued are therefore still tried, and destruction can take as long as their deliveries.
MailQueue::~MailQueue()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _worker.join();
}

// Returns once the message is copied into the queue. A failed delivery does not reach the caller,
// unlike with the other mailers; it shows in the log.
void MailQueue::send(const MailMessage &message)
{
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(message);
    }
    _wake.notify_one();
}

void MailQueue::flush()
{
    std::unique_lock lock(_mutex);
    // An empty queue is not enough, since the worker takes a message out before delivering it;
    // _busy covers that time.
    _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

void MailQueue::_run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
        // Checked before the stop flag takes effect, so a stop request does not drop messages
        // still waiting.
        if (_queue.empty()) {
            if (_stopping) return;
            continue;
        }
        MailMessage message = std::move(_queue.front());
        _queue.pop_front();
        // Set under the same lock as the pop, so flush cannot see an empty queue while this
        // message is still undelivered.
        _busy = true;
        // Released for the delivery, so send() can queue more mail while a slow relay is being
        // served.
        lock.unlock();
        const std::string recipient = maskEmail(message.to);
        try {
            _primary->send(message);
            if (auto *outbox = dynamic_cast<OutboxMailer *>(_primary.get()))
                logInfo("mail to " + recipient + " written to " + outbox->lastFile());
            else
                logInfo("mail to " + recipient + " sent");
        } catch (const std::exception &e) {
            logError("mail to " + recipient + " failed: " + e.what());
            if (_fallback) {
                try {
                    _fallback->send(message);
                    if (auto *outbox = dynamic_cast<OutboxMailer *>(_fallback.get()))
                        logInfo("mail to " + recipient + " kept in " + outbox->lastFile());
                } catch (const std::exception &again) {
                    logError("mail to " + recipient + " lost: " + again.what());
                }
            }
        }
        lock.lock();
        _busy = false;
        if (_queue.empty()) _idle.notify_all();
    }
}

} // namespace accountd
