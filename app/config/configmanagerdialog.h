#pragma once

#include "framelessdialog.h"

#include <QList>

namespace Ui {
class ConfigManagerDialog;
}

// Chooses the regions of a configuration export. All start selected; the list
// keeps the order in which the regions were selected, so unchecking and
// checking a region again moves it to the end. Closes with QMessageBox::Yes on
// "Ok" and QMessageBox::Cancel on "Cancel".
class ConfigManagerDialog : public FramelessDialog
{
    Q_OBJECT

public:
    explicit ConfigManagerDialog(QWidget *parent = nullptr);
    ~ConfigManagerDialog() override;

    QList<int> selectedRegions() const { return m_selectedRegions; }

private slots:
    void checkBox_stateChanged(int state);

private:
    Ui::ConfigManagerDialog *ui;
    QList<int> m_selectedRegions;
};
