#pragma once
// The catalogue helpers for QML, as the singleton `L10n` of module Varnex:
//     L10n.format("browser_uploadTo", { path: currentPath })
//     L10n.plural("browser_resultsFor", count, { query: text })
// Bindings that use them are re-evaluated when the UI language changes, as
// those using qsTrId() are. Plain messages need no helper: qsTrId("key").
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

class L10nQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
    // The UI language code ("en", "fr" ...).
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    // The catalogue languages, in order.
    Q_PROPERTY(QStringList supportedLanguages READ supportedLanguages CONSTANT)

public:
    // The message `key` with its {placeholders} filled from `args`.
    Q_INVOKABLE QString format(const QString &key, const QVariantMap &args = {}) const;
    // The plural message `key` for `count`, its other placeholders filled from `args`.
    Q_INVOKABLE QString plural(const QString &key, int count, const QVariantMap &args = {}) const;

    QString language() const;
    QStringList supportedLanguages() const;

    static L10nQml *create(QQmlEngine *engine, QJSEngine *);

Q_SIGNALS:
    void languageChanged();

private:
    explicit L10nQml(QQmlEngine *engine);
    // Makes the binding being evaluated depend on `language`.
    void captureLanguage() const;

    QPointer<QQmlEngine> m_engine;
};
