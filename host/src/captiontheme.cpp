/*
 * Switches a native window's caption between dark and light, with the body chosen per platform at
 * compile time. Windows needs only the window handle; elsewhere a text property is written through
 * the caller's xcb connection. Neither version reports failure.
 */
#include "captiontheme.h"

#ifdef _WIN32
#include <dwmapi.h>
#include <windows.h>
#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif
#else
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace host {

#ifdef _WIN32
void setDarkCaption(void *, std::uint64_t window, bool dark)
{
    BOOL value = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window), DWMWA_USE_IMMERSIVE_DARK_MODE, &value, sizeof(value));
}
#else
namespace {
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    xcb_atom_t result = reply->atom;
    // xcb allocates the reply with malloc and leaves freeing it to the caller.
    free(reply);
    return result;
}
} // namespace

// Window managers that follow GTK's hint draw the title bar in the matching variant.
void setDarkCaption(void *nativeDisplay, std::uint64_t window, bool dark)
{
    auto *c = static_cast<xcb_connection_t *>(nativeDisplay);
    if (!c || !window) return;
    const xcb_atom_t variant = atom(c, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    const char *value = dark ? "dark" : "light";
    // Format 8 means the length counts bytes, without the closing NUL: 4 for "dark", 5 for
    // "light".
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), variant, utf8, 8,
                        static_cast<uint32_t>(std::strlen(value)), value);
    // xcb only queues the request; without the flush it could stay unsent.
    xcb_flush(c);
}
#endif

} // namespace host
