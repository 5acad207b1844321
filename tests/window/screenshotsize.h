#pragma once

#include <QSize>

#include <cstdlib>
#include <cstring>

// The window size a screenshot program is asked for from argv[first]:
// "width height", or "default" for the size the window opens at (an invalid
// size: do not resize). Without an argument 1280 x 800.
inline QSize screenshotSize(int argc, char *argv[], int first)
{
    if (argc > first && std::strcmp(argv[first], "default") == 0)
        return {};
    if (argc > first + 1)
        return { std::atoi(argv[first]), std::atoi(argv[first + 1]) };
    return { 1280, 800 };
}
