#pragma once

#include "paneware_global.h"

#include <QFrame>
#include <QVariant>

class QLabel;

// A name and its value shown side by side.
class PANEWARE_EXPORT CustomListItem : public QFrame
{
    Q_OBJECT

public:
    explicit CustomListItem(QWidget *parent = nullptr);
    CustomListItem(const QString &name, const QVariant &value, QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const { return m_name; }

    void setValue(const QVariant &value);
    QVariant value() const { return m_value; }

    // The value as shown: numbers in their natural form, lists joined with commas.
    static QString displayText(const QVariant &value);

private:
    QString m_name;
    QVariant m_value;
    QLabel *m_labelName;
    QLabel *m_labelValue;
};
