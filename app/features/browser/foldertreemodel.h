#pragma once
// The folder tree of the sidebar as the flat list of its visible rows: the
// roots, and under each expanded node its children, depth first.
#include "foldertreeitem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class FolderTreeModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the browser")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // folder name
        DisplayNameRole,             // the name with control characters drawn visibly
        PathRole,                    // full remote path (navigate and expand take this)
        DepthRole,                   // 0 for a root
        HasToggleRole,               // it has children or is not expanded (an open empty folder has none)
        IsLoadingRole,               // its listing is in flight
        IsExpandedRole,
        IsCurrentRole, // its path is the folder shown
    };
    Q_ENUM(Role)

    struct Row
    {
        FolderTreeItem node; // without its children
        int depth = 0;
        bool hasChildren = false;
    };

    explicit FolderTreeModel(QObject *parent = nullptr);

    // Rows whose paths stay in place are updated; another set of rows resets.
    void setTree(const QList<FolderTreeItem> &roots, const QString &currentPath);
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
    QString m_currentPath;
};
