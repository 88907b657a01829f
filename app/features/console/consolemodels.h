#pragma once
// The console's output lines and its saved commands, as list models.
#include <QAbstractListModel>
#include <QJsonArray>
#include <QtQml/qqmlregistration.h>

// In this order; each has its colour in the console palette.
enum class ConsoleLineType { command, stdoutLine, stderrLine, error, info };

struct ConsoleLine
{
    QString text;
    ConsoleLineType type = ConsoleLineType::info;
    bool operator==(const ConsoleLine &) const = default;
};

struct SavedCommand
{
    QString label;
    QString command;
    bool operator==(const SavedCommand &) const = default;
    QJsonObject toJson() const;
    // A missing or null value reads as "".
    static SavedCommand fromJson(const QJsonObject &json);
};

class ConsoleLineModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the console")
public:
    enum Role {
        TextRole = Qt::UserRole + 1, // the line's text
        TypeRole,                    // 0 command, 1 stdout, 2 stderr, 3 error, 4 info
    };
    using QAbstractListModel::QAbstractListModel;
    void append(const QList<ConsoleLine> &lines);
    void clear();
    const QList<ConsoleLine> &lines() const { return m_lines; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ConsoleLine> m_lines;
};

class SavedCommandModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the console")
public:
    enum Role {
        LabelRole = Qt::UserRole + 1, // label
        CommandRole,                  // command text
    };
    using QAbstractListModel::QAbstractListModel;
    void setCommands(const QList<SavedCommand> &commands);
    const QList<SavedCommand> &commands() const { return m_commands; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<SavedCommand> m_commands;
};
