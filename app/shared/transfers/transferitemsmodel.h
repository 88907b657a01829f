#pragma once
// The rows of the transfers panel (and the grouped rows of the transfers
// screen) as a list model. The owner hands it the items in display order on
// every change; setItems updates rows in place where the ids line up, so a
// progress tick costs one dataChanged per changed row and never a reset.
//
// Folder groups: transfers listed in a group (setGroups) fold into one row
// placed where the group's first member stands, with the members' bytes and
// speeds summed and one status for the lot (active before pending before
// paused before failed before completed). A group row's id is the group id;
// memberIds(rowId) gives the transfer ids an action on that row applies to.
// An expanded group (setGroupExpanded) lists its files below its row, one
// level in.
#include "core/transfers/transferitemdata.h"
#include "core/transfers/transfergroups.h"
#include "keyedlistmodel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A folder transfer shown as one row: its transfers, in order.
struct TransferItemGroup
{
    QString groupId;
    QString folderName;
    TransferDirection direction = TransferDirection::download;
    QStringList transferIds;

    bool operator==(const TransferItemGroup &) const = default;
};

// The group store's groups as the views fold them.
QList<TransferItemGroup> toTransferItemGroups(const QList<TransferGroup> &groups);

class TransferItemsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by its owner")
    // Rows shown (a group counts once).
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // Transfers (not rows) that are running or waiting: the header's pill.
    Q_PROPERTY(int runningCount READ runningCount NOTIFY summaryChanged)
    // Transfers that completed: whether "Clear Completed" is offered.
    Q_PROPERTY(int completedCount READ completedCount NOTIFY summaryChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1, // transfer id, or the group id of a group row
        FileNameRole,              // file name, or the folder name of a group row
        DirectionRole,             // "upload" or "download"
        StatusRole,                // "pending", "active", "paused", "completed", "failed"
        TotalBytesRole,            // qint64
        TransferredBytesRole,      // qint64
        SpeedBytesPerSecondRole,   // qint64
        ErrorMessageRole,          // "" for none
        ProgressRole,              // transferred / total clamped to 0..1; 0 when total < 1
        PercentRole,               // whole part of progress x 100 (cut, not rounded)
        SizeTextRole,              // "1.2 MB / 3.4 MB", or the total alone when nothing moved yet
        IsGroupRole,               // bool
        FileCountRole,             // members of a group row present in the items; 1 otherwise
        IsExpandedRole,            // bool: a group row whose files are listed below it
        DepthRole,                 // 1 for a file listed under its group, else 0
    };
    Q_ENUM(Role)

    explicit TransferItemsModel(QObject *parent = nullptr);

    // The rows to show, in this order. Rows whose id stays at the same place
    // are updated in place; only a change of the ids' order resets the model.
    void setItems(QList<TransferItemData> items);
    // Folder groups to fold; applied to the current items at once.
    void setGroups(QList<TransferItemGroup> groups);

    const QList<TransferItemData> &items() const { return m_items; }
    int runningCount() const { return m_runningCount; }
    int completedCount() const { return m_completedCount; }

    // The transfer ids behind a row: the members of a group row, else the id.
    Q_INVOKABLE QStringList memberIds(const QString &rowId) const;
    // Lists a group's files below its row, or folds them back.
    Q_INVOKABLE void setGroupExpanded(const QString &groupId, bool expanded);
    // The row's values by role name (tests and delegates outside a view).
    Q_INVOKABLE QVariantMap row(int index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
    void summaryChanged();

private:
    struct Row
    {
        TransferItemData item; // a group row: the summed values under the group id
        bool isGroup = false;
        QStringList memberIds;
        bool isExpanded = false;
        int depth = 0;

        bool operator==(const Row &) const = default;
    };

    void rebuild();
    QList<Row> buildRows() const;

    QList<TransferItemData> m_items;
    QList<TransferItemGroup> m_groups;
    QSet<QString> m_expanded; // group ids
    QList<Row> m_rows;
    int m_runningCount = 0;
    int m_completedCount = 0;
};
