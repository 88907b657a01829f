/*
 * Each operation goes to the inner store first and falls back to a map in memory once that store
 * reports itself unavailable. The flag m_inMemory is shared by all three and flips one way, so
 * after the first such failure, whichever operation met it, later calls skip the inner store. A
 * write that lands in the map also triggers the notice.
 */
#include "runfallbacksecurestore.h"

RunFallbackSecureStore::RunFallbackSecureStore(std::shared_ptr<SecureStore> inner,
                                               std::shared_ptr<RunOnlyNotice> notice)
    : m_inner(std::move(inner)), m_notice(std::move(notice))
{}

QCoro::Task<std::optional<QString>> RunFallbackSecureStore::read(QString key)
{
    if (!m_inMemory) {
        try {
            co_return co_await m_inner->read(key);
        } catch (const SecureStoreError &e) {
            // Other kinds, such as denied or timedOut, leave the flag alone, so the next call
            // tries the inner store again.
            if (!e.isUnavailable()) throw;
            m_inMemory = true;
        }
    }
    const auto it = m_values.constFind(key);
    if (it == m_values.cend()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> RunFallbackSecureStore::write(QString key, QString value)
{
    if (!m_inMemory) {
        try {
            co_await m_inner->write(key, value);
            co_return;
        } catch (const SecureStoreError &e) {
            if (!e.isUnavailable()) throw;
            m_inMemory = true;
        }
    }
    m_values.insert(key, value);
    if (m_notice) m_notice->tellOnce();
}

QCoro::Task<void> RunFallbackSecureStore::remove(QString key)
{
    if (!m_inMemory) {
        try {
            co_await m_inner->remove(key);
            co_return;
        } catch (const SecureStoreError &e) {
            if (!e.isUnavailable()) throw;
            m_inMemory = true;
        }
    }
    m_values.remove(key);
}
