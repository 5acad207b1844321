#pragma once

#include "paneware_global.h"

#include <QTabBar>
#include <QTabWidget>

class PANEWARE_EXPORT CustomTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit CustomTabBar(QWidget *parent = nullptr);

    // Refits the tabs after their texts or the font changed.
    void updateSize();
};

// Tab widget for nested pages; tabs are as wide as their texts.
class PANEWARE_EXPORT CustomTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit CustomTabWidget(QWidget *parent = nullptr);

    CustomTabBar *tabBar() const;

    // Also refits the bar, so retranslated forms need no extra call.
    void setTabText(int index, const QString &text);
};
