/*
 * Builds and runs the multi-position point table. initTable creates the model, the headers and the
 * overlay view that shows only the Function column; initRows then needs both to fill the numeric
 * cells, install the delegates and put a Teach and a Go button in each overlay row. Drive data
 * enters through refreshPoints, setStrokeMapping and clearPoints, and the last motion and stroke
 * records are kept for the teach dialog. A committed number, a teach and a Go each become a
 * PointTable::Write that is queued as a block write followed by a read of the same words. Header
 * resize signals, two-way scroll bar ties and resizeEvent keep the overlay's width, rows, scroll
 * position and place matched to the table.
 */
#include "axotableview.h"

#include "applogging.h"
#include "axopointteachdialog.h"
#include "axoregiondata.h"
#include "axotabledelegates.h"
#include "axotablemodel.h"
#include "communicationthread.h"
#include "custompushbutton.h"
#include "parametertable.h"
#include "pointtable.h"
#include "registermap.h"

#include <QAbstractSpinBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QMetaEnum>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

// The first six columns, in the order of the COLUMN enum, are the ones holding drive numbers.
constexpr int NumberColumns = 6; // position, speed, force, acc, dec, wait
// The Function column is set back to this width on every resize.
constexpr int FunctionWidth = 180;
// The header keeps the Function column wide enough for both buttons until
// the first language change sets the bare text.
const QString FunctionPadding(12, QLatin1Char(' '));

void queueWriteAndReadBack(const PointTable::Write &write)
{
    // No connection test: while the thread is stopped the queue takes nothing.
    CommunicationThread *thread = CommunicationThread::getCommunicationThreadHandler();
    // The same address and word count are read back right after the write, so the row then shows
    // what the drive holds.
    thread->enqueueCommandInfoWriteMultiple(nullptr, write.address, write.words);
    thread->enqueueCommandInfoRead(nullptr, write.address, write.words.size());
}

} // namespace

AXOTableView::AXOTableView(QWidget *parent)
    : CustomTableView(parent)
{
}

QStringList AXOTableView::headerTexts() const
{
    // Indexed by COLUMN, so the order must follow the enum.
    return { tr("Position(mm)"), tr("Speed(%)"), tr("Force(%)"), tr("Acc(%)"),
             tr("Dec(%)"),       tr("Wait(ms)"), tr("Comment"),  tr("Function") };
}

void AXOTableView::initTable()
{
    m_model = new AXOTableModel(this);
    setModel(m_model);

    QStringList headers = headerTexts();
    // The padded text is what resizeColumnToContents measures further down.
    headers[COLUMN_FUNCTION] = FunctionPadding + headers[COLUMN_FUNCTION] + FunctionPadding;
    m_model->setColumnCount(headers.size());
    for (int column = 0; column < headers.size(); ++column)
        m_model->setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);

    // The Function column is the last, so it takes up any spare width.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setMinimumSectionSize(120);

    // A child of the view, so it can be placed over the viewport; stackUnder below keeps the
    // viewport beneath it.
    frozenView = new CustomTableView(this);
    frozenView->setObjectName(QStringLiteral("frozenView"));

    // Width is followed only for the Function column, height for every row, so the overlay's cells
    // match the table's.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &AXOTableView::updateSectionWidth);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &AXOTableView::updateSectionHeight);
    // Tied both ways; QAbstractSlider::setValue signals only when the value changes, so the pair
    // does not loop.
    connect(frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozenView->verticalScrollBar(),
            &QAbstractSlider::setValue);

    frozenView->setModel(m_model);
    // Keyboard focus stays in the main table.
    frozenView->setFocusPolicy(Qt::NoFocus);
    frozenView->verticalHeader()->hide();
    // Fixed, so the overlay's column width changes only through updateSectionWidth.
    frozenView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    resizeColumnToContents(COLUMN_FUNCTION);
    viewport()->stackUnder(frozenView);
    // With one selection model, selecting a row in either view highlights it in both.
    frozenView->setSelectionModel(selectionModel());
    // The scroll bars are tied value to value, so both must count pixels.
    frozenView->setVerticalScrollMode(verticalScrollMode());
    frozenView->setHorizontalScrollMode(horizontalScrollMode());
    // The overlay scrolls only through the tie to the table's vertical scroll bar.
    frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozenView->show();
    updateFrozenTableGeometry();

    const QMetaEnum columns = QMetaEnum::fromType<COLUMN>();
    // Comment is set to 300 and the numeric columns to 120; Function gets its width in
    // resizeEvent. In the overlay every column but Function is hidden.
    for (int k = 0; k < columns.keyCount(); ++k) {
        const int column = columns.value(k);
        if (column == COLUMN_COMMENT)
            setColumnWidth(column, 300);
        else if (column != COLUMN_FUNCTION)
            setColumnWidth(column, 120);
        frozenView->setColumnHidden(column, column != COLUMN_FUNCTION);
    }
}

void AXOTableView::initRows()
{
    initUI();
    // The overlay's rows must line up with the table's.
    frozenView->initUI();
    frozenView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());

    // Only the numeric columns get items, so refreshPoints and clearPoints always find one;
    // Comment cells stay without items until edited.
    for (int row = 0; row < RegisterMap::PointCount; ++row) {
        for (int column = 0; column < NumberColumns; ++column)
            m_model->setItem(row, column, new QStandardItem(QStringLiteral("0")));
    }
    // A window's layout may squeeze the table; four rows stay in sight.
    setMinimumHeight(horizontalHeader()->sizeHint().height() + 4 * verticalHeader()->defaultSectionSize()
                     + horizontalScrollBar()->sizeHint().height() + 2 * frameWidth());

    // The buttons sit on the overlay, not on the table, so they stay put while the numbers scroll.
    for (int row = 0; row < RegisterMap::PointCount; ++row)
        frozenView->setIndexWidget(m_model->index(row, COLUMN_FUNCTION), functionCell(row));

    // Kept so setPositionLimits can change its range; 0 to 100 mm until setStrokeMapping is
    // called.
    positionDelegate = new CustomFloatSpinDelegate(0.0f, 100.0f, this);
    // Indexed by column, so the order must follow COLUMN up to COLUMN_COMMENT; Wait's 0 to 65535
    // matches the unsigned word pointOf reads.
    QStyledItemDelegate *const delegates[] = { positionDelegate,
                                               new CustomSpinDelegate(0, 100, this),
                                               new CustomSpinDelegate(0, 100, this),
                                               new CustomSpinDelegate(0, 100, this),
                                               new CustomSpinDelegate(0, 100, this),
                                               new CustomSpinDelegate(0, 65535, this),
                                               new CustomLineEditDelegate(this) };
    // Columns 0 to 6; the Function column has no delegate.
    for (int column = 0; column <= COLUMN_COMMENT; ++column)
        setItemDelegateForColumn(column, delegates[column]);

    const QMetaEnum columns = QMetaEnum::fromType<COLUMN>();
    // Only the six numeric columns send their commits to the drive; a Comment edit stays in the
    // model.
    for (int k = 0; k < columns.keyCount(); ++k) {
        const int column = columns.value(k);
        if (column != COLUMN_COMMENT && column != COLUMN_FUNCTION)
            connect(delegates[column], &QAbstractItemDelegate::commitData, this,
                    &AXOTableView::onDataCommitted);
    }
}

QWidget *AXOTableView::functionCell(int row)
{
    auto *cell = new QWidget(this);
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    // The texts are kept untranslated so each language change can pass them through tr again.
    const std::pair<FUNCTION, const char *> buttons[]
        = { { FUNCTION_TEACH, QT_TR_NOOP("Teach") }, { FUNCTION_RUN, QT_TR_NOOP("Go") } };
    for (const auto &entry : buttons) {
        const char *text = entry.second;
        auto *button = new CustomPushButton(tr(text), cell);
        // onTableBtnClicked reads "index" as the row and "type" as the FUNCTION value.
        button->setProperty("index", row);
        button->setProperty("type", entry.first);
        layout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, &AXOTableView::onTableBtnClicked);
        connect(this, &AXOTableView::retranslateButtonText, button,
                [button, text] { button->setText(tr(text)); });
    }
    // The spacer keeps the two buttons at the cell's left.
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Fixed));
    return cell;
}

void AXOTableView::retranslateTable()
{
    // The bare header texts replace the padded ones set by initTable.
    m_model->setHorizontalHeaderLabels(headerTexts());
    emit retranslateButtonText();
    widenClippedHeaders();
}

void AXOTableView::widenClippedHeaders()
{
    // Measured only here: sizing to contents on every cell change would cost
    // a text layout per cell in each refresh.
    for (int column = 0; column < NumberColumns; ++column) {
        // The width the header text needs; a column is only ever widened here, never narrowed.
        const int needed = horizontalHeader()->sectionSizeHint(column);
        if (columnWidth(column) < needed)
            setColumnWidth(column, needed);
    }
}

void AXOTableView::refreshPoints(const AXORegionData01 &motion)
{
    // One repaint of the cells instead of one per cell. Only the cell area
    // is held: switching the whole view back on would repaint its headers
    // and all 32 row buttons as well, for nothing.
    lastMotion = motion;
    viewport()->setUpdatesEnabled(false);
    for (int row = 0; row < RegisterMap::PointCount; ++row) {
        // pointOf decodes the row from the record's words.
        const PointTable::Point point = PointTable::pointOf(motion, row);
        const QVariant values[NumberColumns]
            = { point.position, point.speed, point.force, point.acc, point.dec, point.wait };
        for (int column = 0; column < NumberColumns; ++column) {
            // A cell being typed into keeps the operator's text: the view would
            // put the drive's value into its editor, and that is what Return
            // would then write. The read-back after the write shows the drive.
            if (indexWidget(m_model->index(row, column)))
                continue;
            // For a QStandardItem, DisplayRole and EditRole share one value, so the editor's next
            // opening reads this too.
            m_model->item(row, column)->setData(values[column], Qt::DisplayRole);
        }
    }
    // Enabling updates schedules one repaint of the cells.
    viewport()->setUpdatesEnabled(true);
}

// Unlike refreshPoints, an open editor's cell is overwritten too; lastMotion is kept, so the teach
// dialog still starts from it.
void AXOTableView::clearPoints()
{
    viewport()->setUpdatesEnabled(false);
    for (int row = 0; row < RegisterMap::PointCount; ++row) {
        for (int column = 0; column < NumberColumns; ++column)
            m_model->item(row, column)->setData(0, Qt::DisplayRole);
    }
    viewport()->setUpdatesEnabled(true);
}

void AXOTableView::setPositionLimits(float minimum, float maximum)
{
    // Reaches only position editors opened after this call.
    positionDelegate->setMinimum(minimum);
    positionDelegate->setMaximum(maximum);
}

void AXOTableView::setStrokeMapping(const AXORegionData04 &commands)
{
    // Stored for teachPoint; the limits are converted from the drive's stroke words with the
    // stroke unit.
    lastCommands = commands;
    setPositionLimits(
        static_cast<float>(Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMin)),
        static_cast<float>(Parameters::toDisplay(Parameters::strokeUnit(), commands.strokeMappingMax)));
}

void AXOTableView::onDataCommitted(QWidget *editor)
{
    // The editor is a child of the viewport placed on its cell, so its position in viewport
    // coordinates finds that cell.
    const QModelIndex index = indexAt(editor->pos());
    if (!index.isValid())
        return;
    double value = 0;
    if (auto *decimal = qobject_cast<QDoubleSpinBox *>(editor)) {
        // The value is read from the editor, not the model, after turning its pending text into
        // the value; a line edit leads to no write.
        decimal->interpretText();
        value = decimal->value();
    } else if (auto *integer = qobject_cast<QSpinBox *>(editor)) {
        integer->interpretText();
        value = integer->value();
    } else {
        return;
    }
    // For example, 12.34 in row 2's Position becomes the two position words of point 2; an integer
    // column becomes one word.
    queueWriteAndReadBack(PointTable::cellWrite(index.row(), index.column(), value));
}

void AXOTableView::onTableBtnClicked()
{
    const QObject *button = sender();
    // No sender when the slot is called directly rather than by a button.
    if (!button)
        return;
    const int row = button->property("index").toInt();
    switch (button->property("type").toInt()) {
    case FUNCTION_TEACH:
        teachPoint(row);
        break;
    case FUNCTION_RUN:
        goToPoint(row);
        break;
    default:
        break;
    }
}

void AXOTableView::teachPoint(int row)
{
    qCDebug(lcWindow) << "TEACH";
    AXOPointTeachDialog dialog(this);
    dialog.setWindowTitle(tr("Point Teach"));
    // lastMotion and lastCommands are the records last given to refreshPoints and
    // setStrokeMapping, default-constructed before either has been called.
    dialog.setTeachData(PointTable::teachDataOf(lastMotion, lastCommands));
    // The dialog's accept result is QMessageBox::Yes, not QDialog::Accepted.
    if (dialog.exec() != QMessageBox::Yes)
        return;
    const QList<int> values = dialog.teachValues();
    qCDebug(lcWindow) << values;
    // The six values go to the start of the row's point; its Wait is left as it is.
    queueWriteAndReadBack(PointTable::teachWrite(row, values));
}

void AXOTableView::goToPoint(int row)
{
    qCDebug(lcWindow) << "RUN";
    PointTable::Point point;
    // The row's shown cells are used, not the drive's words; Wait is not part of the move.
    point.position = m_model->index(row, COLUMN_POSITION).data().toFloat();
    point.speed = m_model->index(row, COLUMN_SPEED).data().toInt();
    point.force = m_model->index(row, COLUMN_FORCE).data().toInt();
    point.acc = m_model->index(row, COLUMN_ACC).data().toInt();
    point.dec = m_model->index(row, COLUMN_DEC).data().toInt();
    queueWriteAndReadBack(PointTable::goWrite(point));
}

int AXOTableView::frozenLeft() const
{
    // The header spans the viewport, so this is the viewport's right edge minus the Function
    // width, shifted past the vertical header and frame: 900 - 180 + 40 + 1 = 761.
    return horizontalHeader()->width() - frozenView->columnWidth(COLUMN_FUNCTION) + verticalHeader()->width()
        + frameWidth();
}

void AXOTableView::updateFrozenTableGeometry()
{
    // The height takes in the header as well, so the overlay's own header covers the table's
    // Function header section.
    frozenView->setGeometry(frozenLeft(), frameWidth() - 1, frozenView->columnWidth(COLUMN_FUNCTION),
                            viewport()->height() + horizontalHeader()->height() + 1);
}

void AXOTableView::updateSectionWidth(int logicalIndex, int, int newSize)
{
    if (logicalIndex != COLUMN_FUNCTION)
        return;
    // Keeps the overlay exactly as wide as the table's Function column.
    frozenView->setColumnWidth(COLUMN_FUNCTION, newSize);
    updateFrozenTableGeometry();
}

void AXOTableView::updateSectionHeight(int logicalIndex, int, int newSize)
{
    // Every row's height is mirrored so the overlay's buttons line up with their rows.
    frozenView->setRowHeight(logicalIndex, newSize);
}

void AXOTableView::resizeEvent(QResizeEvent *event)
{
    CustomTableView::resizeEvent(event);
    widenClippedHeaders();
    // This width change reaches the overlay through updateSectionWidth; the geometry call below
    // also covers a resize where the width stays the same and no signal comes.
    setColumnWidth(COLUMN_FUNCTION, FunctionWidth);
    updateFrozenTableGeometry();
}

void AXOTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A Function cell lies under the overlay, so the view is not scrolled to show it.
    if (index.column() < COLUMN_FUNCTION)
        CustomTableView::scrollTo(index, hint);
}

QModelIndex AXOTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = CustomTableView::moveCursor(cursorAction, modifiers);
    // Moving right, if one more column past the new cell would reach under the overlay, the view
    // scrolls.
    if (cursorAction == MoveRight && next.column() < COLUMN_FUNCTION) {
        const QRect cell = visualRect(next);
        const int right = cell.x() + cell.width();
        const int width = columnWidth(next.column());
        // Right minus the column width is the cell's left edge, so the cell lands at the
        // viewport's left: right 700, width 120 and frozenLeft 761 give 820 > 761 and a step of
        // 580.
        if (right + width > frozenLeft())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + right - width);
    }
    return next;
}
