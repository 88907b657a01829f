// Keeps the catalogue whole: English holds exactly the catalogue's keys, and
// every other language has each of them, translated, with the same
// placeholders. The failure lists per language what is missing.
#include "tsfile.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <gtest/gtest.h>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The trailing slash matters, because load() appends the bare file name to this text.
// VARNEX_SOURCE_DIR has to be a string literal, as it is joined to its neighbour at compile time.
const QString kFolder = QStringLiteral(VARNEX_SOURCE_DIR "/app/l10n/");

// English is left out because it is the reference the others are compared with. Each code here
// becomes a file name in load() and also a test name, so it may hold only letters, digits and
// underscores.
const QStringList kTranslations = {"es", "fr", "it", "ja", "nl", "pt", "zh"};

// Plural categories Qt knows for each language (the numerus forms lrelease expects).
int numerusForms(const QString &language) { return (language == u"ja" || language == u"zh") ? 1 : 2; }

// load("fr") reads varnex_fr.ts. A file that cannot be opened gives a TsFile with error set and no
// messages.
TsFile load(const QString &language) { return readTsFile(kFolder + QStringLiteral("varnex_%1.ts").arg(language)); }

// Returns a list and not a set, so that a key written twice still counts twice in the size check.
// An unreadable key file gives an empty list, which fails that same check.
QStringList expectedKeys()
{
    QFile file(QStringLiteral(VARNEX_SOURCE_DIR "/tests/unit/l10n/catalogue-keys.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList keys;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Trimming also drops the carriage return that a CRLF checkout leaves at the end of each
        // line.
        const QString key = QString::fromUtf8(line).trimmed();
        // Skips blank lines, including the empty piece after the last newline, and lines starting
        // with #.
        if (!key.isEmpty() && !key.startsWith(u'#')) keys << key;
    }
    return keys;
}

// "a, b, c" for up to 40 keys; "N keys: group (n), ..." for more.
QString summarise(QStringList keys)
{
    // The keys often come from a QSet, which has no fixed order; sorting keeps the message the
    // same from run to run. The list is taken by value, so the caller's copy is untouched.
    keys.sort();
    if (keys.size() <= 40) return keys.join(QStringLiteral(", "));
    QMap<QString, int> byGroup;
    // The group is the text before the first underscore: "browser_resultsFor" counts under
    // "browser". A new group starts at 0, and QMap later lists the groups in sorted order.
    for (const QString &key : keys) ++byGroup[key.section(u'_', 0, 0)];
    QStringList groups;
    for (auto it = byGroup.cbegin(); it != byGroup.cend(); ++it)
        groups << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
    return QStringLiteral("%1 keys: %2").arg(keys.size()).arg(groups.join(QStringLiteral(", ")));
}

// Compares each form of a message with the placeholders of the first English form.
// placeholdersOf() sorts and removes repeats, so a translation may reorder or repeat a
// placeholder, but not drop, rename or add one.
QStringList placeholderProblems(const TsMessage &english, const TsMessage &message, const QString &language)
{
    QStringList problems;
    // value(0) gives an empty string when English has no translation, so then no placeholders are
    // expected.
    const QStringList expected = placeholdersOf(english.translations.value(0));
    // When only one side has plural forms, comparing the texts would just add noise, so this
    // single problem is returned.
    if (message.numerus != english.numerus) {
        problems << message.id + QStringLiteral(" (plural forms expected: ") + (english.numerus ? "yes" : "no") + ")";
        return problems;
    }
    // A wrong number of forms does not end the check: the forms that are there still have their
    // placeholders compared below.
    if (message.numerus && message.translations.size() != numerusForms(language))
        problems << QStringLiteral("%1 (%2 plural forms, %3 expected)")
                        .arg(message.id)
                        .arg(message.translations.size())
                        .arg(numerusForms(language));
    for (const QString &text : message.translations) {
        if (text.isEmpty()) continue; // reported as untranslated
        const QStringList found = placeholdersOf(text);
        // %n has no braces, so placeholdersOf() does not see it and plural forms need the second
        // test. That test runs only when the names agree, so one text adds at most one problem.
        if (found != expected)
            problems << QStringLiteral("%1 ({%2} instead of {%3})")
                            .arg(message.id, found.join(QStringLiteral("}, {")), expected.join(QStringLiteral("}, {")));
        else if (message.numerus && !text.contains(QLatin1String("%n")))
            problems << message.id + QStringLiteral(" (a plural form without %n)");
    }
    return problems;
}

} // namespace

TEST(CatalogueComplete, EnglishHoldsExactlyTheCatalogueKeys)
{
    const TsFile english = load(QStringLiteral("en"));
    // Stops here on a read error, which would otherwise show up as a long list of missing keys.
    ASSERT_TRUE(english.error.isEmpty()) << english.error.toStdString();
    EXPECT_EQ(english.language, u"en");
    const QStringList keys = expectedKeys();
    // The sets built below would hide a repeated line in the key list; this count does not. Adding
    // or removing a key means changing the number too.
    ASSERT_EQ(keys.size(), 618);

    const QSet<QString> expected(keys.cbegin(), keys.cend());
    const auto ids = english.messages.keys();
    const QSet<QString> present(ids.cbegin(), ids.cend());
    EXPECT_TRUE(english.duplicateIds.isEmpty()) << "twice: " << english.duplicateIds.join(", ").toStdString();
    EXPECT_TRUE((expected - present).isEmpty())
        << "missing: " << summarise((expected - present).values()).toStdString();
    EXPECT_TRUE((present - expected).isEmpty())
        << "not a catalogue key: " << summarise((present - expected).values()).toStdString();

    QStringList unfinished;
    for (const TsMessage &m : english.messages) {
        // A null QString compares equal to an empty one, so contains(QString()) finds any form
        // left blank.
        if (m.unfinished || m.translations.isEmpty() || m.translations.contains(QString())) unfinished << m.id;
        if (m.numerus) {
            EXPECT_EQ(m.translations.size(), 2) << m.id.toStdString();
            for (const QString &form : m.translations)
                EXPECT_TRUE(form.contains(QLatin1String("%n"))) << m.id.toStdString();
        } else {
            // The source is what translators read: it must be the English text.
            EXPECT_EQ(m.source, m.translations.value(0)) << m.id.toStdString();
        }
    }
    EXPECT_TRUE(unfinished.isEmpty()) << "unfinished: " << summarise(unfinished).toStdString();
}

TEST(CatalogueComplete, OnlyBrowserResultsForHasPluralForms)
{
    const TsFile english = load(QStringLiteral("en"));
    QStringList numerus;
    for (const TsMessage &m : english.messages)
        if (m.numerus) numerus << m.id;
    // The ids come out of the QMap in sorted order. Making another message plural fails here until
    // its id is added in that order.
    EXPECT_EQ(numerus, QStringList{QStringLiteral("browser_resultsFor")});
    // On a const QMap, operator[] returns a value and inserts nothing; the reference keeps that
    // value alive. An unknown id would give a default message with no translations.
    const TsMessage &results = english.messages[QStringLiteral("browser_resultsFor")];
    EXPECT_EQ(results.translations,
              (QStringList{QStringLiteral("%n result for \"{query}\""), QStringLiteral("%n results for \"{query}\"")}));
}

namespace {

// Everything wrong with one language's file, one line per kind of fault.
QStringList checkLanguage(const TsFile &english, const TsFile &ts, const QString &language)
{
    // Lines are added in a fixed order, which ReportsEachKindOfFault compares exactly. An empty
    // report means the language passed.
    QStringList report;
    if (ts.language != language) report << QStringLiteral("language attribute \"%1\"").arg(ts.language);
    if (!ts.duplicateIds.isEmpty()) report << QStringLiteral("twice: ") + summarise(ts.duplicateIds);

    QStringList missing, extra, untranslated, staleSource, placeholders;
    for (const TsMessage &en : english.messages) {
        const auto it = ts.messages.constFind(en.id);
        // A missing message is reported only as missing; going on would dereference the end
        // iterator.
        if (it == ts.messages.cend()) {
            missing << en.id;
            continue;
        }
        // Catches an English text that was reworded while this language kept the old source, so
        // its translation may no longer fit.
        if (it->source != en.source) staleSource << en.id;
        // Empty forms are listed here and skipped by placeholderProblems(), so a blank text is not
        // reported a second time for its placeholders.
        if (it->unfinished || it->translations.isEmpty() || it->translations.contains(QString())) untranslated << en.id;
        placeholders << placeholderProblems(en, *it, language);
    }
    // The loop above walks the English ids only, so ids found just in this language need a pass of
    // their own.
    for (const TsMessage &m : ts.messages)
        if (!english.messages.contains(m.id)) extra << m.id;

    if (!missing.isEmpty()) report << QStringLiteral("missing ") + summarise(missing);
    if (!extra.isEmpty()) report << QStringLiteral("not in English ") + summarise(extra);
    if (!untranslated.isEmpty()) report << QStringLiteral("unfinished or empty ") + summarise(untranslated);
    if (!staleSource.isEmpty()) report << QStringLiteral("source text differs from English ") + summarise(staleSource);
    // Joined in full, because each entry explains its own fault and summarise() would reduce a
    // long list to group counts.
    if (!placeholders.isEmpty()) report << QStringLiteral("placeholders: ") + placeholders.join(QStringLiteral("; "));
    return report;
}

// An unfinished message keeps its source but gets one empty translation, so checkLanguage() sees
// it as untranslated and not as having a stale source.
TsMessage message(const QString &id, const QString &text, bool unfinished = false)
{
    TsMessage m;
    m.id = id;
    m.source = text;
    m.unfinished = unfinished;
    m.translations << (unfinished ? QString() : text);
    return m;
}

// The source is the same for each plural message, so two of them can differ only in id and forms
// and never count as stale.
TsMessage pluralMessage(const QString &id, const QStringList &forms)
{
    TsMessage m;
    m.id = id;
    m.source = QStringLiteral("%n result(s) for \"{query}\"");
    m.numerus = true;
    m.translations = forms;
    return m;
}

} // namespace

TEST(CatalogueCheck, ReportsEachKindOfFault)
{
    TsFile english;
    english.language = QStringLiteral("en");
    for (const TsMessage &m : {message("a_missing", "Missing"), message("b_untranslated", "Later"),
                               message("c_args", "Copy {name} to {path}"), message("d_ok", "Fine {count}")})
        english.messages.insert(m.id, m);
    english.messages.insert("e_plural",
                            pluralMessage("e_plural", {"%n result for \"{query}\"", "%n results for \"{query}\""}));

    // French lacks a_missing, and each other message has its own fault, except d_ok, which shows
    // that moving a placeholder within the sentence is accepted.
    TsFile french;
    french.language = QStringLiteral("fr");
    TsMessage args = message("c_args", "Copy {name} to {path}");
    args.translations = QStringList{QStringLiteral("Copier {nom} vers {path}")};
    TsMessage ok = message("d_ok", "Fine {count}");
    ok.translations = QStringList{QStringLiteral("{count} bien")};
    for (const TsMessage &m : {message("b_untranslated", "Later", true), args, ok, message("z_extra", "Extra")})
        french.messages.insert(m.id, m);
    // One form too few, and a form that lost %n.
    french.messages.insert("e_plural", pluralMessage("e_plural", {"résultats pour « {query} »"}));

    const QStringList report = checkLanguage(english, french, QStringLiteral("fr"));
    // e_plural appears twice: it has 1 form where French needs 2, and that form has {query} but no
    // %n. No line is expected for the language, duplicates or stale sources, as those match.
    EXPECT_EQ(report, (QStringList{
                          "missing a_missing",
                          "not in English z_extra",
                          "unfinished or empty b_untranslated",
                          "placeholders: c_args ({nom}, {path} instead of {name}, {path}); "
                          "e_plural (1 plural forms, 2 expected); e_plural (a plural form without %n)",
                      }));
    // A complete catalogue checked against itself gives no report, so the faults above come from
    // the French data.
    EXPECT_TRUE(checkLanguage(english, english, QStringLiteral("en")).isEmpty());
}

// The parameter is a language code from kTranslations, giving each language a test that passes or
// fails by itself.
class CatalogueLanguage : public ::testing::TestWithParam<QString>
{};

TEST_P(CatalogueLanguage, HasEveryEnglishMessageTranslated)
{
    const QString language = GetParam();
    const TsFile english = load(QStringLiteral("en"));
    const TsFile ts = load(language);
    // An unreadable file stops with its own error instead of reporting each English key as
    // missing.
    ASSERT_TRUE(ts.error.isEmpty()) << ts.error.toStdString();
    const QStringList report = checkLanguage(english, ts, language);
    EXPECT_TRUE(report.isEmpty()) << language.toStdString() << ": "
                                  << report.join(QStringLiteral("\n    ")).toStdString();
}

// The last argument names each test after its code, such as ".../fr" in place of an index, so one
// language can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Translations, CatalogueLanguage,
                         ::testing::ValuesIn(kTranslations.cbegin(), kTranslations.cend()),
                         [](const ::testing::TestParamInfo<QString> &info) { return info.param.toStdString(); });
