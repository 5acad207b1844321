#pragma once

#include <QtGlobal>

// The few window-system calls the twin view needs on a window of another
// process: find the window it made inside ours, size it, and tell it about
// activation. A handle is the native window id (HWND on Windows, an X11
// window id elsewhere). Every call may run on any thread; each is harmless
// on a window that no longer exists.
namespace Platform::NativeWindow {

// The first child window of parent, or 0 when it has none or the window
// system cannot be reached.
quintptr firstChild(quintptr parent);

// Whether the window still exists.
bool exists(quintptr window);

// Moves the window to x, y within its parent, with the given size, and
// has it repainted.
void move(quintptr window, int x, int y, int width, int height);

// The window's size, or an empty size (-1, -1) when it does not exist.
struct Size
{
    int width = -1;
    int height = -1;
};
Size size(quintptr window);

// Windows only: the twin's thread gets input processing of its own, so a
// busy twin never holds up our window, and activation messages. Nothing on
// X11, where windows of different clients never share input processing and
// activation follows the pointer into the child.
void detachInput(quintptr parent, quintptr child);
void sendActivate(quintptr window, bool active);

} // namespace Platform::NativeWindow
