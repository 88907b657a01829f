// The catalogue loader: language resolution, plural forms, named arguments,
// per-language catalogues and switching the UI language under QML bindings.
#include "l10n/applocalizations.h"
#include "l10n/l10n.h"
#include "l10n/localeresolution.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

using localeresolution::canonicalLanguageCode;
using localeresolution::resolveLanguage;

namespace {

// The French catalogue puts no-break spaces inside its quotation marks. An ordinary space looks
// the same in a failure message but does not compare equal.
const QString kNbsp = QString(QChar(0x00A0));

// Puts the process-wide loader back to English and the real system source.
class UiLanguage : public ::testing::Test
{
protected:
    // The loader is a single instance shared by all tests in the process, so a language left
    // behind here would change the texts that later tests see.
    void TearDown() override
    {
        auto &loc = AppLocalizations::instance();
        loc.setSystemLanguagesSource({});
        loc.setPreferredLocale(QStringLiteral("en"));
    }
    void useSystemLanguages(QStringList languages)
    {
        // The list is captured by value because the loader keeps the function and may call it long
        // after this method has returned.
        AppLocalizations::instance().setSystemLanguagesSource([languages] { return languages; });
    }
};

} // namespace

struct ResolutionCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char *name;
    // nullopt and an empty string both mean "follow the system"; any other value decides alone,
    // even if its language is not supported.
    std::optional<QString> preferred;
    QStringList system;
    QString expected;
};

class Resolution : public ::testing::TestWithParam<ResolutionCase>
{};

TEST_P(Resolution, PicksTheCatalogueLanguage)
{
    const ResolutionCase &c = GetParam();
    EXPECT_EQ(resolveLanguage(c.preferred, c.system), c.expected);
}

// The system list is searched in order for the first supported language: de-DE, it-CH, fr-FR skips
// German and gives "it". A preference is not searched past: "de" gives English although the system
// offers Japanese. The old code "iw" becomes "he", which has no catalogue either, and so ends in
// English.
INSTANTIATE_TEST_SUITE_P(
    Locales, Resolution,
    ::testing::Values(ResolutionCase{"BrazilianPortuguese", std::nullopt, {"pt-BR"}, "pt"},
                      ResolutionCase{"ChineseTaiwan", std::nullopt, {"zh-TW"}, "zh"},
                      ResolutionCase{"ChineseWithScript", std::nullopt, {"zh-Hant-TW"}, "zh"},
                      ResolutionCase{"PosixLocaleName", std::nullopt, {"ja_JP.UTF-8"}, "ja"},
                      ResolutionCase{"UpperCase", std::nullopt, {"NL-nl"}, "nl"},
                      ResolutionCase{"OldHebrewFallsBack", std::nullopt, {"iw-IL"}, "en"},
                      ResolutionCase{"OldIndonesianFallsBack", std::nullopt, {"in_ID"}, "en"},
                      ResolutionCase{"UnsupportedSystemFallsBack", std::nullopt, {"de-DE", "de"}, "en"},
                      ResolutionCase{"NoSystemLanguage", std::nullopt, {}, "en"},
                      ResolutionCase{"SystemOrderCounts", std::nullopt, {"de-DE", "it-CH", "fr-FR"}, "it"},
                      ResolutionCase{"FirstSupportedWins", std::nullopt, {"es-MX", "en-US"}, "es"},
                      ResolutionCase{"PreferenceWinsOverSystem", QString("fr"), {"ja-JP"}, "fr"},
                      ResolutionCase{"PreferenceLanguageCodeOnly", QString("pt_BR"), {}, "pt"},
                      ResolutionCase{"UnsupportedPreferenceIsEnglish", QString("de"), {"ja-JP"}, "en"},
                      ResolutionCase{"EmptyPreferenceFollowsSystem", QString(""), {"ja-JP"}, "ja"}),
    [](const ::testing::TestParamInfo<ResolutionCase> &info) { return std::string(info.param.name); });

TEST(Canonicalisation, ReplacesDeprecatedCodesAndKeepsTheLanguageOnly)
{
    EXPECT_EQ(canonicalLanguageCode("iw"), "he");
    EXPECT_EQ(canonicalLanguageCode("iw_IL"), "he");
    EXPECT_EQ(canonicalLanguageCode("in"), "id");
    EXPECT_EQ(canonicalLanguageCode("ji"), "yi");
    EXPECT_EQ(canonicalLanguageCode("jw"), "jv");
    // Three steps in one: lower-casing, dropping the region and replacing the deprecated code, so
    // "MO-md" goes through "mo" to "ro".
    EXPECT_EQ(canonicalLanguageCode("MO-md"), "ro");
    EXPECT_EQ(canonicalLanguageCode("drh"), "khk");
    EXPECT_EQ(canonicalLanguageCode("zh-Hant-TW"), "zh");
    EXPECT_EQ(canonicalLanguageCode("he"), "he");
    EXPECT_EQ(canonicalLanguageCode(""), "");
}

TEST(SupportedLocales, AreTheEightLanguagesInOrder)
{
    // The order is part of the expectation, so a new language has to be added at its place in this
    // list as well.
    EXPECT_EQ(AppLocalizations::supportedLanguages(), (QStringList{"en", "es", "fr", "it", "ja", "nl", "pt", "zh"}));
    EXPECT_TRUE(AppLocalizations::isSupportedLocale("pt_BR"));
    EXPECT_TRUE(AppLocalizations::isSupportedLocale("zh-Hant-TW"));
    EXPECT_FALSE(AppLocalizations::isSupportedLocale("de"));
    // Refused because its canonical form "he" is not in the list, not because the code is old.
    EXPECT_FALSE(AppLocalizations::isSupportedLocale("iw"));
    EXPECT_FALSE(AppLocalizations::isSupportedLocale(""));
}

TEST(ForLanguage, UnsupportedLocaleNamesTheLocale)
{
    try {
        AppLocalizations::forLanguage("de_AT");
        FAIL() << "no error";
    } catch (const UnsupportedLocaleError &e) {
        // The error keeps the locale as the caller wrote it, not shortened to "de", so that the
        // message points at the actual input.
        EXPECT_EQ(e.locale(), "de_AT");
        EXPECT_NE(std::string(e.what()).find("de_AT"), std::string::npos);
    }
    // The variant for callers that cannot handle an error: the same unsupported locale yields the
    // English catalogue.
    EXPECT_EQ(AppLocalizations::forLanguageOrEnglish("de_AT")->localeName(), "en");
}

TEST(ForLanguage, LoadsEachLanguageOnceUnderItsCanonicalName)
{
    const auto portuguese = AppLocalizations::forLanguage("pt_BR");
    EXPECT_EQ(portuguese->localeName(), "pt");
    // The addresses are compared, so this proves that one object is shared. Holding `portuguese`
    // keeps the first catalogue alive, which rules out a new one landing at the same address by
    // chance.
    EXPECT_EQ(AppLocalizations::forLanguage("pt").get(), portuguese.get());
    EXPECT_EQ(AppLocalizations::forLanguage("zh_TW")->localeName(), "zh");
}

struct PluralCase
{
    QString language;
    int count;
    QString expected;
};

class ResultsFor : public ::testing::TestWithParam<PluralCase>
{};

TEST_P(ResultsFor, FollowsTheLanguagesPluralRules)
{
    const PluralCase &c = GetParam();
    const auto catalogue = AppLocalizations::forLanguage(c.language);
    // The count is passed apart from the named arguments: it selects the plural form and also
    // fills the number in the text, so {"query", "log"} is the only argument needed.
    EXPECT_EQ(catalogue->plural("browser_resultsFor", c.count, {{"query", "log"}}), c.expected);
}

// The 1500 case also pins down that numbers are written without a thousands separator.
INSTANTIATE_TEST_SUITE_P(
    Counts, ResultsFor,
    ::testing::Values(PluralCase{"en", 0, "0 results for \"log\""}, PluralCase{"en", 1, "1 result for \"log\""},
                      PluralCase{"en", 2, "2 results for \"log\""},
                      // French counts 0 as singular.
                      PluralCase{"fr", 0, "0 résultat pour «" + kNbsp + "log" + kNbsp + "»"},
                      PluralCase{"fr", 1, "1 résultat pour «" + kNbsp + "log" + kNbsp + "»"},
                      PluralCase{"fr", 2, "2 résultats pour «" + kNbsp + "log" + kNbsp + "»"},
                      PluralCase{"fr", 1500, "1500 résultats pour «" + kNbsp + "log" + kNbsp + "»"}),
    [](const ::testing::TestParamInfo<PluralCase> &info) {
        // Gives names such as "fr1500". Language and count together must be unique, or GoogleTest
        // rejects the duplicate name.
        return (info.param.language + QString::number(info.param.count)).toStdString();
    });

TEST(Fill, PlacesNamedArgumentsInTheMessagesOwnOrder)
{
    // A translation may put the arguments in any order and repeat one.
    EXPECT_EQ(l10n::fill("{host} : {user} ({user})", {{"user", "ann"}, {"host", "example.org"}}),
              "example.org : ann (ann)");
    // The arguments are given in the opposite order to the placeholders: they are matched by name,
    // not by position.
    EXPECT_EQ(l10n::fill("Retrying ({attempt}/{maximum})", {{"maximum", 3}, {"attempt", 2}}), "Retrying (2/3)");
}

TEST(Fill, InsertsValuesVerbatimAndNumbersInPlainDecimal)
{
    EXPECT_EQ(l10n::fill("{count} items", {{"count", 1234567}}), "1234567 items");
    // Larger than a 32-bit integer can hold (2147483647 at most), so a conversion through int on
    // the way would show here.
    EXPECT_EQ(l10n::fill("{count} items", {{"count", qint64(5000000000)}}), "5000000000 items");
    // QML hands numbers over as doubles.
    EXPECT_EQ(l10n::fill("{count} items", {{"count", 12.0}}), "12 items");
    // A value is never expanded again, even when it looks like a placeholder.
    EXPECT_EQ(l10n::fill("Deleted \"{name}\" from {path}", {{"name", "{path}.txt"}, {"path", "/srv"}}),
              "Deleted \"{path}.txt\" from /srv");
    // Without an argument the placeholder stays visible; stray braces stay too.
    EXPECT_EQ(l10n::fill("{a} {b} {} {a", {{"a", "x"}}), "x {b} {} {a");
}

TEST_F(UiLanguage, OtherLanguagesTextsComeWithoutSwitchingTheUi)
{
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    // Fetching a catalogue does not install it. The two halves below show both at once: the French
    // object answers in French while qtTrId and l10n::text stay with the English UI.
    const auto french = AppLocalizations::forLanguage("fr");
    EXPECT_EQ(french->text("transfers_notify_completedTitle"), "Transfert terminé");
    EXPECT_EQ(french->text("transfers_notify_completedBody", {{"name", "report.pdf"}}), "report.pdf a été transféré");
    EXPECT_EQ(qtTrId("transfers_notify_completedTitle"), "Transfer complete");
    EXPECT_EQ(l10n::text("transfers_notify_completedBody", {{"name", "report.pdf"}}),
              "report.pdf has been transferred");
}

TEST(ForLanguage, EachLanguageAnswersInItsOwnWordsAndUnknownKeysShowThemselves)
{
    const auto japanese = AppLocalizations::forLanguage("ja");
    EXPECT_EQ(japanese->text("trust_accept"), "承認して接続");
    // An unknown key comes back as itself, so a missing text is visible on screen instead of
    // leaving a blank.
    EXPECT_EQ(japanese->text("no_such_key"), "no_such_key");
    EXPECT_EQ(AppLocalizations::forLanguage("en")->text("router_fileTooLargeToPreview", {{"megabytes", 10}}),
              "File is too large to preview (max 10 MB)");
}

TEST_F(UiLanguage, FollowsThePreferenceThenTheSystem)
{
    auto &loc = AppLocalizations::instance();
    // The spy has to exist before the first switch, because it records only signals emitted after
    // its creation.
    QSignalSpy changed(&loc, &AppLocalizations::languageChanged);
    useSystemLanguages({"de-DE", "fr-CA"});

    // Without a preference the system list decides: de-DE is not supported, so fr-CA is taken and
    // reduced to "fr".
    loc.setPreferredLocale(std::nullopt);
    EXPECT_EQ(loc.language(), "fr");
    EXPECT_EQ(loc.current()->localeName(), "fr");
    EXPECT_EQ(qtTrId("common_cancel"), "Annuler");
    // The free functions use the current language's plural rules too, so 0 takes the French
    // singular here.
    EXPECT_EQ(l10n::plural("browser_resultsFor", 0, {{"query", "a"}}), "0 résultat pour «" + kNbsp + "a" + kNbsp + "»");
    EXPECT_EQ(qtTrId("trust_accept"), "Accepter et se connecter");

    loc.setPreferredLocale(QStringLiteral("fr_FR")); // same language: nothing happens
    loc.setPreferredLocale(QStringLiteral("en"));
    EXPECT_EQ(qtTrId("common_cancel"), "Cancel");
    EXPECT_EQ(l10n::plural("browser_resultsFor", 1, {{"query", "a"}}), "1 result for \"a\"");

    // Three calls but two signals, since fr_FR after "fr" changes nothing. ASSERT stops the test
    // on a wrong count, because the next lines index into the list.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).at(0).toString(), "fr");
    EXPECT_EQ(changed.at(1).at(0).toString(), "en");
}

TEST_F(UiLanguage, QmlBindingsFollowTheLanguage)
{
    QQmlEngine engine;
    // Qt places the QML modules built into the program under this resource path; without it the
    // import of the module below may not be found.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Varnex
        QtObject {
            property int count: 2
            property string results: L10n.plural("browser_resultsFor", count, { query: "conf" })
            property string body: L10n.format("transfers_notify_completedBody", { name: "a.txt" })
            property string cancel: qsTrId("common_cancel")
            property string language: L10n.language
        })",
                      QUrl());
    // create() hands ownership to the caller, hence the unique_ptr. Being declared after the
    // engine, the object is destroyed before it. On a QML error the result is null and
    // errorString() tells why.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("results").toString(), "2 results for \"conf\"");
    EXPECT_EQ(object->property("body").toString(), "a.txt has been transferred");

    // Nothing is reloaded by hand: the existing object's bindings have to re-evaluate by
    // themselves on the switch.
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("fr"));
    EXPECT_EQ(object->property("language").toString(), "fr");
    // qsTrId reads no property that could notify the binding, so this text changes only if the
    // switch makes the engine retranslate.
    EXPECT_EQ(object->property("cancel").toString(), "Annuler");
    EXPECT_EQ(object->property("body").toString(), "a.txt a été transféré");
    EXPECT_EQ(object->property("results").toString(), "2 résultats pour «" + kNbsp + "conf" + kNbsp + "»");
    // After the switch the binding must still depend on count: going from 2 to 1 has to produce
    // the singular, in French.
    object->setProperty("count", 1);
    EXPECT_EQ(object->property("results").toString(), "1 résultat pour «" + kNbsp + "conf" + kNbsp + "»");
}
