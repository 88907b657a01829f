/*
 * Answers reads from a hash in memory and forwards each change to the writer shared with the other
 * boxes. A change reaches the hash before it is queued, so a following read sees it without
 * waiting for the disk. A write that fails later is reported only through the returned future.
 */
#include "box.h"

#include "boxwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {
// Values are stored as a one-element JSON array so that scalars round-trip too.
QByteArray encode(const QVariant &value)
{
    // The text abc is stored as ["abc"], and loading takes the first element back out.
    return QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
}
} // namespace

Box::Box(QString name, QHash<QString, QVariant> entries, std::shared_ptr<BoxWriter> writer)
    : m_name(std::move(name)), m_entries(std::move(entries)), m_writer(std::move(writer))
{}

void Box::ensureOpen() const
{
    if (!m_open) throw BoxStoreError("Box " + m_name.toStdString() + " is closed");
}

bool Box::containsKey(const QString &key) const { return m_entries.contains(key); }

QVariant Box::get(const QString &key) const { return m_entries.value(key); }

QStringList Box::keys() const { return m_entries.keys(); }

QFuture<void> Box::put(const QString &key, const QVariant &value)
{
    // Checked before anything is touched, so a refused change leaves both memory and disk as they
    // were.
    ensureOpen();
    m_entries.insert(key, value);
    return m_writer->put(m_name, key, encode(value));
}

QFuture<void> Box::remove(const QString &key)
{
    ensureOpen();
    m_entries.remove(key);
    return m_writer->remove(m_name, key);
}

QFuture<void> Box::clear()
{
    ensureOpen();
    m_entries.clear();
    return m_writer->clear(m_name);
}
