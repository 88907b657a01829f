#pragma once
// The nine permission bits of a remote entry.
#include "base/utils/json/orderedjson.h"

#include <QByteArray>
#include <QString>

struct FilePermissions
{
    bool ownerRead = false;
    bool ownerWrite = false;
    bool ownerExecute = false;
    bool groupRead = false;
    bool groupWrite = false;
    bool groupExecute = false;
    bool otherRead = false;
    bool otherWrite = false;
    bool otherExecute = false;

    bool operator==(const FilePermissions &) const = default;

    // Only the nine lowest bits count (file type, set-id and sticky bits are ignored).
    static FilePermissions fromOctal(int mode);
    // The mode bits again (0..0777).
    int toOctal() const;
    // "rwxr-xr-x"
    QString toUnixString() const;
    // {"ownerRead":true,...} in field order.
    OrderedJsonObject toJsonObject() const;
    QByteArray toJson() const { return toJsonObject().toJson(); }
    // "FilePermissions(ownerRead: true, ownerWrite: ..., otherExecute: false)"
    QString toString() const;
};
