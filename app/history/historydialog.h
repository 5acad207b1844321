#pragma once

#include "framelessdialog.h"

class EventHistory;
class HistoryModel;

namespace Ui {
class HistoryDialog;
}

// The alarm and event history: newest first, a filter by kind, "Refresh" and
// "Export CSV…". Rows recorded while it is open appear at the top. Not modal.
class HistoryDialog : public FramelessDialog
{
    Q_OBJECT

public:
    explicit HistoryDialog(EventHistory *history, QWidget *parent = nullptr);
    ~HistoryDialog() override;

    HistoryModel *model() const { return m_model; }
    // Writes the rows of the chosen kind; false with a message to the operator.
    bool exportTo(const QString &path);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fillKinds();
    void kindChosen();
    void refresh();
    void exportCsv();
    void showRowCount();

    Ui::HistoryDialog *ui;
    EventHistory *m_history;
    HistoryModel *m_model;
};
