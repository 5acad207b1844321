#pragma once

#include "paneware_global.h"

#include <QTabBar>
#include <QTabWidget>

class PANEWARE_EXPORT CustomTagBar : public QTabBar
{
    Q_OBJECT

public:
    explicit CustomTagBar(QWidget *parent = nullptr);

    // Refits the tabs after their texts or the font changed.
    void updateSize();

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
};

// Tab widget for top-level pages. Its bar gives every tab the width of the widest one,
// so the row keeps an even rhythm whatever the language.
class PANEWARE_EXPORT CustomTagWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit CustomTagWidget(QWidget *parent = nullptr);

    CustomTagBar *tabBar() const;

    // Also refits the bar, so retranslated forms need no extra call.
    void setTabText(int index, const QString &text);
};
