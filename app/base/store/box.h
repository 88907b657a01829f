#pragma once
// A named, persistent map of keys to values. Values are what JSON can hold:
// texts, numbers, booleans, null, lists and maps (QVariantMap/QVariantList).
// Reads come from memory; every change is applied in memory at once and
// written to disk in the background, in the order the changes were made.
#include <QFuture>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

class BoxWriter;

class Box
{
public:
    Box(QString name, QHash<QString, QVariant> entries, std::shared_ptr<BoxWriter> writer);

    const QString &name() const { return m_name; }
    bool isOpen() const { return m_open; }

    bool containsKey(const QString &key) const;
    // The stored value, or an invalid QVariant when the key is absent.
    QVariant get(const QString &key) const;
    QStringList keys() const;
    QHash<QString, QVariant> entries() const { return m_entries; }

    // The returned futures complete once the change is on disk (or fail with
    // BoxStoreError); callers that do not need durability may ignore them.
    QFuture<void> put(const QString &key, const QVariant &value);
    QFuture<void> remove(const QString &key);
    QFuture<void> clear();

    // After close() the box refuses changes; BoxStore::openBox opens it again.
    void close() { m_open = false; }

private:
    void ensureOpen() const;

    QString m_name;
    QHash<QString, QVariant> m_entries;
    std::shared_ptr<BoxWriter> m_writer;
    bool m_open = true;
};
