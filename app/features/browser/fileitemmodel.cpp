/*
 * Derives facts from a file entry's name and path, and writes the entry out as JSON, as readable
 * text and as a hash value. The extension, MIME type and parent come from string work alone; the
 * disk is not read. Optional fields that are absent become null in both written forms, which share
 * fileItemTypeName() and isoOf() so that types and times read alike.
 */
#include "fileitemmodel.h"

#include "base/utils/json/orderedjson.h"
#include "base/utils/time/isodatetime.h"

#include <QHash>
#include <QMimeDatabase>

QString fileItemTypeName(FileItemType type)
{
    // There is no default case, so compilers that check switches can warn when an enumerator is
    // added. A value outside the enum gives an empty string.
    switch (type) {
    case FileItemType::file: return QStringLiteral("file");
    case FileItemType::directory: return QStringLiteral("directory");
    case FileItemType::symlink: return QStringLiteral("symlink");
    case FileItemType::unknown: return QStringLiteral("unknown");
    }
    return {};
}

std::optional<QString> FileItemModel::extension() const
{
    if (type != FileItemType::file) return std::nullopt;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot or ending in one has no extension. "x.tar.GZ" gives "gz", and a leading
    // dot counts, so ".bashrc" gives "bashrc".
    if (dot < 0 || dot == name.size() - 1) return std::nullopt;
    return name.mid(dot + 1).toLower();
}

std::optional<QString> mimeTypeOfFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Unlike extension(), a leading dot does not start an extension here, so ".png" has no MIME
    // type.
    if (dot <= 0 || dot == name.size() - 1) return std::nullopt;
    // Only the last extension: the whole name would make "x.tar.gz" a
    // compressed tar. Lower-cased: a few globs are case-sensitive (".C").
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + name.mid(dot).toLower(), QMimeDatabase::MatchExtension);
    // Qt answers with its default type, application/octet-stream, when no pattern matches; that is
    // reported as unknown instead.
    if (!type.isValid() || type.isDefault()) return std::nullopt;
    return type.name();
}

QString FileItemModel::parentPath() const
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a". A slash at index 0, as in "/a", or no slash at all gives "/".
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

namespace {
QJsonValue textOrNull(const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QString show(const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); }
// Converts to local time first, so the same instant is written differently on machines in
// different time zones.
QString isoOf(const QDateTime &dt) { return IsoDateTime::fromDateTime(dt.toLocalTime()).toIsoString(); }
} // namespace

QByteArray FileItemModel::toJson() const
{
    // Every key is written even when its value is absent, so readers can rely on the full set of
    // keys.
    OrderedJsonObject o;
    o.add(QStringLiteral("name"), name)
        .add(QStringLiteral("path"), path)
        .add(QStringLiteral("type"), fileItemTypeName(type))
        .add(QStringLiteral("size"), size ? QJsonValue(*size) : QJsonValue(QJsonValue::Null))
        .add(QStringLiteral("modifiedAt"), modifiedAt ? QJsonValue(isoOf(*modifiedAt)) : QJsonValue(QJsonValue::Null));
    if (permissions)
        o.addObject(QStringLiteral("permissions"), permissions->toJsonObject());
    else
        o.add(QStringLiteral("permissions"), QJsonValue(QJsonValue::Null));
    o.add(QStringLiteral("owner"), textOrNull(owner))
        .add(QStringLiteral("group"), textOrNull(group))
        .add(QStringLiteral("symlinkTarget"), textOrNull(symlinkTarget))
        .add(QStringLiteral("mimeType"), textOrNull(mimeType))
        .add(QStringLiteral("isHidden"), isHidden)
        .add(QStringLiteral("isSelected"), isSelected);
    return o.toJson();
}

QString FileItemModel::toString() const
{
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // Values are not quoted or escaped, so an owner actually called "null" looks like a missing
    // one; the text cannot be parsed back reliably.
    return QStringLiteral("FileItemModel(name: ") + name + QStringLiteral(", path: ") + path +
           QStringLiteral(", type: FileItemType.") + fileItemTypeName(type) + QStringLiteral(", size: ") +
           (size ? QString::number(*size) : QStringLiteral("null")) + QStringLiteral(", modifiedAt: ") +
           (modifiedAt ? isoOf(*modifiedAt) : QStringLiteral("null")) + QStringLiteral(", permissions: ") +
           (permissions ? permissions->toString() : QStringLiteral("null")) + QStringLiteral(", owner: ") +
           show(owner) + QStringLiteral(", group: ") + show(group) + QStringLiteral(", symlinkTarget: ") +
           show(symlinkTarget) + QStringLiteral(", mimeType: ") + show(mimeType) + QStringLiteral(", isHidden: ") +
           b(isHidden) + QStringLiteral(", isSelected: ") + b(isSelected) + QLatin1Char(')');
}

size_t qHash(const FileItemModel &item, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, item.name);
    seed = combine(seed, item.path);
    seed = combine(seed, static_cast<int>(item.type));
    // Absent values hash as -1 or as an empty string, so an absent owner and an empty one collide.
    // That costs only speed, since hash containers still compare the items for equality.
    seed = combine(seed, item.size.value_or(-1));
    // Hashing the instant gives equal results for equal QDateTime values held in different time
    // zones.
    seed = combine(seed, item.modifiedAt ? item.modifiedAt->toMSecsSinceEpoch() : -1);
    seed = combine(seed, item.permissions ? item.permissions->toOctal() : -1);
    seed = combine(seed, item.owner.value_or(QString()));
    seed = combine(seed, item.group.value_or(QString()));
    seed = combine(seed, item.symlinkTarget.value_or(QString()));
    seed = combine(seed, item.mimeType.value_or(QString()));
    seed = combine(seed, item.isHidden);
    seed = combine(seed, item.isSelected);
    return seed;
}
