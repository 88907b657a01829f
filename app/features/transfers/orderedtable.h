/*
 * Pairs a hash, for lookup by id, with a list of ids that holds the order of first insertion.
 * put(), take() and clear() keep the two in step, so the list names each stored id exactly once.
 * Lookups hand out copies: an edit takes effect only when the record is put back.
 */
#pragma once
// Records by id in insertion order; replacing a record keeps its place.
#include "core/transfers/transfermodel.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

class OrderedTable
{
public:
    bool contains(const QString &id) const { return m_records.contains(id); }
    bool isEmpty() const { return m_records.isEmpty(); }
    qsizetype size() const { return m_records.size(); }
    const QStringList &ids() const { return m_order; }
    std::optional<TransferModel> get(const QString &id) const
    {
        auto it = m_records.constFind(id);
        return it == m_records.constEnd() ? std::nullopt : std::optional<TransferModel>(*it);
    }
    void put(const TransferModel &record)
    {
        // Only a new id is appended; a second entry would make values() return the record twice.
        if (!m_records.contains(record.id)) m_order.append(record.id);
        m_records.insert(record.id, record);
    }
    std::optional<TransferModel> take(const QString &id)
    {
        auto it = m_records.find(id);
        if (it == m_records.end()) return std::nullopt;
        TransferModel record = *it;
        m_records.erase(it);
        // A linear search. An id put again after this goes to the end.
        m_order.removeOne(id);
        return record;
    }
    QList<TransferModel> values() const
    {
        QList<TransferModel> list;
        list.reserve(m_order.size());
        for (const QString &id : m_order) list.append(m_records.value(id));
        return list;
    }
    void clear()
    {
        m_records.clear();
        m_order.clear();
    }

private:
    QHash<QString, TransferModel> m_records;
    QStringList m_order;
};
