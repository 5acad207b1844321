#include "serialportbox.h"

#include <QComboBox>

namespace Platform {

void allowTypedPortPath(QComboBox *box)
{
#ifndef Q_OS_WIN
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
#else
    Q_UNUSED(box)
#endif
}

void refreshPortBox(QComboBox *box, const QMap<QString, QString> &ports)
{
    if (ports.size() == box->count()) {
        bool changed = false;
        for (auto it = ports.cbegin(); it != ports.cend() && !changed; ++it) {
            const int index = box->findText(it.key(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            changed = index < 0 || box->itemData(index).toString() != it.value();
        }
        if (!changed)
            return;
    }
    // The port in the box stays, whether typed, chosen from the list, or
    // filled in for a drive found on a line the list does not show (a pty).
    const QString current = box->currentText();
    box->clear();
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        box->addItem(it.key(), it.value());
    const int index = box->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->isEditable() && !current.isEmpty())
        box->setEditText(current);
}

} // namespace Platform
