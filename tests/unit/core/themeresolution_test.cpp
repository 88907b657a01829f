/*
 * Checks how the chosen theme mode and the desktop's preference decide between the light and dark
 * palettes. The system mode follows the desktop, while light and dark ignore it. The signal tests
 * then show that a mode change is announced only when it alters the result.
 */
#include "core/theme/themeresolution.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(ThemeResolutionTest, ModeAndDesktopPreferenceGiveThePalette)
{
    struct Case
    {
        AppThemeMode mode;
        bool desktopPrefersDark;
        bool dark;
    };
    // Three modes, each with both desktop preferences.
    const Case cases[] = {
        {AppThemeMode::system, false, false}, {AppThemeMode::system, true, true}, {AppThemeMode::light, false, false},
        {AppThemeMode::light, true, false},   {AppThemeMode::dark, false, true},  {AppThemeMode::dark, true, true},
    };
    for (const Case &c : cases) {
        ThemeResolution resolution(c.desktopPrefersDark);
        resolution.setThemeMode(c.mode);
        EXPECT_EQ(resolution.dark(), c.dark) << themeModeName(c.mode).toStdString() << " " << c.desktopPrefersDark;
        // The static function must agree with the object for the same input.
        EXPECT_EQ(ThemeResolution::resolve(c.mode, c.desktopPrefersDark), c.dark);
    }
}

TEST(ThemeResolutionTest, DarkChangedOnlyWhenThePaletteChanges)
{
    // The desktop prefers dark: system -> dark keeps the dark palette.
    ThemeResolution resolution(true);
    QSignalSpy spy(&resolution, &ThemeResolution::darkChanged);
    EXPECT_TRUE(resolution.dark());
    resolution.setThemeMode(AppThemeMode::dark);
    EXPECT_EQ(spy.count(), 0);
    resolution.setThemeMode(AppThemeMode::light);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(resolution.dark());
    resolution.setThemeMode(AppThemeMode::light);
    EXPECT_EQ(spy.count(), 1);
    // Back to following the desktop, which prefers dark, so the palette flips a second time.
    resolution.setThemeMode(AppThemeMode::system);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(resolution.dark());
}

} // namespace
