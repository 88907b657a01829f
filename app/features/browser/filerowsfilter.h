#pragma once
// The rows the browser view draws: the controller's rows in their own order,
// narrowed by the search query (case-insensitive "contains" on the shown
// name), with one extra role, isSelected, read from the view's selection.
// Never sorts. A selection change is one dataChanged over all rows, so only
// the delegates on screen re-read it, however long the list.
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>

class FileRowsFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FileRowsFilter(const QSet<QString> &selection, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    // "" shows every row.
    void setQuery(const QString &query);
    // Call after the selection set changed.
    void selectionChanged();

    // Role of the row's identifying name ("name") and of the searched text
    // ("displayName", else "name") in the source; -1 when missing.
    int nameRole() const { return m_nameRole; }
    int selectedRole() const { return m_selectedRole; }

    QHash<int, QByteArray> roleNames() const override;
    QVariant data(const QModelIndex &index, int role) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void readRoles();

    const QSet<QString> &m_selection;
    QString m_lowerQuery;
    int m_nameRole = -1;
    int m_searchRole = -1;
    int m_selectedRole = Qt::UserRole + 1000;
};
