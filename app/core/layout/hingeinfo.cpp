/*
 * Picks the first hinge or fold that divides the window into a left and a right part and gives its
 * rectangle to QML. displayFeaturesOf returns an empty list, so HingeQml::of yields an empty
 * rectangle.
 */
#include "hingeinfo.h"

#include <QWindow>

std::optional<HingeInfo> findVerticalHinge(const QList<DisplayFeature> &features, QSizeF windowSize)
{
    for (const DisplayFeature &feature : features) {
        if (feature.type != DisplayFeature::Type::hinge && feature.type != DisplayFeature::Type::fold) continue;
        const QRectF &r = feature.bounds;
        // In a 1000 by 800 window a hinge must be at least 600 tall and under 300 wide.
        const bool tallEnough = r.height() >= 0.75 * windowSize.height();
        const bool narrowEnough = r.width() < 0.3 * windowSize.width();
        const bool inside = r.left() > 0 && r.right() < windowSize.width();
        if (tallEnough && narrowEnough && inside) return HingeInfo{r};
    }
    return std::nullopt;
}

QList<DisplayFeature> displayFeaturesOf(const QWindow *) { return {}; }

QRectF HingeQml::of(QWindow *window) const
{
    if (!window) return {};
    const auto hinge = findVerticalHinge(displayFeaturesOf(window), window->size());
    return hinge ? hinge->bounds : QRectF();
}
