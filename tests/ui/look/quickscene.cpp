/*
 * Loads a QML snippet into an engine of its own, shows the window it creates and sends that window
 * mouse and key events. A snippet that fails to load is recorded as a test failure and leaves the
 * window pointer null, so tests check loaded() before they send input. Lookups walk the item tree
 * depth first and skip hidden branches.
 */
#include "quickscene.h"

#include "core/theme/vxfonts.h"

#include <QtTest/QtTest>
#include <gtest/gtest.h>

namespace {

QQuickItem *findBelow(QQuickItem *item, const QString &objectName)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == objectName) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findBelow(child, objectName)) return found;
    return nullptr;
}

} // namespace

QuickScene::QuickScene(const QByteArray &qml)
{
    VXFonts::install();
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine.loadData(qml, QUrl(QStringLiteral("qrc:/look-test/Scene.qml")));
    if (m_engine.rootObjects().isEmpty()) {
        ADD_FAILURE() << "scene did not load";
        return;
    }
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    if (!m_window) {
        ADD_FAILURE() << "scene root is not a window";
        return;
    }
    m_window->show();
    m_window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
}

QQuickItem *QuickScene::findItem(const QString &objectName) const
{
    // The search starts at the content item's parent if there is one, so that siblings of the
    // content item are found too.
    return m_window ? findBelow(m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem()
                                                                      : m_window->contentItem(),
                                objectName)
                    : nullptr;
}

void QuickScene::click(QQuickItem *item) const
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void QuickScene::key(Qt::Key key, Qt::KeyboardModifiers modifiers) const { QTest::keyClick(m_window, key, modifiers); }

void QuickScene::type(const QString &text) const
{
    // Characters outside Latin-1 become 0 here, so test texts must stay within it.
    for (const QChar c : text) QTest::keyClick(m_window, c.toLatin1());
}
