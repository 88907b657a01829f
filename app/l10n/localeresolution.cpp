/*
 * Reduces locale names to bare language codes and picks the UI language from them.
 * resolveLanguage() and isSupportedLocale() both pass names through canonicalLanguageCode(), so
 * spelling, region and outdated codes are treated alike, and then test the result against the one
 * list of supported languages. Apart from tables built on first use it keeps no state.
 */
#include "localeresolution.h"

#include <QHash>

namespace localeresolution {

namespace {

// Deprecated language subtags of the IANA language subtag registry that have a
// preferred value: system locales still report some of them (Java and older
// Android use "iw", "in" and "ji").
const QHash<QString, QString> &deprecatedLanguageCodes()
{
    static const QHash<QString, QString> table = {
        {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"}, {"adp", "dz"},
        {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"}, {"cjr", "mom"}, {"cka", "cmr"},
        {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"}, {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"},
        {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"}, {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"},
        {"kgc", "tdf"}, {"kgh", "kml"}, {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"},
        {"kxe", "tvd"}, {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
        {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"}, {"oun", "vaj"},
        {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"}, {"pry", "prt"}, {"puz", "pub"},
        {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"}, {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"},
        {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"}, {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"},
        {"xia", "acn"}, {"xkh", "waw"}, {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"},
        {"yuu", "yug"},
    };
    return table;
}

const QString kEnglish = QStringLiteral("en");

} // namespace

const QStringList &supportedLanguages()
{
    // A code listed here is expected to have a catalogue in the resources; resolution tests
    // membership only, so the order does not affect it.
    static const QStringList languages = {"en", "es", "fr", "it", "ja", "nl", "pt", "zh"};
    return languages;
}

// Cuts the name at the first separator, so " pt_BR.UTF-8" becomes "pt" and "zh-Hant-TW" becomes
// "zh". An empty name gives an empty code, which is not supported.
QString canonicalLanguageCode(const QString &locale)
{
    qsizetype end = 0;
    const QString trimmed = locale.trimmed();
    while (end < trimmed.size() && trimmed.at(end) != u'_' && trimmed.at(end) != u'-' && trimmed.at(end) != u'.' &&
           trimmed.at(end) != u'@')
        ++end;
    const QString code = trimmed.left(end).toLower();
    // Lowercasing comes first because the table's keys are lowercase: "IW-IL" becomes "iw" and
    // then "he". A code not in the table is returned unchanged.
    return deprecatedLanguageCodes().value(code, code);
}

bool isSupportedLocale(const QString &locale) { return supportedLanguages().contains(canonicalLanguageCode(locale)); }

QString resolveLanguage(const std::optional<QString> &preferred, const QStringList &systemLanguages)
{
    // An explicit choice never falls through to the system's list: "de" gives English even when
    // the system prefers "fr". A blank choice counts as none.
    if (preferred && !preferred->trimmed().isEmpty()) {
        const QString code = canonicalLanguageCode(*preferred);
        return supportedLanguages().contains(code) ? code : kEnglish;
    }
    // The first supported entry wins, so "de-DE", "pt-BR", "fr" gives "pt".
    for (const QString &locale : systemLanguages) {
        const QString code = canonicalLanguageCode(locale);
        if (supportedLanguages().contains(code)) return code;
    }
    return kEnglish;
}

} // namespace localeresolution
