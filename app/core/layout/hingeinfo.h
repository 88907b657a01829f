#pragma once
// The vertical hinge of a foldable display, found among the display features
// the platform reports. Desktop platforms report none, so the layout only
// splits where a platform (or a test) supplies features.
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include <QWindow>

struct DisplayFeature
{
    enum class Type { unknown, fold, hinge, cutout };
    Type type = Type::unknown;
    QRectF bounds; // in window coordinates, logical pixels
};

struct HingeInfo
{
    QRectF bounds;
    double left() const { return bounds.left(); }
    double width() const { return bounds.width(); }
    bool operator==(const HingeInfo &) const = default;
};

// The first hinge or fold at least 0.75 × the window height tall, narrower
// than 0.3 × the window width, and strictly inside the window horizontally
// (left edge > 0, right edge < window width); none otherwise.
std::optional<HingeInfo> findVerticalHinge(const QList<DisplayFeature> &features, QSizeF windowSize);

// What the platform reports for this window. Qt offers no display-feature
// query on desktop platforms: always empty there.
QList<DisplayFeature> displayFeaturesOf(const QWindow *window);

// For QML: Hinge.of(window) gives the hinge rectangle, or an empty rectangle
// (width 0) when there is none.
class HingeQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Hinge)
    QML_SINGLETON

public:
    explicit HingeQml(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QRectF of(QWindow *window) const;
};
