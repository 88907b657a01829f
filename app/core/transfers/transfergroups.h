#pragma once
// Folder transfers: the files of one folder download or upload are queued as
// one transfer each; a group ties them together (folder name, direction, the
// ids of its transfers), so the panel can show them as one line with a total.
// Kept beside the transfer records, never inside them. With a box, the groups
// are stored under one key and read back at the next start; a group whose
// transfers have all left the queue's records is dropped by prune().
#include "transfermodel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Box;

struct TransferGroup
{
    QString id;
    QString serverId;
    TransferDirection direction = TransferDirection::download;
    QString name;       // the folder's name, shown
    QString localRoot;  // local folder (upload source / download target)
    QString remoteRoot; // remote folder (upload target / download source)
    QStringList transferIds; // in the order they were queued

    bool operator==(const TransferGroup &) const = default;
};

class TransferGroups : public QObject
{
    Q_OBJECT
public:
    static inline const QString boxKey = QStringLiteral("transfer_groups");

    // box: where the groups are kept (may be null: in memory only).
    explicit TransferGroups(std::shared_ptr<Box> box = {}, QObject *parent = nullptr);

    // A new, empty group; returns its id.
    QString create(const QString &serverId, TransferDirection direction, const QString &name,
                   const QString &localRoot, const QString &remoteRoot);
    // Adds a queued transfer to the group (ignored for an unknown group).
    void add(const QString &groupId, const QString &transferId);
    void remove(const QString &groupId);
    // Drops groups none of whose transfers is in `knownTransferIds`, and the
    // unknown ids of the others.
    void prune(const QStringList &knownTransferIds);

    std::optional<TransferGroup> group(const QString &groupId) const;
    // The group a transfer belongs to, if any.
    std::optional<QString> groupOf(const QString &transferId) const;
    // In creation order.
    QList<TransferGroup> groups() const;

Q_SIGNALS:
    // A group was created, grew, or was removed (then group(id) is none).
    void groupChanged(const QString &groupId);

private:
    void store();

    std::shared_ptr<Box> m_box;
    QList<TransferGroup> m_groups;
    QHash<QString, QString> m_groupOfTransfer;
};
