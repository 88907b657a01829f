#pragma once
// The language a file is shown in by the text preview and the code editor.
#include <QString>

// The key is the part of the name after its last "." (the whole name when it
// has none), lower-cased; the answer is the table's language for it
// ("main.py" -> "python", "Dockerfile" -> "dockerfile", "lib.rs" -> "rust"),
// or empty when the table has none. Whether it is highlighted is the
// highlighter's business (CodeHighlighter::knowsLanguage).
QString editorLanguageForFileName(const QString &fileName);
