/*
 * Turns a model item into the record a list row displays. The category comes from the item's kind
 * and, for a file, from lookups in the extension sets below; the icon name is then chosen from the
 * category alone. The functions keep no state, and the sets are constant.
 */
#include "vxfileitemdata.h"

#include <QSet>

namespace {
// The lookups are exact, so entries must stay lower case and without a dot. No extension stands in
// two sets, so the order of the tests does not affect the result.
const QSet<QString> imageExtensions{"png", "jpg", "jpeg", "gif", "svg", "webp", "bmp", "ico"};
const QSet<QString> documentExtensions{"pdf", "doc", "docx", "txt", "rtf", "odt", "xls", "xlsx", "ppt", "pptx"};
const QSet<QString> codeExtensions{"js",   "ts",  "jsx",  "tsx", "py", "rb",  "java", "kt",  "swift", "go",   "rs",
                                   "c",    "cpp", "h",    "hpp", "cs", "php", "html", "css", "scss",  "sass", "less",
                                   "json", "xml", "yaml", "yml", "md", "sh",  "bash", "zsh", "sql"};
const QSet<QString> archiveExtensions{"zip", "tar", "gz", "rar", "7z", "bz2", "xz"};
const QSet<QString> mediaExtensions{"mp3", "wav", "flac", "aac", "ogg", "mp4", "avi", "mkv", "mov", "wmv", "webm"};
} // namespace

VXFileType _mapFileType(const FileItemModel &item)
{
    // Tested before the extension, so a directory named "old.zip" is still a folder.
    if (item.type == FileItemType::directory) return VXFileType::folder;
    const std::optional<QString> ext = item.extension();
    if (!ext) return VXFileType::file;
    if (imageExtensions.contains(*ext)) return VXFileType::image;
    if (documentExtensions.contains(*ext)) return VXFileType::document;
    if (codeExtensions.contains(*ext)) return VXFileType::code;
    if (archiveExtensions.contains(*ext)) return VXFileType::archive;
    if (mediaExtensions.contains(*ext)) return VXFileType::media;
    return VXFileType::file;
}

QString vxFileTypeIcon(VXFileType type)
{
    switch (type) {
    case VXFileType::folder: return QStringLiteral("folder_open");
    case VXFileType::file: return QStringLiteral("insert_drive_file");
    case VXFileType::image: return QStringLiteral("image");
    case VXFileType::document: return QStringLiteral("description");
    case VXFileType::code: return QStringLiteral("code");
    case VXFileType::archive: return QStringLiteral("folder_zip");
    case VXFileType::media: return QStringLiteral("movie");
    }
    // Reached only for a value outside the enum.
    return {};
}

VXFileItemData toVXFileItemData(const FileItemModel &item)
{
    // The values are positional and must follow the field order of VXFileItemData.
    return VXFileItemData{item.name, _mapFileType(item), item.size, item.modifiedAt, item.isHidden};
}
