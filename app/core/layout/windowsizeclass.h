#pragma once
// Window-size classes: screens change their arrangement by the window's
// width in logical pixels, always through these three classes.
#include <QObject>
#include <QtQml/qqmlregistration.h>

enum class WindowSizeClass { compact, medium, expanded };

// Below 600 compact; 600 up to below 840 medium; 840 and above expanded.
WindowSizeClass windowSizeClassFor(double width);
inline bool isCompact(WindowSizeClass c) { return c == WindowSizeClass::compact; }
inline bool isExpanded(WindowSizeClass c) { return c == WindowSizeClass::expanded; }

// The classes for QML: WindowSizeClasses.classFor(width) === WindowSizeClasses.Compact,
// WindowSizeClasses.isCompact(width), WindowSizeClasses.isExpanded(width).
class WindowSizeClasses : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Class { Compact, Medium, Expanded };
    Q_ENUM(Class)

    explicit WindowSizeClasses(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE Class classFor(double width) const { return Class(int(windowSizeClassFor(width))); }
    Q_INVOKABLE bool isCompact(double width) const { return ::isCompact(windowSizeClassFor(width)); }
    Q_INVOKABLE bool isExpanded(double width) const { return ::isExpanded(windowSizeClassFor(width)); }
};
