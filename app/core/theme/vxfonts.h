#pragma once
// The kit's three font families: Inter for text, JetBrains Mono for code,
// fingerprints and logs, Material Icons for icons. Fontconfig normally finds
// them; install() adds the packaged files itself when it does not, and makes
// Inter the application font so plain Text items use it too.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class VXFonts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString bodyFamily READ bodyFamily CONSTANT)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)

public:
    static QString bodyFamily() { return QStringLiteral("Inter"); }
    static QString monoFamily() { return QStringLiteral("JetBrains Mono"); }
    static QString iconFamily() { return QStringLiteral("Material Icons"); }

    // Makes the three families available (loading them from the Debian font
    // folders when the font database lacks them) and sets Inter at 14 px as the
    // application font. Safe to call more than once; needs a QGuiApplication.
    static void install();
    // True when all three families are known to the font database.
    static bool available();

    static VXFonts *create(QQmlEngine *, QJSEngine *);

private:
    // Private, so that QML uses create() (a default-constructible type would be
    // built anew per engine instead).
    explicit VXFonts(QObject *parent) : QObject(parent) {}
};
