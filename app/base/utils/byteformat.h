#pragma once
// The one formatter of byte counts and transfer speeds shown anywhere in the
// UI. The separators, unit names and the word for "bytes" follow the current
// UI language, which the application root sets whenever the language changes.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class ByteFormat
{
public:
    // "1023 B", "1.0 KB", "1,5 Ko" (French): divides by 1024 while the value is
    // at least 1024 and a larger unit remains; bytes without decimals, larger
    // units with exactly `decimals` decimals; TB is the largest unit.
    static QString size(double bytes, int decimals = 1);
    // size() followed by "/s".
    static QString speed(double bytesPerSecond);
    // The whole number with the language's grouping separators and the
    // language's word for bytes: "1,234,567 bytes", "1 234 567 octets".
    static QString exactBytes(qint64 bytes);

    // Current UI language ("en" until the root sets one). Accepts a language
    // code or a locale name ("pt_BR", "zh-Hant-TW"); only the language code is kept.
    static QString currentLanguage();
    static void setCurrentLanguage(const QString &localeName);
};

// ByteFormat for QML: ByteFormat.size(bytes), .speed(bps), .exactBytes(bytes).
class ByteFormatQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ByteFormat)
    QML_SINGLETON
    // Language code the formats follow; changes when the root sets a new language.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
    Q_INVOKABLE QString size(double bytes, int decimals = 1) const { return ByteFormat::size(bytes, decimals); }
    Q_INVOKABLE QString speed(double bytesPerSecond) const { return ByteFormat::speed(bytesPerSecond); }
    Q_INVOKABLE QString exactBytes(double bytes) const { return ByteFormat::exactBytes(qint64(bytes)); }
    QString language() const { return ByteFormat::currentLanguage(); }

    // One process-wide instance, so a language set from C++ reaches every engine.
    static ByteFormatQml *instance();
    static ByteFormatQml *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void languageChanged();

private:
    // Private, so that QML uses create() (a default-constructible type would be
    // built anew per engine instead).
    explicit ByteFormatQml(QObject *parent) : QObject(parent) {}
};
