/*
 * Holds console lines and saved commands as flat lists for views, and converts saved commands to
 * and from JSON. Lines are appended in batches or cleared, while saved commands are replaced as a
 * whole. Each change to a list runs between the matching begin and end calls, which keeps attached
 * views in step.
 */
#include "consolemodels.h"

#include <QJsonObject>

QJsonObject SavedCommand::toJson() const
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("command"), command}};
}

SavedCommand SavedCommand::fromJson(const QJsonObject &json)
{
    return {json.value(QStringLiteral("label")).toString(), json.value(QStringLiteral("command")).toString()};
}

void ConsoleLineModel::append(const QList<ConsoleLine> &lines)
{
    if (lines.isEmpty()) return;
    // Both row numbers are inclusive: two lines added to three give rows 3 to 4. An empty batch
    // would put the last row before the first, hence the return above.
    beginInsertRows({}, int(m_lines.size()), int(m_lines.size() + lines.size() - 1));
    m_lines += lines;
    endInsertRows();
}

void ConsoleLineModel::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

// A valid parent is a row, and rows have no children.
int ConsoleLineModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

QVariant ConsoleLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size()) return {};
    const ConsoleLine &l = m_lines.at(index.row());
    if (role == TextRole) return l.text;
    // Passed as the plain number that TypeRole documents.
    if (role == TypeRole) return int(l.type);
    return {};
}

QHash<int, QByteArray> ConsoleLineModel::roleNames() const { return {{TextRole, "text"}, {TypeRole, "type"}}; }

void SavedCommandModel::setCommands(const QList<SavedCommand> &commands)
{
    beginResetModel();
    m_commands = commands;
    endResetModel();
}

int SavedCommandModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_commands.size());
}

QVariant SavedCommandModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_commands.size()) return {};
    const SavedCommand &c = m_commands.at(index.row());
    if (role == LabelRole) return c.label;
    if (role == CommandRole) return c.command;
    return {};
}

QHash<int, QByteArray> SavedCommandModel::roleNames() const { return {{LabelRole, "label"}, {CommandRole, "command"}}; }
