#pragma once
// Outgoing mail. Without a relay the messages go to an outbox folder, where an
// operator (or a test) picks them up; with one, through SMTP.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace accountd {

struct MailMessage
{
    std::string to;
    std::string subject;
    std::string body; // plain text, UTF-8
};

class Mailer
{
public:
    virtual ~Mailer() = default;
    // Throws std::runtime_error when the message could not be delivered.
    virtual void send(const MailMessage &message) = 0;
};

// RFC 5322 text of a message (CRLF line ends).
std::string formatMessage(const MailMessage &message, const std::string &from, const std::string &messageId);

class OutboxMailer final : public Mailer
{
public:
    // The folder is created (mode 0700) when missing.
    OutboxMailer(std::string folder, std::string from);
    void send(const MailMessage &message) override;
    // Path of the file written by the last send (for the log).
    std::string lastFile() const;

private:
    std::string _folder;
    std::string _from;
    mutable std::mutex _mutex;
    std::string _lastFile;
};

struct SmtpSettings
{
    std::string url; // smtp://host:587 (STARTTLS required off loopback) or smtps://host:465
    std::string user;
    std::string password;
    std::string from;
};

class SmtpMailer final : public Mailer
{
public:
    explicit SmtpMailer(SmtpSettings settings);
    void send(const MailMessage &message) override;

private:
    SmtpSettings _settings;
};

// Sends on a worker thread, so a request never waits for (or reveals through
// its timing) a delivery. A failed delivery is logged and, when a fallback is
// given, written there instead.
class MailQueue final : public Mailer
{
public:
    MailQueue(std::unique_ptr<Mailer> primary, std::unique_ptr<Mailer> fallback);
    ~MailQueue() override;
    void send(const MailMessage &message) override;
    // Waits until every queued message has been handled.
    void flush();

private:
    void _run();

    std::unique_ptr<Mailer> _primary;
    std::unique_ptr<Mailer> _fallback;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<MailMessage> _queue;
    bool _busy = false;
    bool _stopping = false;
    std::thread _worker;
};

} // namespace accountd
