#pragma once

#include <QStyledItemDelegate>

// Editors of the point table's cells. Each places its editor on the cell.

// Integer cells: a spin box over [minimum, maximum].
class CustomSpinDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CustomSpinDelegate(int minimum, int maximum, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    int m_minimum;
    int m_maximum;
};

// Millimetre cells: two decimals, step 0.01. A new range applies to the next editor.
class CustomFloatSpinDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    CustomFloatSpinDelegate(float minimum, float maximum, QObject *parent = nullptr);

    void setMinimum(float minimum) { m_minimum = minimum; }
    void setMaximum(float maximum) { m_maximum = maximum; }
    float minimum() const { return m_minimum; }
    float maximum() const { return m_maximum; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // Millimetres with two decimals, as the editor shows them.
    QString displayText(const QVariant &value, const QLocale &locale) const override;

private:
    float m_minimum;
    float m_maximum;
};

// Free text cells: a line edit with a clear button.
class CustomLineEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CustomLineEditDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
