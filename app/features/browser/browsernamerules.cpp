/*
 * Lower-cases a file name and tests it against fixed lists, by ending first and, for editable
 * files, by whole name after that. Previewable is built on top of editable: an image ending, or
 * whatever isEditableName() accepts. No file is opened.
 */
#include "browsernamerules.h"

#include <QStringList>

namespace browsernames {
namespace {

// Names are lower-cased before a case-sensitive test, so an entry with a capital letter in any of
// these lists would not match.
const QStringList archiveEndings{".zip", ".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tbz2", ".tar.xz",
                                 ".txz", ".gz",  ".bz2",    ".xz",  ".7z",      ".rar"};

const QStringList editableEndings{
    ".js",     ".ts",        ".jsx",     ".tsx",        ".py",      ".rb",         ".php",      ".java",
    ".kt",     ".swift",     ".go",      ".rs",         ".c",       ".cpp",        ".h",        ".hpp",
    ".cs",     ".m",         ".mm",      ".scala",      ".groovy",  ".lua",        ".perl",     ".pl",
    ".html",   ".htm",       ".css",     ".scss",       ".sass",    ".less",       ".vue",      ".svelte",
    ".json",   ".xml",       ".yaml",    ".yml",        ".toml",    ".ini",        ".conf",     ".cfg",
    ".env",    ".properties", ".txt",    ".md",         ".markdown", ".rst",       ".log",      ".sh",
    ".bash",   ".zsh",       ".fish",    ".ps1",        ".bat",     ".cmd",        ".sql",      ".graphql",
    ".dockerfile", ".makefile", ".gitignore", ".htaccess", ".nginx", ".apache"};

// Whole names, for files that the endings may miss: "web.dockerfile" passes through
// editableEndings, but plain "Dockerfile" has no dot and is found here as "dockerfile".
const QStringList editableNames{"dockerfile", "makefile",       "gemfile",       "rakefile",    "procfile",
                                "vagrantfile", "brewfile",      ".gitignore",    ".gitattributes", ".editorconfig",
                                ".prettierrc", ".eslintrc",     ".babelrc"};

const QStringList imageEndings{".jpg", ".jpeg", ".png", ".gif", ".webp", ".bmp", ".ico"};

bool endsWithAny(const QString &lower, const QStringList &endings)
{
    for (const QString &ending : endings)
        if (lower.endsWith(ending)) return true;
    return false;
}

} // namespace

bool isArchiveName(const QString &name) { return endsWithAny(name.toLower(), archiveEndings); }

bool isEditableName(const QString &name)
{
    const QString lower = name.toLower();
    if (endsWithAny(lower, editableEndings)) return true;
    // section() with -1 keeps the part after the last slash, so "src/Makefile" is looked up as
    // "makefile".
    return editableNames.contains(lower.section(QLatin1Char('/'), -1));
}

bool isPreviewableName(const QString &name)
{
    return endsWithAny(name.toLower(), imageEndings) || isEditableName(name);
}

} // namespace browsernames
