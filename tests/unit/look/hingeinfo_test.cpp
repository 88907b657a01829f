/*
 * Checks which display features split a window into two panes. findVerticalHinge() gets a list of
 * features and the window size, and returns the first fold or hinge that is tall enough, narrow
 * enough and clear of the left and right edges. The last test asks a real window for its features
 * and expects none.
 */
#include "core/layout/hingeinfo.h"

#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

using Type = DisplayFeature::Type;
// With 1000 by 800 the limits are round numbers: 0.75 of the height is 600 and 0.3 of the width is
// 300.
const QSizeF window(1000, 800);

DisplayFeature feature(Type type, double left, double top, double width, double height)
{
    return DisplayFeature{type, QRectF(left, top, width, height)};
}

TEST(HingeInfoTest, NarrowFullHeightHingeInsideTheWindowSplits)
{
    const auto hinge = findVerticalHinge({feature(Type::hinge, 495, 0, 10, 800)}, window);
    ASSERT_TRUE(hinge.has_value());
    EXPECT_EQ(hinge->left(), 495);
    EXPECT_EQ(hinge->width(), 10);
}

// Each case breaks one rule and keeps the others: 990 + 10 reaches the right edge at 1000, 599 is
// just below 600, and a width of 300 is already too wide.
TEST(HingeInfoTest, FeaturesThatDoNotSplit)
{
    struct Case
    {
        const char *what;
        DisplayFeature feature;
    };
    const Case cases[] = {
        {"fold at the left edge", feature(Type::fold, 0, 0, 10, 800)},
        {"hinge touching the right edge", feature(Type::hinge, 990, 0, 10, 800)},
        {"shorter than 0.75 of the height", feature(Type::hinge, 495, 0, 10, 599)},
        {"as wide as 0.3 of the width", feature(Type::hinge, 300, 0, 300, 800)},
        {"a cutout, not a hinge", feature(Type::cutout, 495, 0, 10, 800)},
        {"unknown type", feature(Type::unknown, 495, 0, 10, 800)},
    };
    for (const Case &c : cases) EXPECT_FALSE(findVerticalHinge({c.feature}, window).has_value()) << c.what;
}

TEST(HingeInfoTest, BoundaryValuesAndFirstMatchWins)
{
    // Exactly 0.75 of the height is tall enough; just under 0.3 of the width is narrow enough.
    EXPECT_TRUE(findVerticalHinge({feature(Type::fold, 400, 0, 299.9, 600)}, window).has_value());
    // A zero-width fold in the middle counts.
    EXPECT_TRUE(findVerticalHinge({feature(Type::fold, 500, 0, 0, 800)}, window).has_value());

    // The cutout fails by type and the first fold lies on the left edge. The folds at 600 and the
    // hinge at 700 both qualify, so list order decides for 600.
    const auto hinge = findVerticalHinge({feature(Type::cutout, 100, 0, 20, 40), feature(Type::fold, 0, 0, 4, 800),
                                          feature(Type::fold, 600, 0, 4, 800), feature(Type::hinge, 700, 0, 8, 800)},
                                         window);
    ASSERT_TRUE(hinge.has_value());
    EXPECT_EQ(hinge->bounds, QRectF(600, 0, 4, 800));
}

TEST(HingeInfoTest, OrdinaryDesktopWindowHasNoHinge)
{
    EXPECT_FALSE(findVerticalHinge({}, window).has_value());
    QQuickWindow quickWindow;
    quickWindow.resize(1000, 800);
    EXPECT_TRUE(displayFeaturesOf(&quickWindow).isEmpty());
    // Without a hinge QML gets an empty rectangle, as it has no std::optional to test.
    EXPECT_EQ(HingeQml().of(&quickWindow), QRectF());
}

} // namespace
