#pragma once

#include "paneware_global.h"

#include <QString>

class QApplication;

namespace Paneware {

// The kit's component sheet followed by its frame sheet, as stored in the kit's resources.
PANEWARE_EXPORT QString styleSheet();

// Fusion style with the kit's dark palette, so widgets the sheets do not reach match them.
// The style sheet itself is left to the caller.
PANEWARE_EXPORT void applyPalette(QApplication *app);

} // namespace Paneware
