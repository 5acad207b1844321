#pragma once

#include "axoregiondata.h"
#include "customtableview.h"

class AXOTableModel;
class CustomFloatSpinDelegate;

// The 16-point table of the multi-position page. Each row is one stored point
// of the drive; an edited number is written to the drive at once and read
// back, and every region-1 result rewrites all rows. The Function column with
// the row buttons is a second view laid over the right edge (frozenView), so
// it stays in place while the numbers scroll under it.
class AXOTableView : public CustomTableView
{
    Q_OBJECT

public:
    enum COLUMN
    {
        COLUMN_POSITION = 0,
        COLUMN_SPEED = 1,
        COLUMN_FORCE = 2,
        COLUMN_ACC = 3,
        COLUMN_DEC = 4,
        COLUMN_WAIT = 5,
        COLUMN_COMMENT = 6,
        COLUMN_FUNCTION = 7,
    };
    Q_ENUM(COLUMN)

    // The value of a row button's "type" property.
    enum FUNCTION
    {
        FUNCTION_TEACH = 0,
        FUNCTION_RUN = 1,
    };
    Q_ENUM(FUNCTION)

    explicit AXOTableView(QWidget *parent = nullptr);

    // Called once each, in this order, before the window is shown.
    void initTable();
    void initRows();

    AXOTableModel *tableModel() const { return m_model; }

    // Sets the header and button texts again after a language change.
    void retranslateTable();

    // All 16 rows from the record's words, whatever part of the region was
    // read; the teach dialog starts from the last motion command shown.
    void refreshPoints(const AXORegionData01 &motion);
    // The numbers back to 0 after a disconnection; comments stay.
    void clearPoints();
    // The stroke range in mm, for the next position editor that opens.
    void setPositionLimits(float minimum, float maximum);
    // The stroke mapping the position editors and the teach dialog keep to.
    void setStrokeMapping(const AXORegionData04 &commands);

signals:
    void retranslateButtonText();

public slots:
    void onTableBtnClicked();
    void onDataCommitted(QWidget *editor);

private slots:
    void updateSectionWidth(int logicalIndex, int oldSize, int newSize);
    void updateSectionHeight(int logicalIndex, int oldSize, int newSize);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    QStringList headerTexts() const;
    void updateFrozenTableGeometry();
    // A header text wider than its column (the style sheet's font, a
    // translation) widens the column instead of being clipped.
    void widenClippedHeaders();
    // The left edge of the Function column over the viewport, in view coordinates.
    int frozenLeft() const;
    QWidget *functionCell(int row);
    void teachPoint(int row);
    void goToPoint(int row);

    AXOTableModel *m_model = nullptr;
    CustomTableView *frozenView = nullptr;
    CustomFloatSpinDelegate *positionDelegate = nullptr;

    AXORegionData01 lastMotion;
    AXORegionData04 lastCommands;
};
