#pragma once
// A list model whose rows have stable keys and are replaced wholesale by
// their owner on every change (a transfer list refreshed on each progress
// tick). applyRows turns the new list into removals, insertions and
// dataChanged for rows that stay where they were; only a change in the order
// of the rows that stay resets the model, so views keep their scroll
// position and delegates while bytes move.
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Row needs operator==; keyOf(row) gives its QString key (unique in a list).
    template<typename Row, typename KeyOf>
    void applyRows(QList<Row> &rows, QList<Row> next, KeyOf keyOf)
    {
        QSet<QString> nextKeys;
        for (const Row &row : next) nextKeys.insert(keyOf(row));
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (nextKeys.contains(keyOf(rows[i]))) continue;
            beginRemoveRows({}, int(i), int(i));
            rows.removeAt(i);
            endRemoveRows();
        }

        QHash<QString, qsizetype> nextIndex;
        for (qsizetype i = 0; i < next.size(); ++i) nextIndex.insert(keyOf(next[i]), i);
        bool ordered = true;
        for (qsizetype i = 1; i < rows.size() && ordered; ++i)
            ordered = nextIndex.value(keyOf(rows[i - 1])) < nextIndex.value(keyOf(rows[i]));
        if (!ordered) {
            beginResetModel();
            rows = std::move(next);
            endResetModel();
            return;
        }
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (i < rows.size() && keyOf(rows[i]) == keyOf(next[i])) {
                if (!(rows[i] == next[i])) {
                    rows[i] = next[i];
                    const QModelIndex at = index(int(i));
                    Q_EMIT dataChanged(at, at);
                }
                continue;
            }
            beginInsertRows({}, int(i), int(i));
            rows.insert(i, next[i]);
            endInsertRows();
        }
    }
};
