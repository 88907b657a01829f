/*
 * Checks how a window width maps to a size class, directly and through the object offered to QML.
 * A boundary belongs to the class above it: 600 is medium and 840 is expanded.
 */
#include "core/layout/windowsizeclass.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowSizeClassTest, ClassBoundariesAt600And840)
{
    struct Case
    {
        double width;
        WindowSizeClass expected;
    };
    // The fractions 599.5 and 839.9 show that widths are compared as they are; rounding first
    // would move both up a class.
    const Case cases[] = {
        {0, WindowSizeClass::compact},     {320, WindowSizeClass::compact},  {599, WindowSizeClass::compact},
        {599.5, WindowSizeClass::compact}, {600, WindowSizeClass::medium},   {839, WindowSizeClass::medium},
        {839.9, WindowSizeClass::medium},  {840, WindowSizeClass::expanded}, {1920, WindowSizeClass::expanded},
    };
    for (const Case &c : cases) EXPECT_EQ(windowSizeClassFor(c.width), c.expected) << c.width;
}

TEST(WindowSizeClassTest, CompactAndExpandedTests)
{
    WindowSizeClasses qml;
    EXPECT_TRUE(qml.isCompact(599));
    EXPECT_FALSE(qml.isCompact(600));
    EXPECT_FALSE(qml.isExpanded(839));
    EXPECT_TRUE(qml.isExpanded(840));
    // The QML object has its own enum, so its medium value is checked separately.
    EXPECT_EQ(qml.classFor(700), WindowSizeClasses::Medium);
}

} // namespace
