#pragma once
// The dashboard's processes, one row per ProcessInfo in list order.
#include "nodejsrecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class ProcessListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the dashboard")
public:
    enum Role {
        DisplayNameRole = Qt::UserRole + 1, // displayName
        PidTextRole,                        // "PID: 1234"
        IsPm2Role,                          // has a PM2 id or name
        StatusRole,                         // "online", "stopped", ...
        ScriptRole,                         // script or command line
        CpuRole,                            // "1.5%"
        MemoryRole,                         // "42.0 MB"
        UptimeRole,                         // "3h 7m" or "-"
        RestartsRole,                       // restart count, 0 when none
        RestartsHighlightedRole,            // more than 5 restarts
    };
    using QAbstractListModel::QAbstractListModel;

    void setProcesses(const QList<ProcessInfo> &processes);
    const QList<ProcessInfo> &processes() const { return m_processes; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ProcessInfo> m_processes;
};

// The log viewer's shown entries.
class LogEntryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the log viewer")
public:
    enum Role {
        TimestampRole = Qt::UserRole + 1, // formattedTimestamp
        LevelRole,                        // 0 info, 1 warn, 2 error, 3 debug
        LevelLabelRole,                   // "INFO" ...
        MessageRole,                      // the message
    };
    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<LogEntry> &entries);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<LogEntry> m_entries;
};
