#pragma once

#include "paneware_global.h"

#include <QTextEdit>

// A text edit that takes a dropped file as its path rather than as a link.
class PANEWARE_EXPORT CustomTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit CustomTextEdit(QWidget *parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
