/*
 * Turns a file name into the name of the language its text is shown in, from the name alone and
 * without looking at the contents. The function derives a lower-case key and looks it up in one
 * fixed table, where several keys may share a language: "yml" and "yaml" both give "yaml". A miss
 * is an ordinary result, not an error.
 */
#include "editorlanguage.h"

#include <QHash>

QString editorLanguageForFileName(const QString &fileName)
{
    // Built on the first call and only read afterwards. Keys have to be written in lower case
    // because the lookup key is lower-cased; an entry spelled "Dockerfile" would never be found.
    static const QHash<QString, QString> languages{
        {QStringLiteral("js"), QStringLiteral("javascript")},  {QStringLiteral("ts"), QStringLiteral("typescript")},
        {QStringLiteral("jsx"), QStringLiteral("javascript")}, {QStringLiteral("tsx"), QStringLiteral("typescript")},
        {QStringLiteral("py"), QStringLiteral("python")},      {QStringLiteral("rb"), QStringLiteral("ruby")},
        {QStringLiteral("php"), QStringLiteral("php")},        {QStringLiteral("java"), QStringLiteral("java")},
        {QStringLiteral("kt"), QStringLiteral("kotlin")},      {QStringLiteral("swift"), QStringLiteral("swift")},
        {QStringLiteral("go"), QStringLiteral("go")},          {QStringLiteral("rs"), QStringLiteral("rust")},
        {QStringLiteral("c"), QStringLiteral("c")},            {QStringLiteral("cpp"), QStringLiteral("cpp")},
        {QStringLiteral("h"), QStringLiteral("c")},            {QStringLiteral("hpp"), QStringLiteral("cpp")},
        {QStringLiteral("cs"), QStringLiteral("csharp")},      {QStringLiteral("html"), QStringLiteral("xml")},
        {QStringLiteral("htm"), QStringLiteral("xml")},        {QStringLiteral("css"), QStringLiteral("css")},
        {QStringLiteral("scss"), QStringLiteral("scss")},      {QStringLiteral("sass"), QStringLiteral("scss")},
        {QStringLiteral("less"), QStringLiteral("less")},      {QStringLiteral("json"), QStringLiteral("json")},
        {QStringLiteral("xml"), QStringLiteral("xml")},        {QStringLiteral("yaml"), QStringLiteral("yaml")},
        {QStringLiteral("yml"), QStringLiteral("yaml")},       {QStringLiteral("md"), QStringLiteral("markdown")},
        {QStringLiteral("sql"), QStringLiteral("sql")},        {QStringLiteral("sh"), QStringLiteral("bash")},
        {QStringLiteral("bash"), QStringLiteral("bash")},      {QStringLiteral("zsh"), QStringLiteral("bash")},
        {QStringLiteral("ps1"), QStringLiteral("powershell")}, {QStringLiteral("dockerfile"), QStringLiteral("dockerfile")},
        {QStringLiteral("makefile"), QStringLiteral("makefile")}, {QStringLiteral("gradle"), QStringLiteral("gradle")},
        {QStringLiteral("ini"), QStringLiteral("ini")},        {QStringLiteral("conf"), QStringLiteral("ini")},
        {QStringLiteral("toml"), QStringLiteral("ini")},       {QStringLiteral("env"), QStringLiteral("bash")},
        {QStringLiteral("gitignore"), QStringLiteral("bash")}, {QStringLiteral("htaccess"), QStringLiteral("apache")},
        {QStringLiteral("nginx"), QStringLiteral("nginx")},
    };
    // Only the last dot counts: "app.min.js" gives "js", and "archive.tar.gz" gives "gz", which
    // the table lacks. A leading dot counts as well, so ".gitignore" has its dot at 0 and becomes
    // "gitignore", hence "bash".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString key = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    // A key that is not in the table, including the empty one left by a name ending in a dot,
    // yields an empty QString.
    return languages.value(key);
}
