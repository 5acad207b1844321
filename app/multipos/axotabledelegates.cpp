/*
 * Supplies the point table's cell editors: an integer spin box, a two-decimal spin box and a line
 * edit with a clear button. Each delegate builds its editor over the cell's rectangle, fills it
 * from the model's EditRole value, and on commit writes the editor's value back under EditRole.
 * The two spin box delegates create LimitedSpinBox and LimitedDoubleSpinBox editors, so a typed
 * number past the range is clamped rather than refused. Ranges are read only when an editor is
 * created, so a changed range reaches the next editor, not one already open.
 */
#include "axotabledelegates.h"

#include "customlineedit.h"
#include "limitedspinbox.h"

CustomSpinDelegate::CustomSpinDelegate(int minimum, int maximum, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
}

QWidget *CustomSpinDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &) const
{
    // The editor is always a LimitedSpinBox made here, which is why setEditorData and setModelData
    // cast it to CustomSpinBox without a check.
    auto *editor = new LimitedSpinBox(parent);
    editor->setRange(m_minimum, m_maximum);
    return editor;
}

void CustomSpinDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // QVariant::toInt gives 0 for a value that is not a number, so such a cell opens at 0.
    static_cast<CustomSpinBox *>(editor)->setValue(index.model()->data(index, Qt::EditRole).toInt());
}

void CustomSpinDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    auto *box = static_cast<CustomSpinBox *>(editor);
    // interpretText turns the text still in the editor into its value, so what was typed reaches
    // the model rather than the last accepted value.
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
}

void CustomSpinDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &) const
{
    // The editor covers exactly the cell's rectangle.
    editor->setGeometry(option.rect);
}

CustomFloatSpinDelegate::CustomFloatSpinDelegate(float minimum, float maximum, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
}

QWidget *CustomFloatSpinDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                               const QModelIndex &) const
{
    auto *editor = new LimitedDoubleSpinBox(parent);
    // Two decimals and a step of 0.01 match the hundredths of a millimetre that the position is
    // written in.
    editor->setDecimals(2);
    editor->setSingleStep(0.01);
    // The range is taken from the members now, which is how setMinimum and setMaximum reach the
    // next editor.
    editor->setRange(m_minimum, m_maximum);
    return editor;
}

void CustomFloatSpinDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // The value passes through float before the editor gets it.
    static_cast<CustomDoubleSpinBox *>(editor)->setValue(index.model()->data(index, Qt::EditRole).toFloat());
}

void CustomFloatSpinDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                           const QModelIndex &index) const
{
    auto *box = static_cast<CustomDoubleSpinBox *>(editor);
    box->interpretText();
    model->setData(index, box->value(), Qt::EditRole);
}

void CustomFloatSpinDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                   const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

QString CustomFloatSpinDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    // Shows the cell in the view's locale with two decimals: 12.5 appears as "12.50", or "12,50"
    // in a locale with a decimal comma.
    return locale.toString(value.toDouble(), 'f', 2);
}

CustomLineEditDelegate::CustomLineEditDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QWidget *CustomLineEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &) const
{
    auto *editor = new CustomLineEdit(parent);
    editor->setClearButtonEnabled(true);
    return editor;
}

void CustomLineEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    static_cast<CustomLineEdit *>(editor)->setText(index.model()->data(index, Qt::EditRole).toString());
}

void CustomLineEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                          const QModelIndex &index) const
{
    // The text goes to the model as typed, with no trimming.
    model->setData(index, static_cast<CustomLineEdit *>(editor)->text(), Qt::EditRole);
}

void CustomLineEditDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                  const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
