#pragma once
// A secure store that keeps working without one: while the system has no
// secure store at all (no Secret Service on the session bus, common under
// minimal window managers and remote sessions), values are kept in memory
// for this run only. The first value that could not be kept beyond the run
// is reported once through `notice`, so the user learns that the sign-in
// will not be remembered. Other failures (denied, timed out) pass through.
#include "securestore.h"

#include <QHash>
#include <functional>
#include <memory>

// Shared by every group's store: the user is told once per run.
class RunOnlyNotice
{
public:
    explicit RunOnlyNotice(std::function<void()> tell) : m_tell(std::move(tell)) {}
    void tellOnce()
    {
        if (m_told) return;
        m_told = true;
        if (m_tell) m_tell();
    }

private:
    std::function<void()> m_tell;
    bool m_told = false;
};

class RunFallbackSecureStore : public SecureStore
{
public:
    RunFallbackSecureStore(std::shared_ptr<SecureStore> inner, std::shared_ptr<RunOnlyNotice> notice);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // True once the system store was found missing; stays so for the run.
    bool inMemory() const { return m_inMemory; }

private:
    std::shared_ptr<SecureStore> m_inner;
    std::shared_ptr<RunOnlyNotice> m_notice;
    QHash<QString, QString> m_values;
    bool m_inMemory = false;
};
