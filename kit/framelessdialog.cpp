/*
 * Builds a frameless dialog from a title bar set above a content widget, with a FramelessHelper
 * doing the move and resize work on the dialog itself. A 4-pixel layout margin, dropped while the
 * dialog is maximised or full screen, leaves a strip that no child covers, where the helper can
 * catch edge presses, and paintEvent outlines it with a 1-pixel border. The content widget is
 * watched, so a title set on it becomes the dialog's title.
 */
#include "framelessdialog.h"

#include "framelesshelper.h"
#include "framelesstitlebar.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int FrameWidth = 4;
} // namespace

FramelessDialog::FramelessDialog(QWidget *parent)
    : QDialog(parent)
    , m_titleBar(nullptr)
    , m_content(nullptr)
    , m_helper(nullptr)
    , m_borderColor(0x4a, 0x4a, 0x4a)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    m_titleBar = new FramelessTitleBar(this);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("contentWidget"));
    m_content->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_content, 1);

    m_helper = new FramelessHelper(this, m_titleBar);
    m_helper->setBorderWidth(FrameWidth);
    updateFrameMargins();
}

FramelessDialog::~FramelessDialog() = default;

void FramelessDialog::updateWindowFlag(Qt::WindowFlags flags)
{
    Paneware::applyFramelessFlags(this, flags, m_titleBar);
}

void FramelessDialog::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

bool FramelessDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Designer forms set their title on the widget they are built on, which is the content widget.
    if (watched == m_content && event->type() == QEvent::WindowTitleChange
        && !m_content->windowTitle().isEmpty())
        setWindowTitle(m_content->windowTitle());
    return QDialog::eventFilter(watched, event);
}

void FramelessDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Margins follow maximise and restore, so a maximised dialog has no dead border.
    if (event->type() == QEvent::WindowStateChange)
        updateFrameMargins();
}

void FramelessDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The size chosen before the window existed can miss the height wrapped texts need once
    // the real screen metrics apply.
    QLayout *l = layout();
    if (l && l->hasHeightForWidth() && !isMaximized() && !isFullScreen()) {
        const int needed = l->totalHeightForWidth(width());
        // It only ever grows the height; a dialog that is already tall enough keeps its size.
        if (needed > height())
            resize(width(), needed);
    }
}

void FramelessDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (isMaximized() || isFullScreen())
        return;
    QPainter p(this);
    p.setPen(QPen(m_borderColor, 1));
    p.setBrush(Qt::NoBrush);
    // Adjusted by one so the right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FramelessDialog::updateFrameMargins()
{
    const int frame = (isMaximized() || isFullScreen()) ? 0 : FrameWidth;
    layout()->setContentsMargins(frame, frame, frame, frame);
}
