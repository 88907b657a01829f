#pragma once
// A window built from a QML snippet that imports Varnex, shown offscreen,
// plus lookups of items by objectName and simple input helpers.
#include <QByteArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

class QuickScene
{
public:
    // `qml` must have a Window/ApplicationWindow root. Fails the test when it
    // does not load.
    explicit QuickScene(const QByteArray &qml);

    QQuickWindow *window() const { return m_window; }
    QObject *root() const { return m_window; }
    QQmlApplicationEngine &engine() { return m_engine; }
    bool loaded() const { return m_window != nullptr; }

    // First visible item below the window's root item with this objectName.
    QQuickItem *findItem(const QString &objectName) const;
    // Clicks the centre of the item.
    void click(QQuickItem *item) const;
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const;
    void type(const QString &text) const;

private:
    QQmlApplicationEngine m_engine;
    QQuickWindow *m_window = nullptr;
};
