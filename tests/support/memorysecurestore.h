/*
 * Secrets live in a plain hash that tests may fill or inspect directly. While `failing` is set,
 * each operation throws a SecureStoreError of kind `failKind` and leaves the hash untouched.
 */
#pragma once
// An in-memory SecureStore for unit tests of logic; it can be told to fail.
#include "core/secrets/securestore.h"

#include <QHash>

class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Counted before the failure check, so attempts that throw are included.
        ++reads;
        if (failing) throw SecureStoreError(failKind, QStringLiteral("secure store failure"));
        // A missing key gives nullopt, which keeps it apart from a stored empty string.
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        ++writes;
        if (failing) throw SecureStoreError(failKind, QStringLiteral("secure store failure"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        if (failing) throw SecureStoreError(failKind, QStringLiteral("secure store failure"));
        values.remove(key);
        co_return;
    }

    QHash<QString, QString> values;
    bool failing = false;
    SecureStoreError::Kind failKind = SecureStoreError::Kind::other;
    int reads = 0;
    int writes = 0;
};
