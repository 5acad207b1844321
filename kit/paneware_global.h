/*
 * Marks kit symbols exported while building the library, imported otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(PANEWARE_LIBRARY)
#define PANEWARE_EXPORT Q_DECL_EXPORT
#else
#define PANEWARE_EXPORT Q_DECL_IMPORT
#endif
