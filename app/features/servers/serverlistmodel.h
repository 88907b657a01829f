#pragma once
// The server list's cards as a list model, in list order.
#include "serverlistitem.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QtQml/qqmlregistration.h>

class ServerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ServersListScreenWrapper")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        ServerIdRole = Qt::UserRole + 1, // profile id
        NameRole,
        AddressRole,         // host + ":" + port
        ProtocolRole,        // "sftp", "ftps", "ftp"
        ProtocolLabelRole,   // upper case
        ProtocolIconRole,    // Material icon name
        ProtocolColorRole,   // QColor
        IsFavoriteRole,      // bool
        IsConnectedRole,     // bool
        ConnectionStateRole, // int: 0 disconnected, 1 connecting, 2 connected, 3 error
        StateTextRole,       // the state in words, for screen readers
        DetailRole,          // error message or last-connected line; "" for none
        DetailIsErrorRole,   // bool
    };
    Q_ENUM(Role)

    explicit ServerListModel(QObject *parent = nullptr);

    // Replaces every row; `now` dates the last-connected lines.
    void setItems(QList<ServerListItem> items, QDateTime now);
    const QList<ServerListItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<ServerListItem> m_items;
    QDateTime m_now;
};
