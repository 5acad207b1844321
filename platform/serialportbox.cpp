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
    const QString typed
        = box->isEditable() && box->findText(box->currentText()) < 0 ? box->currentText() : QString();
    box->clear();
    for (auto it = ports.cbegin(); it != ports.cend(); ++it)
        box->addItem(it.key(), it.value());
    if (!typed.isEmpty())
        box->setEditText(typed);
}

} // namespace Platform
