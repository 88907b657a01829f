/*
 * Limits are tested in ascending order, so exactly 600 is medium.
 */
#include "windowsizeclass.h"

WindowSizeClass windowSizeClassFor(double width)
{
    if (width < 600) return WindowSizeClass::compact;
    if (width < 840) return WindowSizeClass::medium;
    return WindowSizeClass::expanded;
}
