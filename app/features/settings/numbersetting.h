#pragma once
// One number selector row of the settings screen: the value it shows, whether
// "−" and "+" are enabled, and the steps, kept within the row's bounds. The
// value is read from and written to the settings record by the functions
// given.
#include "settingsrules.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class NumberSetting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the settings screen's wrapper")
    Q_PROPERTY(int value READ value NOTIFY changed)
    Q_PROPERTY(int minimum READ minimum CONSTANT)
    Q_PROPERTY(int maximum READ maximum CONSTANT)
    Q_PROPERTY(bool canDecrease READ canDecrease NOTIFY changed)
    Q_PROPERTY(bool canIncrease READ canIncrease NOTIFY changed)

public:
    NumberSetting(settingsrules::NumberBounds bounds, std::function<int()> read, std::function<void(int)> write,
                  QObject *parent = nullptr);

    int value() const { return m_read(); }
    int minimum() const { return m_bounds.minimum; }
    int maximum() const { return m_bounds.maximum; }
    bool canDecrease() const { return m_bounds.canDecrease(value()); }
    bool canIncrease() const { return m_bounds.canIncrease(value()); }

    // Nothing happens when the button would be disabled.
    Q_INVOKABLE void decrease();
    Q_INVOKABLE void increase();

    // The record changed: the bindings read the value again.
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    settingsrules::NumberBounds m_bounds;
    std::function<int()> m_read;
    std::function<void(int)> m_write;
};
