/*
 * Creates a page in two phases so that its properties are in place before its completion handlers
 * run. The object is begun, given the router's properties that it declares, attached to the host
 * and only then completed.
 */
#include "routedpage.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcRoutedPage, "varnex.router")

QVariantMap RoutedPage::declaredBy(const QObject *object, const QVariantMap &properties)
{
    // Looks names up in the meta-object, inherited properties included. The rest are dropped,
    // since setting an undeclared initial property is reported as an error.
    QVariantMap declared;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        if (object->metaObject()->indexOfProperty(it.key().toUtf8().constData()) >= 0)
            declared.insert(it.key(), it.value());
    return declared;
}

QQuickItem *RoutedPage::create(QQmlComponent *component, QQuickItem *host, const QVariantMap &properties)
{
    if (!component || !host) return nullptr;
    QQmlContext *context = qmlContext(host);
    // The host's context lets the page see the names visible there; the component's own creation
    // context is the fallback.
    QObject *object = component->beginCreate(context ? context : component->creationContext());
    if (!object) {
        qCWarning(lcRoutedPage) << "cannot create page" << component->url() << component->errorString();
        return nullptr;
    }
    component->setInitialProperties(object, declaredBy(object, properties));
    auto *item = qobject_cast<QQuickItem *>(object);
    // Owned by the host, which the view creates and destroys with the page.
    object->setParent(host);
    // The host deletes the page as its QObject child, so the QML engine must not collect it as
    // well.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    // The visual parent is separate from the QObject parent, and without it the item wouldn't be
    // drawn.
    if (item) item->setParentItem(host);
    // Runs for a non-item too, so that the creation begun above is finished before the object is
    // deleted.
    component->completeCreate();
    if (!item) {
        qCWarning(lcRoutedPage) << "page is no item" << component->url();
        delete object;
        return nullptr;
    }
    return item;
}
