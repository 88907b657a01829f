#pragma once
// Results of the account service client.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>

enum class RefreshResult { success, invalid, transient };

struct ServersFetchResult
{
    QList<QJsonObject> data; // one object per stored server profile
    std::optional<QDateTime> timestamp;
};

struct ServersPushResult
{
    QJsonObject data;
    std::optional<QDateTime> timestamp;

    // data["deleted"], each element as text; empty when absent.
    QStringList deleted() const;
    // The objects in data["errors"]; empty when absent.
    QList<QJsonObject> errors() const;
};
