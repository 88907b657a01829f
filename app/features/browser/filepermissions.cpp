/*
 * Converts the permission bits of a remote entry between a numeric mode, nine separate flags and
 * several text forms. The flags are the stored form: fromOctal fills them and the other methods
 * only read them. All conversions keep the same order, owner, group, other and within each read,
 * write, execute, so a new flag would have to be added to each of them.
 */
#include "filepermissions.h"

FilePermissions FilePermissions::fromOctal(int mode)
{
    FilePermissions p;
    // Each masked value turns into true when it is not zero. Mode 0640 sets ownerRead, ownerWrite
    // and groupRead and leaves the other six false.
    p.ownerRead = mode & 0400;
    p.ownerWrite = mode & 0200;
    p.ownerExecute = mode & 0100;
    p.groupRead = mode & 040;
    p.groupWrite = mode & 020;
    p.groupExecute = mode & 010;
    p.otherRead = mode & 04;
    p.otherWrite = mode & 02;
    p.otherExecute = mode & 01;
    return p;
}

int FilePermissions::toOctal() const
{
    // Undoes fromOctal for the nine bits only: 04755 read in comes back as 0755, because no flag
    // holds the set-id bit.
    return (ownerRead ? 0400 : 0) | (ownerWrite ? 0200 : 0) | (ownerExecute ? 0100 : 0) | (groupRead ? 040 : 0) |
           (groupWrite ? 020 : 0) | (groupExecute ? 010 : 0) | (otherRead ? 04 : 0) | (otherWrite ? 02 : 0) |
           (otherExecute ? 01 : 0);
}

QString FilePermissions::toUnixString() const
{
    // Always nine characters, with no leading file type letter as in a long listing; 0644 gives
    // "rw-r--r--".
    QString s;
    s += ownerRead ? u'r' : u'-';
    s += ownerWrite ? u'w' : u'-';
    s += ownerExecute ? u'x' : u'-';
    s += groupRead ? u'r' : u'-';
    s += groupWrite ? u'w' : u'-';
    s += groupExecute ? u'x' : u'-';
    s += otherRead ? u'r' : u'-';
    s += otherWrite ? u'w' : u'-';
    s += otherExecute ? u'x' : u'-';
    return s;
}

OrderedJsonObject FilePermissions::toJsonObject() const
{
    OrderedJsonObject o;
    // The order of these calls sets the order of the keys in the JSON text.
    o.add(QStringLiteral("ownerRead"), ownerRead)
        .add(QStringLiteral("ownerWrite"), ownerWrite)
        .add(QStringLiteral("ownerExecute"), ownerExecute)
        .add(QStringLiteral("groupRead"), groupRead)
        .add(QStringLiteral("groupWrite"), groupWrite)
        .add(QStringLiteral("groupExecute"), groupExecute)
        .add(QStringLiteral("otherRead"), otherRead)
        .add(QStringLiteral("otherWrite"), otherWrite)
        .add(QStringLiteral("otherExecute"), otherExecute);
    return o;
}

QString FilePermissions::toString() const
{
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("FilePermissions(ownerRead: ") + b(ownerRead) + QStringLiteral(", ownerWrite: ") +
           b(ownerWrite) + QStringLiteral(", ownerExecute: ") + b(ownerExecute) + QStringLiteral(", groupRead: ") +
           b(groupRead) + QStringLiteral(", groupWrite: ") + b(groupWrite) + QStringLiteral(", groupExecute: ") +
           b(groupExecute) + QStringLiteral(", otherRead: ") + b(otherRead) + QStringLiteral(", otherWrite: ") +
           b(otherWrite) + QStringLiteral(", otherExecute: ") + b(otherExecute) + QLatin1Char(')');
}
