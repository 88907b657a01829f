#pragma once
// The display record of one row of the file list controls, and its category.
// Views identify rows by name.
#include "fileitemmodel.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Display category; the views draw one icon per value.
enum class VXFileType { folder, file, image, document, code, archive, media };

struct VXFileItemData
{
    QString name;
    VXFileType type = VXFileType::file;
    std::optional<qint64> size;
    std::optional<QDateTime> modifiedAt;
    bool isHidden = false;

    bool operator==(const VXFileItemData &) const = default;
};

// A directory is a folder; a file goes by its extension (lower-cased):
// image, document, code, archive or media, checked in that order; anything
// else, or no extension, is a plain file.
VXFileType _mapFileType(const FileItemModel &item);

// The Material icon name the views draw for a category.
QString vxFileTypeIcon(VXFileType type);

VXFileItemData toVXFileItemData(const FileItemModel &item);
