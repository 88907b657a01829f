#pragma once
// The display rows of the browsed folder: the entries of the current listing
// in the engine's order, hidden ones left out unless they are to be shown.
// Built for big folders: a new listing is one model reset over a shared copy
// of the list, and every role is computed when a view asks for it.
#include "fileitemmodel.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <QtQml/qqmlregistration.h>

class FileRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the browser")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // the name as the app holds it (actions take this)
        DisplayNameRole,             // the name with control characters drawn visibly
        CategoryRole,                // VXFileType as int
        IconRole,                    // Material icon name of the category
        SizeRole,                    // qint64; -1 when not known (folders)
        SizeTextRole,                // ByteFormat size, "" when not known
        ModifiedTextRole,            // formatModifiedDate, "" when not known
        ModifiedAtRole,              // QDateTime, invalid when not known
        IsHiddenRole,                // bool
        IsFolderRole,                // bool
    };
    Q_ENUM(Role)

    explicit FileRowsModel(QObject *parent = nullptr);

    // The listing to show (one reset); `now` dates the "modified" texts.
    void setFiles(QList<FileItemModel> files, QDateTime now = QDateTime::currentDateTime());
    // More entries of the same listing at its end (rows inserted, no reset,
    // so the view keeps its place).
    void appendFiles(const QList<FileItemModel> &files);
    // Shows or leaves out the hidden entries of the same listing (one reset).
    void setShowHidden(bool show);
    bool showHidden() const { return m_showHidden; }

    // The entry behind a row.
    const FileItemModel &entryAt(int row) const;
    // The row's values by role name (delegates outside a view, tests).
    Q_INVOKABLE QVariantMap row(int index) const;
    // The names of all rows, in order (tests).
    QStringList names() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void reset(const std::function<void()> &change);
    // Starts filtering: the entries before firstHidden are all shown.
    void startIndex(qsizetype firstHidden, qsizetype capacity);
    // Index into m_files of a row.
    qsizetype source(int row) const { return m_filtered ? m_visible.at(row) : row; }

    QList<FileItemModel> m_files;
    QList<qsizetype> m_visible; // the shown entries' indices, only while filtering
    bool m_filtered = false;
    bool m_showHidden = true;
    QDateTime m_now;
};
