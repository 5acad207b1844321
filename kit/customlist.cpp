/*
 * Implements the name and value row and the grid view that lays the rows out. Each item is a frame
 * with two plain-text labels, the value right-aligned and selectable, and it renders its QVariant
 * through displayText. The view holds its items through guarded pointers, so items deleted
 * elsewhere drop out of items(). Each updateValues call rebuilds the whole grid and deletes only
 * the old items that are not passed again.
 */
#include "customlistitem.h"
#include "customlistview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>

CustomListItem::CustomListItem(QWidget *parent)
    : CustomListItem(QString(), QVariant(), parent)
{
}

CustomListItem::CustomListItem(const QString &name, const QVariant &value, QWidget *parent)
    : QFrame(parent)
    , m_labelName(new QLabel(this))
    , m_labelValue(new QLabel(this))
{
    m_labelName->setObjectName(QStringLiteral("labelName"));
    m_labelValue->setObjectName(QStringLiteral("labelValue"));
    // Plain text, so a name or value holding markup is shown as typed.
    m_labelName->setTextFormat(Qt::PlainText);
    m_labelValue->setTextFormat(Qt::PlainText);
    m_labelValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelValue->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(16);
    layout->addWidget(m_labelName);
    layout->addStretch(1);
    layout->addWidget(m_labelValue);

    setName(name);
    setValue(value);
}

void CustomListItem::setName(const QString &name)
{
    m_name = name;
    m_labelName->setText(name);
}

void CustomListItem::setValue(const QVariant &value)
{
    m_value = value;
    m_labelValue->setText(displayText(value));
}

QString CustomListItem::displayText(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // Up to 10 significant digits with trailing zeros dropped: 1.0/3 shows as 0.3333333333 and
        // 2.50 as 2.5.
        return QString::number(value.toDouble(), 'g', 10);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList parts;
        // Each element goes through displayText again, so nested lists flatten into one
        // comma-separated text.
        const QVariantList list = value.toList();
        for (const QVariant &v : list)
            parts << displayText(v);
        return parts.join(QStringLiteral(", "));
    }
    default:
        return value.toString();
    }
}

CustomListView::CustomListView(QWidget *parent)
    : QFrame(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(8, 8, 8, 8);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(2);
}

QList<CustomListItem *> CustomListView::items() const
{
    QList<CustomListItem *> alive;
    for (const QPointer<CustomListItem> &item : m_items) {
        if (item)
            alive << item;
    }
    return alive;
}

void CustomListView::updateValues(int columns, const QList<CustomListItem *> &items)
{
    // Every old item leaves the grid first; those also in the new list stay alive and are re-added
    // below, and the rest are hidden at once and deleted later.
    for (const QPointer<CustomListItem> &old : qAsConst(m_items)) {
        if (!old)
            continue;
        m_grid->removeWidget(old);
        if (!items.contains(old.data())) {
            old->hide();
            old->deleteLater();
        }
    }
    // The stretches of the old column count are cleared, so a smaller new count leaves no
    // stretched empty columns.
    for (int c = 0; c < m_columns; ++c)
        m_grid->setColumnStretch(c, 0);

    m_columns = qMax(1, columns);
    m_items.clear();
    for (int i = 0; i < items.size(); ++i) {
        CustomListItem *item = items.at(i);
        m_items << item;
        // Filled row by row: with 2 columns, index 3 goes to row 1, column 1 and gets oddRow true.
        item->setProperty("oddRow", (i / m_columns) % 2 == 1);
        m_grid->addWidget(item, i / m_columns, i % m_columns);
        item->show();
    }
    for (int c = 0; c < m_columns; ++c)
        m_grid->setColumnStretch(c, 1);
}
