#pragma once
// The texts of the properties dialog's rows and the permission bits as the
// dialog shows them: nine check boxes indexed 0..8 in reading order
// (owner read, write, execute, group ..., others ...), each one bit of the mode.
#include "propertiesentry.h"

#include <QString>
#include <optional>

namespace fileprops {

// The mode bit of check box `index` (0 -> 0400 owner read ... 8 -> 01 others execute).
int bitOf(int index);
// `mode` with check box `index` flipped; other bits untouched.
int toggled(int mode, int index);
// The mode in octal digits, at least three ("644", "000").
QString octalText(int mode);
// "rwxr-xr-x" for the nine low bits.
QString unixText(int mode);

// "PDF File", "File", "Folder", "Symbolic Link", "Unknown".
QString typeText(const PropertiesEntry &entry);
// "-" unknown; below 1024 the exact count ("512 bytes"); from 1024 on the
// size with two decimals and the exact count ("1.50 KB (1,536 bytes)").
QString sizeText(std::optional<qint64> size);
// "{count} items"; empty without a count.
QString containsText(std::optional<qint64> itemCount);
// Local time as "2024-06-09 07:05:03"; "-" when unknown.
QString modifiedText(const std::optional<QDateTime> &modified);

// The entry's category: its icon and the colour the dialog tints it with.
enum class Category { link, unknown, folder, plain, image, code, archive, document, media };
Category categoryOf(const PropertiesEntry &entry);
// The Material icon name of a category.
QString iconName(Category category);
// "link", "unknown", "folder", "plain", "image", "code", "archive", "document", "media".
QString categoryName(Category category);

} // namespace fileprops
