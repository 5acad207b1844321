#pragma once

#include "parameterpages.h"
#include "parametertable.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QVector>

#include <memory>

class AXORegionData;
class CommunicationThread;
class QStatusBar;
class QWidget;

// The parameter pages: every "Refresh" reads its group's block, every "Set"
// writes the group's block from the widgets and reads it back; the read-back
// fills the page through showParameters. What a group holds is in the
// parameter table.
class ParameterPanel : public QObject
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    ParameterPanel(QWidget *window, QStatusBar *statusBar, CommunicationThread *commThread);
    ~ParameterPanel() override;

    // A group's block read.
    void refresh(Parameters::Group group);
    // The group's block write from the widgets, followed by its read-back.
    void set(Parameters::Group group);
    void writeGroup(Parameters::Group group, const QList<int> &words);

    // A parameter region's words, copied while the caller holds its lock;
    // empty for regions without parameter pages.
    static QVector<unsigned short> parameterWords(int region, const AXORegionData *data);
    void showParameters(int region, const QVector<unsigned short> &words);
    // A lost connection unchecks the base page's choices and empties the
    // digital I/O fields; their factory marks go with their values.
    void setConnected(bool connected);
    // The digital I/O texts and the factory marks' tooltips follow a language
    // change; fields never filled stay empty.
    void retranslate();

private:
    QStatusBar *statusBar;
    CommunicationThread *commThread;
    std::unique_ptr<ParameterPages> pages;
    QVector<unsigned short> digitalIoWords;
};
