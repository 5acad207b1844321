/*
 * Exports the classes when FLASHGATE_LIBRARY is defined, imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(FLASHGATE_LIBRARY)
#define FLASHGATE_EXPORT Q_DECL_EXPORT
#else
#define FLASHGATE_EXPORT Q_DECL_IMPORT
#endif
