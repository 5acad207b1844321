/*
 * Implements the kit's thin widget subclasses, most of which only forward their constructors to
 * the Qt base class. The two spin boxes share showsAlready: each setValue first bounds the value,
 * and for doubles also rounds it, the way the base box would, then skips the base call when the
 * box already holds that value with its text on show. The combo box swaps in a styled delegate,
 * and the text edit turns a dropped local file into its path as plain text.
 */
#include "customcheckbox.h"
#include "customcombobox.h"
#include "customdoublespinbox.h"
#include "customlabel.h"
#include "customlineedit.h"
#include "custompushbutton.h"
#include "customradiobutton.h"
#include "customslider.h"
#include "customspinbox.h"
#include "customstatusbar.h"
#include "customtextedit.h"
#include "customtoolbutton.h"

#include <QMimeData>
#include <QStyledItemDelegate>
#include <QUrl>

namespace {

// Whether setting value (already rounded and bounded as the box would) would
// leave the box as it is: same value and its text on show. A cleared box or
// one holding the operator's unfinished typing still gets the value's text.
template<typename Box, typename Value>
bool showsAlready(const Box &box, Value value, const QString &valueText)
{
    // A different value always goes through to the base setter, which rewrites the text itself.
    if (value != box.value())
        return false;
    // At the minimum, a special value text, if set, replaces the number, so that is what the box
    // would show: with minimum 0 and special text "Auto" the box must show "Auto", not prefix +
    // "0" + suffix.
    const QString shown = value == box.minimum() && !box.specialValueText().isEmpty()
        ? box.specialValueText()
        : box.prefix() + valueText + box.suffix();
    return box.text() == shown;
}

} // namespace

CustomSpinBox::CustomSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
}

void CustomSpinBox::setValue(int value)
{
    // Bounded first so an out-of-range call that would clamp to the current value is also skipped,
    // e.g. 150 on a box already at its maximum 100; the base call still gets the raw value and
    // clamps it itself.
    const int bounded = qBound(minimum(), value, maximum());
    if (showsAlready(*this, bounded, textFromValue(bounded)))
        return;
    QSpinBox::setValue(value);
}

CustomDoubleSpinBox::CustomDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

void CustomDoubleSpinBox::setValue(double value)
{
    // QDoubleSpinBox keeps the value rounded to its decimals this way.
    const double rounded = QString::number(value, 'f', decimals()).toDouble();
    // Example: with 2 decimals, 3.14159 becomes 3.14 and is then held within the range before it
    // is compared with the box's value.
    const double bounded = qBound(minimum(), rounded, maximum());
    if (showsAlready(*this, bounded, textFromValue(bounded)))
        return;
    QDoubleSpinBox::setValue(value);
}

CustomPushButton::CustomPushButton(QWidget *parent)
    : QPushButton(parent)
{
}

CustomPushButton::CustomPushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

CustomToolButton::CustomToolButton(QWidget *parent)
    : QToolButton(parent)
{
}

CustomRadioButton::CustomRadioButton(QWidget *parent)
    : QRadioButton(parent)
{
}

CustomRadioButton::CustomRadioButton(const QString &text, QWidget *parent)
    : QRadioButton(text, parent)
{
}

CustomCheckBox::CustomCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
}

CustomCheckBox::CustomCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

CustomSlider::CustomSlider(QWidget *parent)
    : QSlider(parent)
{
}

CustomSlider::CustomSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

CustomLabel::CustomLabel(QWidget *parent)
    : QLabel(parent)
{
}

CustomLabel::CustomLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

CustomLineEdit::CustomLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

CustomLineEdit::CustomLineEdit(const QString &text, QWidget *parent)
    : QLineEdit(text, parent)
{
}

CustomStatusBar::CustomStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
}

CustomComboBox::CustomComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The styled delegate lets the style sheet reach the items of the drop-down list.
    setItemDelegate(new QStyledItemDelegate(this));
}

CustomTextEdit::CustomTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
}

bool CustomTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Any URL drop is accepted here, not only file drops; insertFromMimeData decides what a
    // non-file URL becomes.
    return source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
}

void CustomTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasUrls()) {
        const QList<QUrl> urls = source->urls();
        for (const QUrl &url : urls) {
            // Only the first local file counts, and its path replaces the whole text rather than
            // going in at the cursor; if no URL is a local file, the base class inserts the data
            // as usual.
            if (url.isLocalFile()) {
                setPlainText(url.toLocalFile());
                return;
            }
        }
    }
    QTextEdit::insertFromMimeData(source);
}
