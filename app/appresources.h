#pragma once

// Registers the program's compiled-in resources (style sheet, images,
// translations). The core is a static library, so its resources are only
// linked in when something calls this; safe to call more than once.
void initAppResources();
