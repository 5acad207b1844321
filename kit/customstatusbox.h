#pragma once

#include "paneware_global.h"

#include <QCheckBox>

// A check box shown as a state lamp with its text; checked means active.
// Style 0 is a plain check box; 1 (state, lit green), 2 (warning, lit amber) and
// 3 (alarm, lit red) are indicators the program sets and the operator cannot toggle.
class PANEWARE_EXPORT CustomStatusBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(int boxStyle READ boxStyle WRITE setBoxStyle)

public:
    enum Style
    {
        Plain = 0,
        State = 1,
        Warning = 2,
        Alarm = 3
    };
    Q_ENUM(Style)

    explicit CustomStatusBox(QWidget *parent = nullptr);
    explicit CustomStatusBox(const QString &text, QWidget *parent = nullptr);

    // Values outside 0..3 are ignored.
    void setBoxStyle(int style);
    int boxStyle() const { return m_style; }

    // The lamp colour of a style when checked.
    static QColor activeColor(int style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    int lampDiameter() const;

    int m_style = Plain;
};
