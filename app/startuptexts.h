#pragma once

#include <QtGlobal>

// Texts of the message boxes shown before the window exists, translated in the
// "QObject" context: QObject::tr(StartupTexts::warningTitle).
namespace StartupTexts {

inline constexpr const char *warningTitle = QT_TRANSLATE_NOOP("QObject", "Warning");
inline constexpr const char *notWritableText
    = QT_TRANSLATE_NOOP("QObject", "This program requires administrator privileges");
inline constexpr const char *notWritableInformative
    = QT_TRANSLATE_NOOP("QObject", "Please right click to run as administrator");
inline constexpr const char *alreadyRunningText = QT_TRANSLATE_NOOP("QObject", "Program has been running");
inline constexpr const char *alreadyRunningInformative
    = QT_TRANSLATE_NOOP("QObject", "Digital Twin mode allows only one program to be started!");
// Shown in the window's status bar.
inline constexpr const char *databaseUnavailable = QT_TRANSLATE_NOOP(
    "QObject", "The product database cannot be used (held by another program or damaged).");

} // namespace StartupTexts
