/*
 * Declares the indicator lamp, a QLabel subclass that paints itself from an int style exposed as a
 * notifying property.
 */
#pragma once

#include "paneware_global.h"

#include <QColor>
#include <QLabel>

// A round indicator lamp. Styles: 0 off, 1 on, 2 active, 3 failure.
class PANEWARE_EXPORT CustomLED : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int ledStatusStyle READ ledStatusStyle WRITE setLEDStatusStyle NOTIFY ledStatusStyleChanged)

public:
    enum Style
    {
        Off = 0,
        On = 1,
        Active = 2,
        Failure = 3
    };
    Q_ENUM(Style)

    explicit CustomLED(QWidget *parent = nullptr);

    // Values outside 0..3 are ignored.
    void setLEDStatusStyle(int style);
    int ledStatusStyle() const { return m_style; }
    // Lighted means any style but Off, Failure included.
    bool isLighted() const { return m_style != Off; }

    // Static, so it needs no lamp; values outside 1..3 give the grey of Off.
    static QColor styleColor(int style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void ledStatusStyleChanged(int style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_style = Off;
};
