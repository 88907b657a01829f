/*
 * Tells whether the desktop asks for a dark look, from the registry on Windows and from the
 * desktop portal over D-Bus elsewhere. GTK_THEME is consulted only when the portal gives no usable
 * answer, and a preference that cannot be read counts as light.
 */
#include "systemcolorscheme.h"

#ifdef _WIN32
#include <windows.h>

namespace host {
bool systemPrefersDark()
{
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    // The value says whether apps use the light theme, so 0 means dark.
    return status == ERROR_SUCCESS && value == 0;
}
} // namespace host

#else
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>

namespace host {
namespace {

// org.freedesktop.appearance color-scheme through the desktop portal:
// 0 no preference, 1 prefer dark, 2 prefer light. -1 when unavailable.
int portalColorScheme()
{
    DBusError error;
    dbus_error_init(&error);
    // A private connection can be closed below without cutting off other users of a shared one in
    // this process.
    DBusConnection *bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) {
        dbus_error_free(&error);
        return -1;
    }
    // libdbus would otherwise end the whole process when the bus goes away.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    int result = -1;
    DBusMessage *call = dbus_message_new_method_call(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "Read");
    const char *ns = "org.freedesktop.appearance";
    const char *key = "color-scheme";
    if (call && dbus_message_append_args(call, DBUS_TYPE_STRING, &ns, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID)) {
        // Blocks the caller for at most 500 ms if the portal does not answer.
        DBusMessage *reply = dbus_connection_send_with_reply_and_block(bus, call, 500, &error);
        if (reply) {
            // The portal wraps the value twice: v(v(u)).
            DBusMessageIter it;
            if (dbus_message_iter_init(reply, &it)) {
                // Unwraps to whatever depth it finds, so a value wrapped only once is read too.
                while (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT) {
                    DBusMessageIter inner;
                    dbus_message_iter_recurse(&it, &inner);
                    it = inner;
                }
                if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UINT32) {
                    dbus_uint32_t v = 0;
                    dbus_message_iter_get_basic(&it, &v);
                    result = static_cast<int>(v);
                }
            }
            dbus_message_unref(reply);
        }
    }
    if (call) dbus_message_unref(call);
    dbus_error_free(&error);
    // libdbus requires a private connection to be closed before its last reference is dropped.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return result;
}

} // namespace

bool systemPrefersDark()
{
    const int scheme = portalColorScheme();
    if (scheme == 1) return true;
    // No preference ends here as light; only -1 or an unlisted value goes on to GTK_THEME.
    if (scheme == 2 || scheme == 0) return false;
    // No portal: GTK_THEME=Adwaita:dark is the other common way to ask for dark.
    const char *gtkTheme = std::getenv("GTK_THEME");
    return gtkTheme && std::strstr(gtkTheme, ":dark");
}
} // namespace host
#endif
