#pragma once
// One entry of a remote directory listing as the browser keeps it. An
// immutable value: copy it and change the copy.
#include "filepermissions.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

enum class FileItemType { file, directory, symlink, unknown };

// "file", "directory", "symlink", "unknown"
QString fileItemTypeName(FileItemType type);

struct FileItemModel
{
    QString name; // last path component as the server reports it
    QString path; // full remote path
    FileItemType type = FileItemType::file;
    std::optional<qint64> size;          // none for directories
    std::optional<QDateTime> modifiedAt; // local time
    std::optional<FilePermissions> permissions;
    std::optional<QString> owner;
    std::optional<QString> group;
    std::optional<QString> symlinkTarget;
    std::optional<QString> mimeType; // none for directories
    bool isHidden = false;           // the name begins with "."
    bool isSelected = false;         // always false: the views keep the selection

    bool operator==(const FileItemModel &) const = default;

    // Files only: the text after the last "." of the name, lower-cased, when
    // that dot is not the last character (".bashrc" -> "bashrc",
    // "archive.tar.gz" -> "gz", "notes." -> none).
    std::optional<QString> extension() const;
    // The part of path before its last "/", or "/" when that is the first
    // character ("/var/www/index.html" -> "/var/www", "/etc" -> "/").
    QString parentPath() const;

    // The twelve fields in order; modifiedAt as local ISO-8601 text.
    QByteArray toJson() const;
    QString toString() const;
};

size_t qHash(const FileItemModel &item, size_t seed = 0);

// The MIME type of a file by the last extension of its name, lower-cased, as
// the MIME database knows it ("archive.tar.gz" -> "application/gzip"); none
// without an extension (".bashrc", "Makefile", "notes.") or for one the
// database does not know.
std::optional<QString> mimeTypeOfFileName(const QString &name);
