/*
 * Supplies the kit's look: one function joins two style sheets read from the resource system, the
 * other installs the Fusion style and a dark palette on the application. The two are independent
 * and may be called in either order; neither sets a style sheet on the application.
 */
#include "paneware.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyleFactory>

namespace {
// Returns an empty string when the file cannot be opened, so a missing resource drops out of the
// joined sheet instead of failing it.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // Read as UTF-8 whatever the locale; Text mode turns CRLF line ends into LF.
    return QString::fromUtf8(file.readAll());
}
} // namespace

namespace Paneware {

QString styleSheet()
{
    // Component sheet first, frame sheet second: between rules of equal specificity the later one
    // wins, so frame rules override component rules aimed at the same widgets.
    return readText(QStringLiteral(":/qss/Resource/qss/CustomComponent.qss"))
        + readText(QStringLiteral(":/qss/Resource/qss/FramelessWindow.qss"));
}

void applyPalette(QApplication *app)
{
    // When Fusion is not available the current style stays and the palette is still applied.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);

    // A default palette, so any role not set below keeps Qt's default.
    QPalette p;
    const QColor window(0x23, 0x23, 0x23);
    const QColor base(0x1b, 0x1b, 0x1b);
    const QColor text(0xe0, 0xe0, 0xe0);
    const QColor disabledText(0x70, 0x70, 0x70);
    const QColor accent(0x2f, 0x7d, 0xd1);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::ToolTipBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x88, 0x88, 0x88));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x38, 0x38, 0x38));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5a, 0xa9, 0xf0));
    // setColor without a group sets every group, so these Disabled overrides must come after the
    // settings above; only these roles and Highlight differ when disabled.
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x44, 0x44, 0x44));
    // Replaces the application palette; widgets without a palette of their own pick it up.
    app->setPalette(p);
}

} // namespace Paneware
