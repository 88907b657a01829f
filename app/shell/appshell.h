#pragma once
// What the application root binds to besides the settings: whether the
// engine loaded, the desktop's light/dark preference, and the language in
// force (kept in step with the settings' locale for the catalogue, the
// number/date formats and ByteFormat).
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class SettingsNotifier;

class AppShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // False when the transfer engine library could not be loaded (fixed for the run).
    Q_PROPERTY(bool engineAvailable READ engineAvailable CONSTANT)
    // The desktop prefers dark (read at start; the "system" theme follows it).
    Q_PROPERTY(bool systemPrefersDark READ systemPrefersDark CONSTANT)
    // The language code in force ("en", "fr", ...).
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    // The application's version text.
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    bool engineAvailable() const;
    bool systemPrefersDark() const;
    QString language() const;
    QString version() const;

    // Follows the settings' locale from now on (and applies it once).
    void followSettings(SettingsNotifier *settings);
    // Applies a language preference: catalogue, default locale, byte formats.
    static void applyLocale(const QString &preference);

    static AppShell *instance();
    static AppShell *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void languageChanged();

private:
    // One instance per process (instance()); QML reaches it through create().
    AppShell();
};
