#pragma once
// The rows of the compact browser: the view's rows (already narrowed by the
// search and carrying isSelected) with all folders first, then the other
// rows, each group by name compared lower-cased by character code (no
// locale collation). One extra role, detailText: a file's size and
// modification text joined by " · " (empty for folders).
#include <QSortFilterProxyModel>

class CompactRowsModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CompactRowsModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    // The order rule on its own: folders first, then lower-cased names.
    static bool sortsBefore(bool leftFolder, const QString &leftName, bool rightFolder, const QString &rightName);
    // "1.2 KB · Today"; the known parts only, "" for a folder.
    static QString detailFor(bool isFolder, const QString &sizeText, const QString &modifiedText);

    int detailRole() const { return m_detailRole; }
    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void readRoles();
    // Sort keys per source row, made on the first comparison after a change
    // of the source, so a big folder is lower-cased once per listing.
    struct Key
    {
        bool isFolder = false;
        QString lowerName;
    };
    const QList<Key> &keys() const;
    void forgetKeys() { m_keys.clear(); }

    mutable QList<Key> m_keys;
    QList<QMetaObject::Connection> m_sourceConnections;

    int m_nameRole = -1;
    int m_folderRole = -1;
    int m_sizeTextRole = -1;
    int m_modifiedTextRole = -1;
    int m_detailRole = Qt::UserRole + 1001;
};
