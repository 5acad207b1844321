/*
 * Spin boxes that accept a number past their range while it is typed and clamp it when the text is
 * fixed up. validate asks the base first; only text the base calls Invalid, whose bare number
 * parses and lies outside the range, is turned into Intermediate so the keystroke stays. fixup
 * then replaces a parsed number with the nearest limit and hands anything else to the base.
 */
#include "limitedspinbox.h"

#include <QLocale>

#include <optional>

namespace {

// With a suffix " mm", "1,234 mm" becomes "1234" in a locale that groups with commas.
QString bareNumber(const QAbstractSpinBox &box, const QString &prefix, const QString &suffix, QString text)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    text = text.trimmed();
    text.remove(box.locale().groupSeparator());
    return text;
}

std::optional<double> numberOf(const QAbstractSpinBox &box, const QString &text)
{
    bool ok = false;
    // std::nullopt marks text the locale does not read as a number.
    const double value = box.locale().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

LimitedSpinBox::LimitedSpinBox(QWidget *parent)
    : CustomSpinBox(parent)
{
}

QValidator::State LimitedSpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = CustomSpinBox::validate(text, pos);
    if (state != QValidator::Invalid)
        return state;
    bool ok = false;
    const qlonglong value = locale().toLongLong(bareNumber(*this, prefix(), suffix(), text), &ok);
    // Range 0 to 20 and "25" typed: the base says Invalid, 25 > 20, so Intermediate keeps the
    // text.
    return ok && (value < minimum() || value > maximum()) ? QValidator::Intermediate : state;
}

void LimitedSpinBox::fixup(QString &text) const
{
    bool ok = false;
    const qlonglong value = locale().toLongLong(bareNumber(*this, prefix(), suffix(), text), &ok);
    if (!ok) {
        CustomSpinBox::fixup(text);
        return;
    }
    // Bounded before the int cast, so even a huge typed number fits: "25" becomes "20".
    text
        = prefix() + textFromValue(int(qBound(qlonglong(minimum()), value, qlonglong(maximum())))) + suffix();
}

LimitedDoubleSpinBox::LimitedDoubleSpinBox(QWidget *parent)
    : CustomDoubleSpinBox(parent)
{
}

QValidator::State LimitedDoubleSpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = CustomDoubleSpinBox::validate(text, pos);
    if (state != QValidator::Invalid)
        return state;
    const auto value = numberOf(*this, bareNumber(*this, prefix(), suffix(), text));
    // A number the base rejects that lies inside the range stays Invalid.
    return value && (*value < minimum() || *value > maximum()) ? QValidator::Intermediate : state;
}

void LimitedDoubleSpinBox::fixup(QString &text) const
{
    const auto value = numberOf(*this, bareNumber(*this, prefix(), suffix(), text));
    if (!value) {
        CustomDoubleSpinBox::fixup(text);
        return;
    }
    // With two decimals and a maximum of 100, "150.5" becomes "100.00".
    text = prefix() + textFromValue(qBound(minimum(), *value, maximum())) + suffix();
}
