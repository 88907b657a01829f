/*
 * Formats byte counts according to one process-wide language code, which selects the number
 * locale, the unit names and the word for bytes. Changing the code affects later calls only; text
 * already shown is refreshed through the signal of the shared QML object. Nothing here locks the
 * code.
 */
#include "byteformat.h"

#include <QLocale>
#include <QQmlEngine>

namespace {

QString g_language = QStringLiteral("en");

QString languageCodeOf(const QString &localeName)
{
    // Keeps the part before the first underscore or hyphen: zh-Hant-TW gives zh, and an empty name
    // gives en.
    QString code = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QLocale numberLocale()
{
    QLocale locale(g_language);
    // A language Qt does not know falls back to C; English conventions then.
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    return locale;
}

QString wordForBytes()
{
    if (g_language == u"fr") return QStringLiteral("octets");
    if (g_language == u"it") return QStringLiteral("byte");
    if (g_language == u"ja") return QStringLiteral("バイト");
    if (g_language == u"zh") return QStringLiteral("字节");
    return QStringLiteral("bytes");
}

} // namespace

QString ByteFormat::size(double bytes, int decimals)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    static const char *const unitsFr[] = {"o", "Ko", "Mo", "Go", "To"};
    constexpr int last = 4;

    int unit = 0;
    double value = bytes;
    // 1536 is divided once and becomes 1.5 KB, while 1023 stays in bytes. The bound on unit keeps
    // values beyond the terabyte range in TB.
    while (value >= 1024 && unit < last) {
        value /= 1024;
        ++unit;
    }
    QLocale locale = numberLocale();
    // Values from 1000 to 1023 can remain after scaling, and would otherwise read like 1,023 B.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString number = locale.toString(value, 'f', unit == 0 ? 0 : qMax(0, decimals));
    const char *name = (g_language == u"fr" ? unitsFr : units)[unit];
    return number + QLatin1Char(' ') + QLatin1String(name);
}

QString ByteFormat::speed(double bytesPerSecond) { return size(bytesPerSecond) + QStringLiteral("/s"); }

QString ByteFormat::exactBytes(qint64 bytes)
{
    // Groups of three with the language's separator. Grouped by hand: Qt 6.4
    // applies Spanish's minimum-grouping rule wrongly ("1234.567").
    const QLocale locale = numberLocale();
    // Converted to unsigned before negating, because the lowest qint64 has no positive signed
    // counterpart.
    const QString digits = QString::number(bytes < 0 ? -quint64(bytes) : quint64(bytes));
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in when the digits left are a multiple of three: for 1234567, at i = 1
        // with six left and i = 4 with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += locale.groupSeparator();
        grouped += digits[i];
    }
    if (bytes < 0) grouped.prepend(locale.negativeSign());
    return grouped + QLatin1Char(' ') + wordForBytes();
}

QString ByteFormat::currentLanguage() { return g_language; }

void ByteFormat::setCurrentLanguage(const QString &localeName)
{
    const QString code = languageCodeOf(localeName);
    // Moving from en_US to en_GB keeps the code en, so no signal is sent.
    if (code == g_language) return;
    g_language = code;
    // Emitted after the assignment so that handlers reading the language get the new one.
    Q_EMIT ByteFormatQml::instance()->languageChanged();
}

ByteFormatQml *ByteFormatQml::instance()
{
    static ByteFormatQml *object = new ByteFormatQml(nullptr);
    return object;
}

ByteFormatQml *ByteFormatQml::create(QQmlEngine *, QJSEngine *)
{
    ByteFormatQml *object = instance();
    // Without this an engine could take ownership and delete an object that C++ and other engines
    // still use.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}
