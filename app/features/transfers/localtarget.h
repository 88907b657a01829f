#pragma once
// Where a download lands on the local disk, and how much of it is there.
//
// A download never writes its final name until it is whole: the engine writes
// `<target>.part` beside the target (from the resume position on), and the
// queue renames the part over the target once the engine reports the whole
// file. An interrupted download keeps its part, and the next attempt resumes
// from the part's unbroken start. Nothing else ever sees a half-written file
// under the final name.
//
// The engine may write a download's segments in parallel (pwrite at their
// offsets), so after the process was killed the part can hold unwritten gaps
// below its size. A gap between two segments spans whole blocks (each lane
// writes whole requests of at least 8 KiB in order), so it shows as a hole of
// the file: the unbroken start is taken 64 KiB before the first hole (the
// block before it may be written only in part). A file system that cannot
// tell holes gives the size as it is.
#include <QString>
#include <optional>

namespace localtarget {

// The name of the part file of a download target.
QString partPathOf(const QString &targetPath);

// Null when `name` can be a file name inside a folder chosen by the user;
// otherwise why not (English, for logs and errors): empty, "." or "..", a
// path separator ("/" or "\\"), a drive prefix ("C:"), control characters.
std::optional<QString> unsafeNameReason(const QString &name);

// The file's size, or none when it does not exist or cannot be read.
std::optional<qint64> fileSize(const QString &path);

// The bytes of `path` that are known written from its start: its size, cut at
// its first hole. None when the file does not exist.
std::optional<qint64> unbrokenSize(const QString &path);

// Replaces `targetPath` with `partPath` in one step (rename). Throws
// std::runtime_error with the reason when it fails.
void commitPart(const QString &partPath, const QString &targetPath);

} // namespace localtarget
