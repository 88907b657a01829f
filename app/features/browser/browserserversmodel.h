#pragma once
// The servers of the browser's sidebar, in the profile list's order.
#include "browserserveritem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class BrowserServersModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the browser")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        ServerIdRole = Qt::UserRole + 1, // profile id
        NameRole,
        ProtocolRole, // as stored in the profile ("sftp", "ftps", "ftp")
        IsConnectedRole,
        IsFavoriteRole,
        IsSelectedRole, // it is the browsed server
        HasTreeRole,    // its folder tree is not empty (only the browsed, connected server has one)
    };
    Q_ENUM(Role)

    explicit BrowserServersModel(QObject *parent = nullptr);

    // Rows whose ids stay in place are updated; another set of ids resets.
    void setItems(QList<BrowserServerItem> items, const QString &selectedId);
    const QList<BrowserServerItem> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<BrowserServerItem> m_items;
    QString m_selectedId;
};
