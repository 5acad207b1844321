#pragma once

#include <functional>

class AXOControlWindow;
class FramelessMessageBox;
class QApplication;

// Points where a test drives the start-up sequence; the program leaves them empty.
struct StartupHooks
{
    // Answers a start-up message box instead of the operator (the value exec() would return).
    std::function<int(FramelessMessageBox &box)> answerMessageBox;
    // Runs once the window is shown, just before the event loop starts.
    std::function<void(AXOControlWindow &window)> windowShown;
    // Runs when the boot animation starts to play.
    std::function<void()> bootAnimationStarted;
};

// The whole start-up and run of the program on an existing application object:
// singletons, translations, the settings check, the twin-mode single-instance
// guard, the boot animation, the window and its event loop, and the restart
// on the window's restart code. Returns the process exit code.
int runStartup(QApplication &app, const StartupHooks &hooks = {});

// The event-loop result that makes the program start a fresh copy of itself.
constexpr int restartExitCode = 666;
