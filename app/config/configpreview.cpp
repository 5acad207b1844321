/*
 * Dialog with one tab per region, each holding a CustomListView of the given items in the given
 * number of columns, centred inside a scroll area; Ok and Cancel close it with QMessageBox::Yes or
 * QMessageBox::Cancel.
 */
#include "configpreview.h"

#include "customlistview.h"
#include "ui_configpreview.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QScrollArea>
#include <QSpacerItem>

ConfigPreview::ConfigPreview(QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::ConfigPreview)
{
    ui->setupUi(contentWidget());
    // Adds a maximize button so that a wide region page can use the whole screen.
    updateWindowFlag(windowFlags() | Qt::WindowMaximizeButtonHint);
    connect(ui->btnOk, &QAbstractButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(ui->btnCancel, &QAbstractButton::clicked, this, [this] { done(QMessageBox::Cancel); });
}

ConfigPreview::~ConfigPreview()
{
    delete ui;
}

void ConfigPreview::addRegionPage(const QString &title, int columns, const QList<CustomListItem *> &items)
{
    // The page sits in a resizable scroll area, so a list larger than the window scrolls instead
    // of being clipped.
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    auto *view = new CustomListView;
    view->setFrameShape(QFrame::StyledPanel);
    view->setFrameShadow(QFrame::Sunken);
    view->updateValues(columns, items);
    // Spacers on every side keep the list in the middle of a large page.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    layout->addWidget(view, 1, 1);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    area->setWidget(page);
    // The tab widget takes ownership of the area, and with it the page and the view.
    ui->tabWidget->addTab(area, title);
}
