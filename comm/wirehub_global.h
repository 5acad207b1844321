/*
 * Picks export or import linkage for the wirehub library's symbols.
 */
#pragma once

#include <QtGlobal>

#if defined(WIREHUB_LIBRARY)
#define WIREHUB_EXPORT Q_DECL_EXPORT
#else
#define WIREHUB_EXPORT Q_DECL_IMPORT
#endif
