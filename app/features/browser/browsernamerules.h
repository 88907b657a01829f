#pragma once
// What the browser's menus and keys offer for a file, judged by its name
// alone (lower-cased). These decide which items appear; whether a preview
// then works is the preview service's own decision, which differs in places.
#include <QString>

namespace browsernames {

// .zip, .tar, .tar.gz, .tgz, .tar.bz2, .tbz2, .tar.xz, .txz, .gz, .bz2, .xz, .7z, .rar
bool isArchiveName(const QString &name);
// Source, markup, configuration and text endings, or a well-known file name
// such as "Makefile" or ".gitignore" as the last "/"-separated part.
bool isEditableName(const QString &name);
// The common raster image endings, or editable.
bool isPreviewableName(const QString &name);

} // namespace browsernames
