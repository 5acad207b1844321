#pragma once

#include "framelessdialog.h"
#include "paneware_global.h"

class QLabel;
class QProgressBar;
class QPushButton;

// A frameless progress dialog. It closes itself (accepted) when the value reaches the maximum;
// the cancel button, Escape and the caption's close button emit canceled() and reject it.
class PANEWARE_EXPORT FramelessProgressDialog : public FramelessDialog
{
    Q_OBJECT

public:
    explicit FramelessProgressDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~FramelessProgressDialog() override;

    void setLabelText(const QString &text);
    QString labelText() const;

    void setRange(int minimum, int maximum);
    int minimum() const;
    int maximum() const;
    void setMinimum(int min) { setRange(min, qMax(min, maximum())); }
    void setMaximum(int max) { setRange(qMin(minimum(), max), max); }

    int value() const;

    void setCancelButtonVisible(bool visible);
    bool wasCanceled() const { return m_canceled; }

public Q_SLOTS:
    // Values are clamped to the range; reaching the maximum closes the dialog.
    void setValue(int value);
    void reset();
    void cancel();
    void reject() override;

Q_SIGNALS:
    void canceled();

protected:
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_labelText;
    QProgressBar *m_progressBar;
    QPushButton *m_btnCancel;
    bool m_canceled = false;
};
