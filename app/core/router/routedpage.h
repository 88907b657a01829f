#pragma once
// Builds a routed page inside its host item. The router hands every page the
// same properties (params, query, wrapper or error); each page gets those it
// declares, before it completes, so `Component.onCompleted` and required
// properties see them, and a page without one of them is no error.
#include <QObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class RoutedPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The page item, a child of `host` that fills it; null (with a warning)
    // when the component cannot be created.
    Q_INVOKABLE QQuickItem *create(QQmlComponent *component, QQuickItem *host, const QVariantMap &properties);

    // The properties of `properties` that `object` declares.
    static QVariantMap declaredBy(const QObject *object, const QVariantMap &properties);
};
