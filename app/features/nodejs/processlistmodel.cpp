/*
 * Feeds two read-only lists to QML views, one of processes and one of log entries. Each model
 * keeps its own list, replaces it whole inside a model reset, and answers rowCount() and data()
 * from it. A role reaches QML only if it stands in the enum, in data() and in roleNames().
 */
#include "processlistmodel.h"

#include "l10n/l10n.h"

void ProcessListModel::setProcesses(const QList<ProcessInfo> &processes)
{
    // The list may change only between these two calls. Views drop their indexes at the reset, so
    // no comparison of old and new rows is needed.
    beginResetModel();
    m_processes = processes;
    endResetModel();
}

int ProcessListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_processes.size());
}

QVariant ProcessListModel::data(const QModelIndex &index, int role) const
{
    // With 3 processes, row 3 gives an empty value instead of reaching at(), which requires a row
    // in range.
    if (!index.isValid() || index.row() >= m_processes.size()) return {};
    const ProcessInfo &p = m_processes.at(index.row());
    switch (role) {
    case DisplayNameRole: return p.displayName();
    case PidTextRole: return l10n::text("nodejs_pid", {{QStringLiteral("pid"), p.pid}});
    case IsPm2Role: return p.isPm2();
    case StatusRole: return processStatusName(p.status);
    case ScriptRole: return p.script;
    case CpuRole: return p.cpuDisplay();
    case MemoryRole: return p.memoryDisplay();
    case UptimeRole: return p.uptimeDisplay();
    case RestartsRole: return p.restarts.value_or(0);
    // A missing count reads as 0. 5 restarts are not highlighted, 6 are.
    case RestartsHighlightedRole: return p.restarts.value_or(0) > 5;
    default: return {};
    }
}

QHash<int, QByteArray> ProcessListModel::roleNames() const
{
    return {{DisplayNameRole, "displayName"},
            {PidTextRole, "pidText"},
            {IsPm2Role, "isPm2"},
            {StatusRole, "status"},
            {ScriptRole, "script"},
            {CpuRole, "cpu"},
            {MemoryRole, "memory"},
            {UptimeRole, "uptime"},
            {RestartsRole, "restarts"},
            {RestartsHighlightedRole, "restartsHighlighted"}};
}

void LogEntryListModel::setEntries(const QList<LogEntry> &entries)
{
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int LogEntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LogEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size()) return {};
    const LogEntry &e = m_entries.at(index.row());
    switch (role) {
    case TimestampRole: return e.formattedTimestamp();
    case LevelRole: return int(e.level);
    case LevelLabelRole: return processLogLevelLabel(e.level);
    case MessageRole: return e.message;
    default: return {};
    }
}

QHash<int, QByteArray> LogEntryListModel::roleNames() const
{
    return {
        {TimestampRole, "timestamp"}, {LevelRole, "level"}, {LevelLabelRole, "levelLabel"}, {MessageRole, "message"}};
}
