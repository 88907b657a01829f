#pragma once
// Local paths built from remote names, for folder downloads: every component
// comes from the server, so each one is checked and the result must stay
// inside the folder the user chose, even where a folder on the way is a
// symbolic link.
#include <QString>
#include <optional>

namespace localtargetpath {

// True when `name` can be one component of a path inside a chosen folder:
// not empty, not "." or "..", no "/" or "\", no drive prefix ("C:"), no
// control characters.
bool isSafeComponent(const QString &name);

// folder + "/" + relative ("a/b/c.txt", components joined with "/") when
// every component is safe and no folder on the way below `folder` that
// already exists is a symbolic link; none otherwise.
std::optional<QString> inside(const QString &folder, const QString &relative);

} // namespace localtargetpath
