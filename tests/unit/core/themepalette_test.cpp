/*
 * Checks the blend between light and dark colours, first through the static mix() and then through
 * a ThemePalette object. Darkness 0 gives the light value, 1 the dark one, and values between mix
 * the two. The object starts light and announces a new darkness with changed().
 */
#include "core/theme/themepalette.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(ThemePaletteTest, EndsAreThePaletteValuesAndTheMiddleIsTheirMix)
{
    struct Case
    {
        ThemePalette::Token token;
        QColor light;
        QColor dark;
    };
    const Case cases[] = {
        {ThemePalette::Accent, QColor(0x09, 0x69, 0xDA), QColor(0x58, 0xA6, 0xFF)},
        {ThemePalette::Canvas, QColor(0xFF, 0xFF, 0xFF), QColor(0x0D, 0x11, 0x17)},
        {ThemePalette::Scrim, QColor(0x1F, 0x23, 0x28, 0x66), QColor(0x01, 0x04, 0x09, 0x99)},
        {ThemePalette::AccentContainer, QColor(0xDD, 0xF4, 0xFF), QColor(0x58, 0xA6, 0xFF, 0x1A)},
        {ThemePalette::ErrorContainerText, QColor(0xA4, 0x0E, 0x26), QColor(0xFF, 0xA1, 0x98)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ThemePalette::mix(c.token, 0), c.light) << c.token;
        EXPECT_EQ(ThemePalette::mix(c.token, 1), c.dark) << c.token;
        const QColor middle = ThemePalette::mix(c.token, 0.5);
        // The tolerance covers rounding, as QColor keeps its channels as integers. Alpha is mixed
        // too: for Scrim 0x66 is 0.4 and 0x99 is 0.6, so the middle is 0.5.
        EXPECT_NEAR(middle.redF(), (c.light.redF() + c.dark.redF()) / 2, 1e-4) << c.token;
        EXPECT_NEAR(middle.alphaF(), (c.light.alphaF() + c.dark.alphaF()) / 2, 1e-4) << c.token;
    }
}

TEST(ThemePaletteTest, ColoursFollowTheDarkness)
{
    ThemePalette palette;
    QSignalSpy spy(&palette, &ThemePalette::changed);
    EXPECT_EQ(palette.accentColor(), QColor(0x09, 0x69, 0xDA));
    palette.setDarkness(1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(palette.accentColor(), QColor(0x58, 0xA6, 0xFF));
    EXPECT_EQ(palette.canvasColor(), QColor(0x0D, 0x11, 0x17));
    // Setting the same darkness again must stay silent.
    palette.setDarkness(1);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
