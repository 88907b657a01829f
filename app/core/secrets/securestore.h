#pragma once
// The platform secure store: small named secrets of the user, grouped by
// service name ("com.varnex.credentials", "com.varnex.encryption", or the
// default group). Operations throw SecureStoreError when the store fails;
// callers decide what a failure means for them.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

class SecureStoreError : public std::runtime_error
{
public:
    enum class Kind { unavailable, denied, timedOut, other };
    SecureStoreError(Kind kind, const QString &message) : std::runtime_error(message.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    // No secure store exists on this system at all (no Secret Service, ...).
    bool isUnavailable() const { return m_kind == Kind::unavailable; }

private:
    Kind m_kind;
};

class SecureStore
{
public:
    virtual ~SecureStore() = default;
    // The value, or none when the key does not exist.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing a key that does not exist succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

namespace SecureStoreGroups {
inline const QString defaultGroup = QStringLiteral("varnex");
inline const QString credentials = QStringLiteral("com.varnex.credentials");
inline const QString encryption = QStringLiteral("com.varnex.encryption");
} // namespace SecureStoreGroups

class RunOnlyNotice;

// The system store of `group`. Server passwords come straight from it: their
// editor already tells the user when one was not saved. Every other group
// keeps working in memory without a system store and says so once through
// `notice`.
std::shared_ptr<SecureStore> makeSecureStore(const QString &group, std::shared_ptr<RunOnlyNotice> notice);
