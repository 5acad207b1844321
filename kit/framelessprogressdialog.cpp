/*
 * Shows a label, a progress bar and a Cancel button in a frameless dialog that cannot be resized.
 * setValue clamps values to the range and accepts the dialog once the maximum is reached, while
 * Cancel, cancel() and reject() all end in reject(), which records the cancellation, emits
 * canceled() and closes. reset() clears the cancelled flag so the same dialog can run again.
 */
#include "framelessprogressdialog.h"

#include "custompushbutton.h"
#include "framelesshelper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

FramelessProgressDialog::FramelessProgressDialog(QWidget *parent, Qt::WindowFlags flags)
    : FramelessDialog(parent)
    , m_labelText(new QLabel(contentWidget()))
    , m_progressBar(new QProgressBar(contentWidget()))
    , m_btnCancel(new CustomPushButton(contentWidget()))
{
    setObjectName(QStringLiteral("FramelessProgressDialog"));
    // Calls updateWindowFlag only when flags are given; an empty set keeps the flags set by the
    // base dialog.
    if (flags)
        updateWindowFlag(flags);
    framelessHelper()->setWidgetResizable(false);

    m_labelText->setObjectName(QStringLiteral("labelText"));
    m_labelText->setWordWrap(true);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(m_labelText);
    layout->addWidget(m_progressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    m_progressBar->setMinimumWidth(320);

    connect(m_btnCancel, &QPushButton::clicked, this, &FramelessProgressDialog::cancel);
    m_btnCancel->setText(tr("Cancel"));
}

FramelessProgressDialog::~FramelessProgressDialog() = default;

void FramelessProgressDialog::setLabelText(const QString &text)
{
    m_labelText->setText(text);
}

QString FramelessProgressDialog::labelText() const
{
    return m_labelText->text();
}

void FramelessProgressDialog::setRange(int minimum, int maximum)
{
    m_progressBar->setRange(minimum, maximum);
}

int FramelessProgressDialog::minimum() const
{
    return m_progressBar->minimum();
}

int FramelessProgressDialog::maximum() const
{
    return m_progressBar->maximum();
}

int FramelessProgressDialog::value() const
{
    return m_progressBar->value();
}

void FramelessProgressDialog::setCancelButtonVisible(bool visible)
{
    m_btnCancel->setVisible(visible);
}

void FramelessProgressDialog::setValue(int value)
{
    // The bar shows the clamped value, but the check below uses the value as passed. With the
    // range 0–100, setValue(150) shows 100 and accepts. An empty range such as 0–0 never accepts
    // on its own.
    m_progressBar->setValue(qBound(minimum(), value, maximum()));
    if (value >= maximum() && maximum() > minimum())
        accept();
}

void FramelessProgressDialog::reset()
{
    m_canceled = false;
    // QProgressBar::reset rewinds the bar to before its minimum, so it shows no progress until the
    // next setValue.
    m_progressBar->reset();
}

void FramelessProgressDialog::cancel()
{
    reject();
}

void FramelessProgressDialog::reject()
{
    // Sets the flag before emitting, so slots connected to canceled() already see wasCanceled() as
    // true.
    m_canceled = true;
    emit canceled();
    FramelessDialog::reject();
}

void FramelessProgressDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        m_btnCancel->setText(tr("Cancel"));
    FramelessDialog::changeEvent(event);
}
