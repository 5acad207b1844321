/*
 * Implements the window calls twice: on Windows with Win32 calls on HWNDs, elsewhere with XCB
 * requests on a process-wide connection of its own. Each X11 call gets the connection from x11(),
 * returns a neutral value (0, an empty Size, or nothing) when there is none, and frees every reply
 * and error it receives. On X11 the input and activation calls do nothing.
 */
#include "nativewindow.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace Platform::NativeWindow {

#ifdef Q_OS_WIN

namespace {
// Stores the first window offered and returns FALSE, which stops EnumChildWindows after one
// window.
BOOL CALLBACK takeFirstChild(HWND child, LPARAM found)
{
    *reinterpret_cast<HWND *>(found) = child;
    return FALSE;
}
} // namespace

quintptr firstChild(quintptr parent)
{
    // Stays null when the parent has no children, giving 0.
    HWND found = nullptr;
    EnumChildWindows(reinterpret_cast<HWND>(parent), takeFirstChild, reinterpret_cast<LPARAM>(&found));
    return reinterpret_cast<quintptr>(found);
}

bool exists(quintptr window)
{
    return IsWindow(reinterpret_cast<HWND>(window));
}

void move(quintptr window, int x, int y, int width, int height)
{
    MoveWindow(reinterpret_cast<HWND>(window), x, y, width, height, TRUE);
}

Size size(quintptr window)
{
    RECT rect;
    if (!GetWindowRect(reinterpret_cast<HWND>(window), &rect))
        return {};
    // GetWindowRect gives the outer rectangle, so the size includes any frame the window has.
    return { int(rect.right - rect.left), int(rect.bottom - rect.top) };
}

void detachInput(quintptr parent, quintptr child)
{
    const DWORD parentThread = GetWindowThreadProcessId(reinterpret_cast<HWND>(parent), nullptr);
    const DWORD childThread = GetWindowThreadProcessId(reinterpret_cast<HWND>(child), nullptr);
    // Both directions are cleared, since the threads may have been attached either way.
    AttachThreadInput(parentThread, childThread, FALSE);
    AttachThreadInput(childThread, parentThread, FALSE);
}

void sendActivate(quintptr window, bool active)
{
    if (active)
        SendMessageA(reinterpret_cast<HWND>(window), WM_ACTIVATE, WA_ACTIVE, 0);
    else
        SendMessageW(reinterpret_cast<HWND>(window), WM_ACTIVATE, WA_INACTIVE, 0);
}

#else

namespace {

// One connection of our own for the whole process, apart from the one the
// GUI toolkit uses, so these calls may run on any thread. Errors come back
// with each checked request and are dropped there; nothing piles up in the
// connection's event queue.
class Connection
{
public:
    Connection()
    {
        // Without DISPLAY no connection is tried, so get() yields null and every call below
        // returns its neutral value.
        if (std::getenv("DISPLAY"))
            connection = xcb_connect(nullptr, nullptr);
    }
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
    xcb_connection_t *get() const
    {
        // A connection in an error state counts as none, so callers need only a null check.
        return connection && !xcb_connection_has_error(connection) ? connection : nullptr;
    }

private:
    xcb_connection_t *connection = nullptr;
};

xcb_connection_t *x11()
{
    // A function-local static: created on first use, initialised once even when first reached from
    // several threads, and disconnected at program exit.
    static Connection connection;
    return connection.get();
}

} // namespace

quintptr firstChild(quintptr parent)
{
    xcb_connection_t *c = x11();
    if (!c || !parent)
        return 0;
    xcb_generic_error_t *error = nullptr;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(parent)), &error);
    // free does nothing on null, so the error is dropped unconditionally; a failed request then
    // shows as a null reply.
    std::free(error);
    if (!tree)
        return 0;
    quintptr found = 0;
    if (xcb_query_tree_children_length(tree) > 0)
        found = xcb_query_tree_children(tree)[0];
    std::free(tree);
    return found;
}

bool exists(quintptr window)
{
    // size() leaves width at -1 on any failure, while a real window reports 0 or more.
    return size(window).width >= 0;
}

void move(quintptr window, int x, int y, int width, int height)
{
    xcb_connection_t *c = x11();
    if (!c || !window)
        return;
    // X11 does not accept a width or height of 0, so both are raised to at least 1.
    const uint32_t values[]
        = { uint32_t(x), uint32_t(y), uint32_t(qMax(1, width)), uint32_t(qMax(1, height)) };
    const uint16_t mask
        = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    // The checked request waits for the server's answer, so the request has been processed when
    // move returns; any error is freed unread.
    std::free(xcb_request_check(c, xcb_configure_window_checked(c, xcb_window_t(window), mask, values)));
}

Size size(quintptr window)
{
    xcb_connection_t *c = x11();
    if (!c || !window)
        return {};
    xcb_generic_error_t *error = nullptr;
    xcb_get_geometry_reply_t *geometry
        = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_drawable_t(window)), &error);
    std::free(error);
    if (!geometry)
        return {};
    // X11 width and height are 16-bit unsigned, so they fit in int unchanged.
    const Size result { geometry->width, geometry->height };
    std::free(geometry);
    return result;
}

void detachInput(quintptr, quintptr) { }

void sendActivate(quintptr, bool) { }

#endif

} // namespace Platform::NativeWindow
