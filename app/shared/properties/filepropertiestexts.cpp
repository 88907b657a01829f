/*
 * Turns the facts of a PropertiesEntry into display strings: permission bits, type, size, item
 * count and modification time. The functions keep no state, so they can be called in any order.
 * Type and item count go through the translation lookup, while sizes, times and modes are
 * formatted directly. Icons take two steps: categoryOf sorts the entry by kind and then by
 * extension, and iconName or categoryName maps that category to a fixed, untranslated name.
 */
#include "filepropertiestexts.h"

#include "base/utils/byteformat.h"
#include "l10n/l10n.h"


namespace fileprops {

namespace {

// Shared by size and time; a missing item count gives an empty string instead.
const QString unknownValue = QStringLiteral("-");

// The comparison is exact and case-sensitive, so the caller must lower-case the extension first.
bool inSet(const QString &extension, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (extension == QLatin1String(name)) return true;
    return false;
}

} // namespace

// An index outside 0..8 gives 0, which also makes toggled return the mode unchanged instead of
// shifting by a bad amount. Index 3 gives 1 << 5, octal 040, group read.
int bitOf(int index) { return index >= 0 && index < 9 ? 1 << (8 - index) : 0; }

int toggled(int mode, int index) { return mode ^ bitOf(index); }

// Base 8, zero-padded to width 3: decimal 36 is octal 44 and reads "044".
QString octalText(int mode) { return QStringLiteral("%1").arg(mode, 3, 8, QLatin1Char('0')); }

QString unixText(int mode)
{
    static const char letters[] = "rwxrwxrwx";
    QString text;
    // Position i of the letters and bitOf(i) share one order. Mode 0644 has the bits for 0, 1, 3
    // and 6, giving "rw-r--r--".
    for (int i = 0; i < 9; ++i) text += (mode & bitOf(i)) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return text;
}

QString typeText(const PropertiesEntry &entry)
{
    switch (entry.kind) {
    case PropertiesEntry::Kind::file:
        // A missing and an empty extension are treated alike, so no text is built around an empty
        // placeholder.
        if (entry.extension && !entry.extension->isEmpty())
            return l10n::text("fileProps_typeFileExt", {{QStringLiteral("extension"), entry.extension->toUpper()}});
        return qtTrId("fileProps_typeFile");
    case PropertiesEntry::Kind::directory: return qtTrId("fileProps_typeFolder");
    case PropertiesEntry::Kind::symlink: return qtTrId("fileProps_typeSymlink");
    case PropertiesEntry::Kind::unknown: break;
    }
    return qtTrId("fileProps_typeUnknown");
}

QString sizeText(std::optional<qint64> size)
{
    // A negative size counts as unknown, the same as no size.
    if (!size || *size < 0) return unknownValue;
    if (*size < 1024) return ByteFormat::exactBytes(*size);
    return ByteFormat::size(double(*size), 2) + QStringLiteral(" (") + ByteFormat::exactBytes(*size) +
           QLatin1Char(')');
}

QString containsText(std::optional<qint64> itemCount)
{
    // Zero is a real count and still gets a text; an absent count does not.
    if (!itemCount) return {};
    return l10n::text("fileProps_itemsCount", {{QStringLiteral("count"), *itemCount}});
}

QString modifiedText(const std::optional<QDateTime> &modified)
{
    // An optional can hold an invalid QDateTime, which would format as an empty string, so both
    // cases show the dash.
    if (!modified || !modified->isValid()) return unknownValue;
    return modified->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Category categoryOf(const PropertiesEntry &entry)
{
    // The kind decides before the extension is looked at: a directory whose extension is "zip" is
    // still a folder, not an archive.
    switch (entry.kind) {
    case PropertiesEntry::Kind::symlink: return Category::link;
    case PropertiesEntry::Kind::unknown: return Category::unknown;
    case PropertiesEntry::Kind::directory: return Category::folder;
    case PropertiesEntry::Kind::file: break;
    }
    if (!entry.extension || entry.extension->isEmpty()) return Category::plain;
    // inSet needs lower case, so "PDF" becomes "pdf" and lands in document.
    const QString ext = entry.extension->toLower();
    if (inSet(ext, {"jpg", "jpeg", "png", "gif", "webp", "svg", "ico"})) return Category::image;
    if (inSet(ext, {"js", "ts", "py", "rb", "go", "rs", "java", "cpp", "c", "h"})) return Category::code;
    if (inSet(ext, {"zip", "tar", "gz", "rar", "7z"})) return Category::archive;
    if (inSet(ext, {"pdf", "doc", "docx", "txt", "md"})) return Category::document;
    if (inSet(ext, {"mp3", "mp4", "wav", "avi", "mov"})) return Category::media;
    return Category::plain;
}

QString iconName(Category category)
{
    // There is no default label, so a compiler can warn when a new enumerator lacks a case. The
    // return after the switch covers values outside the enumerators.
    switch (category) {
    case Category::link: return QStringLiteral("link");
    case Category::unknown: return QStringLiteral("help_outline");
    case Category::folder: return QStringLiteral("folder");
    case Category::plain: return QStringLiteral("insert_drive_file");
    case Category::image: return QStringLiteral("image");
    case Category::code: return QStringLiteral("code");
    case Category::archive: return QStringLiteral("archive");
    case Category::document: return QStringLiteral("description");
    case Category::media: return QStringLiteral("movie");
    }
    return QStringLiteral("insert_drive_file");
}

QString categoryName(Category category)
{
    switch (category) {
    case Category::link: return QStringLiteral("link");
    case Category::unknown: return QStringLiteral("unknown");
    case Category::folder: return QStringLiteral("folder");
    case Category::plain: return QStringLiteral("plain");
    case Category::image: return QStringLiteral("image");
    case Category::code: return QStringLiteral("code");
    case Category::archive: return QStringLiteral("archive");
    case Category::document: return QStringLiteral("document");
    case Category::media: return QStringLiteral("media");
    }
    return QStringLiteral("plain");
}

} // namespace fileprops
