#pragma once

#include <QMap>
#include <QString>

class QComboBox;

namespace Platform {

// Lets the operator type a device path the port list does not name
// (pseudo-terminals, /dev/serial/by-* links); on Windows every port is listed.
void allowTypedPortPath(QComboBox *box);

// Fills box with ports (text the name, user data the description) unless it
// already lists exactly these; then the first one is current. A typed path
// outlives the change of the list.
void refreshPortBox(QComboBox *box, const QMap<QString, QString> &ports);

} // namespace Platform
