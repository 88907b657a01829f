/*
 * Exposes the message lookup to QML and ties its results to the UI language. format() and plural()
 * register a dependency on the language property before they translate, and the forwarded
 * languageChanged signal then makes those bindings run again.
 */
#include "l10nqml.h"

#include "applocalizations.h"
#include "l10n.h"

#include <QMetaProperty>
#include <QQmlEngine>

L10nQml::L10nQml(QQmlEngine *engine) : m_engine(engine)
{
    connect(&AppLocalizations::instance(), &AppLocalizations::languageChanged, this, &L10nQml::languageChanged);
}

L10nQml *L10nQml::create(QQmlEngine *engine, QJSEngine *)
{
    // Registering here lets an engine follow language changes as soon as it first uses the
    // singleton.
    AppLocalizations::instance().addEngine(engine);
    return new L10nQml(engine);
}

QString L10nQml::format(const QString &key, const QVariantMap &args) const
{
    captureLanguage();
    return l10n::text(key.toUtf8().constData(), args);
}

QString L10nQml::plural(const QString &key, int count, const QVariantMap &args) const
{
    captureLanguage();
    return l10n::plural(key.toUtf8().constData(), count, args);
}

QString L10nQml::language() const { return AppLocalizations::instance().language(); }

QStringList L10nQml::supportedLanguages() const { return AppLocalizations::supportedLanguages(); }

void L10nQml::captureLanguage() const
{
    if (!m_engine) return;
    static const int index = staticMetaObject.indexOfProperty("language");
    // A plain method call gives a binding nothing to watch, so the property is captured by hand
    // for the binding now running.
    m_engine->captureProperty(const_cast<L10nQml *>(this), staticMetaObject.property(index));
}
