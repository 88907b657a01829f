#pragma once
// Remote file names are bytes; the app holds them as text. Names that are
// valid UTF-8 (nearly all) are kept as they are. Bytes that are not part of
// valid UTF-8 become "%XX" (upper-case hex, always 80..FF, since bytes below
// 80 are valid on their own), so such a file can still be listed, shown,
// downloaded, renamed and deleted: the engine receives its exact bytes back.
// To keep the form reversible, a literal "%" is itself written "%25" when the
// two characters after it would otherwise read as such an escape ("%25" or
// "%80".."%FF"). Paths, transfer records and their JSON carry this form.
#include <QByteArray>
#include <QString>

namespace remotename {

// Engine bytes → the app's text.
QString fromBytes(const QByteArray &bytes);
inline QString fromBytes(const char *bytes) { return bytes ? fromBytes(QByteArray(bytes)) : QString(); }

// The app's text → the exact bytes for the engine.
QByteArray toBytes(const QString &text);

// A name the user typed (rename, new folder) → the app's form, so that a
// typed "%E9" stays those three characters on the server.
QString fromTyped(const QString &typed);

// What a screen shows: control characters (line feed, tab, ESC, C1 controls,
// line/paragraph separators, bidirectional overrides) drawn visibly as
// "\n", "\t", "\r" or "\u{XXXX}", so that a name cannot fake another
// line or reorder what is shown around it. A backslash stays as it is.
QString forDisplay(const QString &name);

} // namespace remotename
