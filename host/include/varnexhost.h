/*
 * The boundary between the window host (`varnex`) and the application logic
 * library (`app`). The host loads the library from data/ beside its own
 * executable, resolves varnex_app_main and hands it the command line and the
 * host services below. Plain C so either side can be rebuilt alone.
 */
#ifndef VARNEXHOST_H
#define VARNEXHOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VARNEX_HOST_API_VERSION 1

typedef struct VarnexHostApi
{
    uint32_t version; /* VARNEX_HOST_API_VERSION */
    /* Gives the window caption a dark (dark != 0) or light look.
     * native_display: the display connection (xcb_connection_t* on X11, unused on Windows);
     * window: the native top-level window (X11 window id, HWND on Windows). */
    void (*set_dark_caption)(void *native_display, uint64_t window, int dark);
    /* 1 when the desktop prefers a dark appearance, 0 otherwise (also when unknown). */
    int (*system_prefers_dark)(void);
} VarnexHostApi;

/* The logic's entry. argv[0] is the program; argv[1..] are the user's
 * arguments, UTF-8, in order. Returns the process exit code: 0 after a normal
 * close, 1 when the window cannot be created. */
typedef int (*VarnexAppMainFn)(int argc, char **argv, const VarnexHostApi *host);
#define VARNEX_APP_MAIN_SYMBOL "varnex_app_main"

#ifdef __cplusplus
}
#endif

#endif
