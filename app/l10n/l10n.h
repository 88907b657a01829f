#pragma once
// The message catalogue: how a text is looked up and filled in.
//
// Every text shown to users is a catalogue message identified by its key (the
// message id in varnex_<language>.ts, compiled to qrc:/i18n/varnex_<language>.qm).
//
// Plain messages:
//     QML   qsTrId("browser_upload")
//     C++   qtTrId("browser_upload")
//
// Messages with arguments keep named placeholders "{name}" in their text, so
// every language orders its arguments as it likes. Fill them by name:
//     QML   L10n.format("browser_uploadTo", { path: currentPath })
//     C++   l10n::text("browser_uploadTo", {{"path", currentPath}})
// Texts are inserted as they are, whole numbers in plain decimal without
// grouping ("1234"). A placeholder without an argument stays visible; an
// inserted value is never searched for placeholders again.
//
// The one plural message, browser_resultsFor, uses Qt's numerus forms: the count
// selects the form by the language's plural rules and replaces %n; the other
// arguments are named as above:
//     QML   L10n.plural("browser_resultsFor", count, { query: text })
//     C++   l10n::plural("browser_resultsFor", count, {{"query", text}})
//
// Texts in a language other than the UI's (transfer notifications):
//     AppLocalizations::forLanguage("fr")->text("transfers_notify_completedBody", {{"name", file}})
//
// The UI language is chosen by AppLocalizations::setPreferredLocale().
#include <QString>
#include <QVariantMap>

namespace l10n {

// Named arguments: placeholder name -> text or whole number.
using Args = QVariantMap;

// Replaces each "{name}" of `message` that has an argument in `args`.
QString fill(const QString &message, const Args &args);

// The message `key` of the UI language, filled with `args`.
QString text(const char *key, const Args &args = {});

// The plural message `key` for `count` in the UI language, filled with `args`.
QString plural(const char *key, int count, const Args &args = {});

} // namespace l10n
