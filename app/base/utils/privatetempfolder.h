#pragma once
// Folders for files the user did not ask to keep (preview copies, files open
// in the editor): inside the user's own cache folder, never in a shared
// temporary folder under a guessable name, and readable by the user alone.
#include <QString>

// The folder `sub` (one plain name: no "/", not "." or "..") inside the
// user's cache folder ($XDG_RUNTIME_DIR when there is none), created with
// its parents when missing. Checked every call: a real folder (not a
// symbolic link), owned by this user; its mode is set to 0700 when looser.
// Empty, with the reason in *error when given, when the folder cannot be
// made safe; callers then give up instead of writing elsewhere.
QString privateTempFolder(const QString &sub, QString *error = nullptr);

// The same checks for a given folder `path` (created, without parents, when
// missing). For tests and for callers with a folder of their own.
QString ensurePrivateFolder(const QString &path, QString *error = nullptr);

// The name `name` made safe as the last component of a local path: every
// "/", "\" and control character, and a leading "." of "." or "..", become
// "_"; an empty result becomes "_". Joined to a folder, it never leaves it.
QString safeLocalFileName(const QString &name);
