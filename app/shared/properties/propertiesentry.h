#pragma once
// What the properties dialog shows of one remote entry. The browser fills it
// from its listing; the dialog never asks the server for anything.
#include <QDateTime>
#include <QString>
#include <optional>

struct PropertiesEntry
{
    enum class Kind { file, directory, symlink, unknown };

    QString name;
    QString path;       // full remote path (what "copy" puts on the clipboard)
    QString parentPath; // the "Location" row
    Kind kind = Kind::file;
    std::optional<QString> extension;    // files only, lower-cased, without the dot
    std::optional<qint64> size;          // none: unknown (folders have none)
    std::optional<QDateTime> modifiedAt; // none: unknown
    std::optional<int> permissions;      // the nine permission bits (0..0777); none: the server gave none
    std::optional<QString> mimeType;
};
