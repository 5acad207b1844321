#pragma once

#include <QString>

class QWidget;

// Composition of the window's style: the kit's component and frame sheets,
// then the program's own sheet, then an optional theme file.
namespace StyleSheet {

// The text of a sheet file or resource; empty when it cannot be opened.
QString readSheet(const QString &path);

// Kit component sheet followed by the kit frame sheet; also used alone for the
// message boxes shown before the window exists.
QString kitStyleSheet();

// The program sheet, followed by the theme file when one is named and opens.
QString ownStyleSheet(const QString &themePath);

// kit sheets + own + extra (extra only when not empty).
QString compose(const QString &own, const QString &extra = QString());
void apply(QWidget *target, const QString &own, const QString &extra = QString());

} // namespace StyleSheet
