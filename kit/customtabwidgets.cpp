/*
 * Implements two tab widgets whose constructors install their own tab bars, and whose setTabText
 * refits that bar through refitTabs. The tag bar gives each tab the size of the largest tab along
 * the bar's direction and uses that size as its minimum too; the plain tab bar keeps Qt's own
 * sizing.
 */
#include "customtabwidget.h"
#include "customtagwidget.h"

namespace {
void refitTabs(QTabBar *bar)
{
    // Re-setting a text is the public way to make QTabBar lay its tabs out again.
    if (bar->count() > 0)
        bar->setTabText(0, bar->tabText(0));
    bar->updateGeometry();
    bar->update();
}
} // namespace

CustomTagBar::CustomTagBar(QWidget *parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("tagBar"));
    setExpanding(false);
}

void CustomTagBar::updateSize()
{
    refitTabs(this);
}

QSize CustomTagBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    // West and east shapes stack the tabs vertically, so there the height is evened out instead of
    // the width.
    const bool vertical = shape() == RoundedWest || shape() == RoundedEast || shape() == TriangularWest
        || shape() == TriangularEast;
    // Example: texts needing 60, 90 and 75 pixels all get 90.
    for (int i = 0; i < count(); ++i) {
        const QSize other = QTabBar::tabSizeHint(i);
        if (vertical)
            size.setHeight(qMax(size.height(), other.height()));
        else
            size.setWidth(qMax(size.width(), other.width()));
    }
    return size;
}

QSize CustomTagBar::minimumTabSizeHint(int index) const
{
    // Same as the full size, so no tab is shrunk or elided below the widest one.
    return tabSizeHint(index);
}

CustomTagWidget::CustomTagWidget(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new CustomTagBar(this));
}

CustomTagBar *CustomTagWidget::tabBar() const
{
    return static_cast<CustomTagBar *>(QTabWidget::tabBar());
}

void CustomTagWidget::setTabText(int index, const QString &text)
{
    QTabWidget::setTabText(index, text);
    tabBar()->updateSize();
}

CustomTabBar::CustomTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("tabBar"));
}

void CustomTabBar::updateSize()
{
    refitTabs(this);
}

CustomTabWidget::CustomTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    setTabBar(new CustomTabBar(this));
}

CustomTabBar *CustomTabWidget::tabBar() const
{
    return static_cast<CustomTabBar *>(QTabWidget::tabBar());
}

void CustomTabWidget::setTabText(int index, const QString &text)
{
    QTabWidget::setTabText(index, text);
    tabBar()->updateSize();
}
