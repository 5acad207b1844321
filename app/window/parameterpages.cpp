/*
 * Binds configuration parameters, looked up by key, to the widgets of the parameter pages, and
 * carries values between those widgets and register words. The constructor finds the window's
 * widgets by object name once. It records a Binding for each pair, with how the value is shown:
 * number box, code text, combo of codes, or checkable button matching a value. It then adds a
 * factory mark entry for each parameter with a factory value. setUp gives the spin boxes their
 * ranges and fills the combos. fill shows one region's words in its widgets and marks fields that
 * differ from the factory value. widgetValue, blockWords and unchosenCodes read the widgets back
 * for writing.
 */
#include "parameterpages.h"

#include "configcompare.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QWidget>

#include <algorithm>

using namespace Parameters;

namespace {

// One walk over the window's hundreds of widgets in place of one per bound field.
QHash<QString, QWidget *> widgetsByName(const QWidget *window)
{
    // Unnamed widgets are skipped, and a repeated name keeps the first widget found.
    QHash<QString, QWidget *> named;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (!name.isEmpty() && !named.contains(name))
            named.insert(name, widget);
    }
    return named;
}

// What a choice button stands for: its own text, else that of the button
// beside it (the mode indicators are bare boxes next to their buttons).
QString choiceText(QAbstractButton *button)
{
    if (!button->text().isEmpty())
        return button->text();
    // Only a button placed in its parent's grid layout can borrow a text. Columns of its row are
    // scanned left to right, and the first button there with text wins; the bare box itself has
    // none, so it is passed over.
    auto *grid
        = button->parentWidget() ? qobject_cast<QGridLayout *>(button->parentWidget()->layout()) : nullptr;
    const int index = grid ? grid->indexOf(button) : -1;
    if (index < 0)
        return QString();
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    for (int c = 0; c < grid->columnCount(); ++c) {
        QLayoutItem *item = grid->itemAtPosition(row, c);
        auto *beside = item ? qobject_cast<QAbstractButton *>(item->widget()) : nullptr;
        if (beside && !beside->text().isEmpty())
            return beside->text();
    }
    return QString();
}

// The mark over a field's left edge: a widget of its own beside the field,
// outside any layout, so nothing moves and the field is not styled again (a
// style sheet pass on one field drops the font it inherits from the window;
// a child of a combo box is not drawn by the style sheet).
class FactoryMarkStrip : public QFrame
{
public:
    // Parented to the field's parent, so the strip is a sibling laid over the field's left edge in
    // the same coordinates.
    explicit FactoryMarkStrip(QWidget *field)
        : QFrame(field->parentWidget())
        , field(field)
    {
        setObjectName(QStringLiteral("factoryMark"));
        // Clicks and hovers pass through the strip to the field below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        field->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == field && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            follow();
        // Always false, so the field still handles its own resize and move.
        return false;
    }

private:
    static constexpr int Width = 4;

    // A group box's frame starts below the middle of its title.
    int frameTop() const
    {
        auto *box = qobject_cast<QGroupBox *>(field);
        if (!box)
            return 0;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        return box->style()
            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box)
            .top();
    }

    void follow()
    {
        const int top = frameTop();
        // For example, a field at (10, 20) that is 30 high with a frame top of 8 gets a strip at
        // (10, 28) that is 4 wide and 22 high.
        setGeometry(field->x(), field->y() + top, Width, field->height() - top);
        // Raised again on each follow so the sibling field is never drawn over it.
        raise();
    }

    QWidget *field;
};

} // namespace

ParameterPages::ParameterPages(QWidget *window)
{
    const QHash<QString, QWidget *> named = widgetsByName(window);
    // Each pair is a parameter key and the object name of the spin box that shows it.
    const QList<QPair<const char *, const char *>> numbers = {
        { "Motor Pos Min", "sBoxMotorPositionMin" },
        { "Motor Pos Max", "sBoxMotorPositionMax" },
        { "Motor Speed Max", "sBoxMotorSpeedMax" },
        { "Motor Current Max", "sBoxMotorCurrentMax" },
        { "Motor Acc Max", "sBoxMotorAccMax" },
        { "Motor Dec Max", "sBoxMotorDecMax" },
        { "Motor Zero Distance", "sBoxMotorZeroDistance" },
        { "Motor Zero Speed", "sBoxMotorZeroSpeed" },
        { "Motor Zero Current", "sBoxMotorZeroCurrent" },
        { "Motor Zero Acc", "sBoxMotorZeroAcc" },
        { "Motor Zero Dec", "sBoxMotorZeroDec" },
        { "P", "sBoxPID_P" },
        { "I", "sBoxPID_I" },
        { "D", "sBoxPID_D" },
        { "LPF1", "sBoxPID_LPF1" },
        { "LPF2", "sBoxPID_LPF2" },
        { "Uimax", "sBoxPID_Uimax" },
        { "Uimin", "sBoxPID_Uimin" },
        { "Stroke Mapping Min", "sBoxStrokeMappingMin" },
        { "Stroke Mapping Max", "sBoxStrokeMappingMax" },
        { "Pos Bias", "sBoxPositionBias" },
        { "Force Bias", "sBoxForceBias" },
        { "Zero Offset", "sBoxZeroOffset" },
        { "Zero Offset Timeout", "sBoxOffsetTimeout" },
        { "Overtemp Threshold", "sBoxTempThreshold" },
        { "Pos Reached Delay", "sBoxPosReachedDelay" },
        { "Zero Reached Timeout", "sBoxZeroReachedTimeout" },
        { "DI Win Time", "sBoxDIWinTime" },
        { "DO Win Time", "sBoxDOWinTime" },
        { "Config Slave ID", "sBoxConfigSlaveID" },
        { "Response Cycle", "sBoxConfigReponseCycle" },
    };
    for (const auto &number : numbers)
        bind(named, QLatin1String(number.first), QLatin1String(number.second), Kind::Number);

    bind(named, QStringLiteral("Digital IO Mode"), QStringLiteral("dclEditDIOMode"), Kind::CodeText);
    // For n = 1 this binds "Func DI 1" to dclEditFuncDI1 and "Logic DO 1" to dclEditLogicDO1, and
    // so on for each channel. All of them show code names as text.
    for (int n = 1; n <= RegisterMap::DigitalChannels; ++n) {
        for (const char *io : { "DI", "DO" }) {
            const QString suffix = QLatin1String(io) + QStringLiteral(" %1").arg(n);
            const QString field = QLatin1String(io) + QString::number(n);
            bind(named, QStringLiteral("Func ") + suffix, QStringLiteral("dclEditFunc") + field,
                 Kind::CodeText);
            bind(named, QStringLiteral("Logic ") + suffix, QStringLiteral("dclEditLogic") + field,
                 Kind::CodeText);
        }
    }

    bind(named, QStringLiteral("Config Baud"), QStringLiteral("cBoxConfigBaud"), Kind::ComboCode);
    bind(named, QStringLiteral("Config Data Format"), QStringLiteral("cBoxConfigDataFormat"),
         Kind::ComboCode);

    // Several buttons per parameter, each with the value it stands for; NonZero matches any value
    // but 0.
    const QList<std::tuple<const char *, const char *, int>> checked = {
        { "Motor Zero Mode", "statusBoxMotorZeroModeForce", 0 },
        { "Motor Zero Mode", "statusBoxMotorZeroModeCondition", 1 },
        { "Motor Zero Auto", "statusBoxMotorZeroManual", 0 },
        { "Motor Zero Auto", "statusBoxMotorZeroAuto", 1 },
        { "Motor Direction", "statusBoxMotorDirection1", 0 },
        { "Motor Direction", "statusBoxMotorDirection2", NonZero },
        { "Motor Movement Mode", "statusBoxMovementAbsolute", 0 },
        { "Motor Movement Mode", "statusBoxMovementIncremental", NonZero },
        { "Motor Lock Rotor Mode", "statusBoxLRH1", 0 },
        { "Motor Lock Rotor Mode", "statusBoxLRH2", 1 },
        { "Motor Lock Rotor Mode", "statusBoxLRH3", 2 },
        // The radio that says "on" is listed first: the group's "Set" reads it.
        { "Build-in Auto Run", "radioBtnAutoRunEnable", 1 },
        { "Build-in Auto Run", "radioBtnAutoRunDisable", 0 },
    };
    for (const auto &[key, name, match] : checked)
        bind(named, QLatin1String(key), QLatin1String(name), Kind::Checked, match);
    // Marks are made after the last bind, since addMarks only walks existing bindings.
    addMarks();
}

void ParameterPages::addMarks()
{
    for (const Binding &b : bindings) {
        const Parameter *parameter = b.parameter;
        // Parameters with no factory value, and text-encoded ones, get no mark.
        if (!parameter->factory.isValid() || parameter->encoding == Encoding::Text)
            continue;
        // One mark per parameter, even when several buttons are bound to it.
        if (std::any_of(marks.cbegin(), marks.cend(),
                        [parameter](const FactoryMark &mark) { return mark.parameter == parameter; }))
            continue;
        // A checked choice is marked on its parent, so choices that share a parent show one strip
        // for the group. Other kinds are marked on the field itself.
        QWidget *target
            = b.kind == Kind::Checked && b.widget->parentWidget() ? b.widget->parentWidget() : b.widget;
        // No strip and not marked yet: the strip is created the first time the mark turns on.
        marks.append({ parameter, target, QString(), false });
    }
}

void ParameterPages::bind(const QHash<QString, QWidget *> &named, const QString &key,
                          const QString &widgetName, Kind kind, int match)
{
    const Parameter *parameter = byKey(key);
    QWidget *widget = named.value(widgetName);
    // A key or widget name that does not resolve stops debug builds. Release builds skip that pair
    // and bind the rest.
    Q_ASSERT_X(parameter && widget, "ParameterPages", qPrintable(key + QLatin1Char('/') + widgetName));
    if (parameter && widget)
        bindings.append({ parameter, widget, kind, match });
}

void ParameterPages::setUp() const
{
    for (const Binding &b : bindings) {
        if (b.kind == Kind::Number) {
            static_cast<QSpinBox *>(b.widget)->setRange(b.parameter->minimum, b.parameter->maximum);
        } else if (b.kind == Kind::ComboCode) {
            auto *combo = static_cast<QComboBox *>(b.widget);
            // Cleared first so setUp can run again without duplicate items. Each item's data is
            // its code number, which show and widgetValue use.
            combo->clear();
            for (const Code &code : codes(b.parameter->codes))
                combo->addItem(codeText(code), code.code);
        }
    }
}

void ParameterPages::show(const Binding &b, int value) const
{
    switch (b.kind) {
    case Kind::Number:
        static_cast<QSpinBox *>(b.widget)->setValue(value);
        break;
    case Kind::CodeText:
        static_cast<QLineEdit *>(b.widget)->setText(codeText(b.parameter->codes, value));
        break;
    case Kind::ComboCode: {
        auto *combo = static_cast<QComboBox *>(b.widget);
        // A value that is not among the codes finds no item, and index -1 leaves the combo with no
        // selection; unchosenCodes later reports it.
        combo->setCurrentIndex(combo->findData(value));
        break;
    }
    case Kind::Checked:
        // For example, Motor Lock Rotor Mode 2 checks statusBoxLRH3 only, and Motor Direction 5
        // checks statusBoxMotorDirection2 only.
        static_cast<QAbstractButton *>(b.widget)->setChecked(b.match == NonZero ? value != 0
                                                                                : value == b.match);
        break;
    }
}

void ParameterPages::fill(int region, const unsigned short *regionWords)
{
    for (const Binding &b : bindings) {
        // regionWords holds only this region's words, so bindings of other regions are left as
        // they are.
        if (RegisterMap::regionOf(b.parameter->address) == region)
            show(b, value(*b.parameter, regionWords));
    }
    for (FactoryMark &mark : marks) {
        if (RegisterMap::regionOf(mark.parameter->address) == region)
            setMarked(mark, value(*mark.parameter, regionWords) != mark.parameter->factory.toInt());
    }
}

void ParameterPages::setMarked(FactoryMark &mark, bool marked)
{
    // Returning on no change means ownToolTip is captured only when a mark turns on. It is never
    // overwritten by the factory tooltip.
    if (mark.marked == marked)
        return;
    mark.marked = marked;
    if (marked)
        mark.ownToolTip = mark.target->toolTip();
    mark.target->setToolTip(marked ? tr("Factory value: %1").arg(factoryText(*mark.parameter))
                                   : mark.ownToolTip);
    if (!mark.strip)
        mark.strip = new FactoryMarkStrip(mark.target);
    mark.strip->setVisible(marked);
}

bool ParameterPages::showsValue(const FactoryMark &mark) const
{
    bool anyChecked = false;
    for (const Binding &b : bindings) {
        if (b.parameter != mark.parameter)
            continue;
        if (b.kind == Kind::CodeText)
            return !static_cast<QLineEdit *>(b.widget)->text().isEmpty();
        if (b.kind != Kind::Checked)
            return true;
        anyChecked = anyChecked || static_cast<QAbstractButton *>(b.widget)->isChecked();
    }
    return anyChecked;
}

void ParameterPages::unmarkEmptyFields()
{
    // Meant for after fields are emptied: a mark stays only where the field still shows something.
    for (FactoryMark &mark : marks) {
        if (mark.marked && !showsValue(mark))
            setMarked(mark, false);
    }
}

void ParameterPages::retranslateMarks()
{
    for (const FactoryMark &mark : marks) {
        if (mark.marked)
            mark.target->setToolTip(tr("Factory value: %1").arg(factoryText(*mark.parameter)));
    }
}

QString ParameterPages::factoryText(const Parameter &parameter) const
{
    const int factory = parameter.factory.toInt();
    for (const Binding &b : bindings) {
        if (b.parameter != &parameter || b.kind != Kind::Checked)
            continue;
        // The text of a choice button is preferred. For example, a factory Motor Zero Mode of 1
        // gives the text of the Condition indicator, or of the button beside it.
        if (b.match == NonZero ? factory != 0 : factory == b.match) {
            const QString text = choiceText(static_cast<QAbstractButton *>(b.widget));
            if (!text.isEmpty())
                return text;
        }
    }
    QString text = ConfigCompare::shown(parameter, ConfigCompare::factoryWords(parameter));
    // The field counts in register units: its number beside the converted one.
    if (parameter.scale != 1 && parameter.codes == CodeList::None)
        text += QStringLiteral(" (%1)").arg(factory);
    return text;
}

void ParameterPages::refillCodeTexts(int region, const unsigned short *regionWords) const
{
    for (const Binding &b : bindings) {
        // As with the multi-position names, only code texts that already show something are
        // refilled in the new language.
        if (b.kind == Kind::CodeText && RegisterMap::regionOf(b.parameter->address) == region
            && !static_cast<QLineEdit *>(b.widget)->text().isEmpty())
            show(b, value(*b.parameter, regionWords));
    }
}

void ParameterPages::retranslateCombos() const
{
    for (const Binding &b : bindings) {
        if (b.kind != Kind::ComboCode)
            continue;
        auto *combo = static_cast<QComboBox *>(b.widget);
        for (int i = 0; i < combo->count(); ++i) {
            // Items keep their place and data, so the selection survives. An item whose code is no
            // longer found keeps its old text.
            if (const Code *code = findCode(b.parameter->codes, combo->itemData(i).toInt()))
                combo->setItemText(i, codeText(*code));
        }
    }
}

int ParameterPages::widgetValue(const Parameter &parameter) const
{
    for (const Binding &b : bindings) {
        if (b.parameter != &parameter)
            continue;
        switch (b.kind) {
        case Kind::Number:
            return static_cast<QSpinBox *>(b.widget)->value();
        case Kind::ComboCode:
            return static_cast<QComboBox *>(b.widget)->currentData().toInt();
        case Kind::Checked:
            // The first binding of the parameter decides. For Build-in Auto Run that is the Enable
            // radio: checked gives 1, unchecked gives 1 - 1 = 0.
            return static_cast<QAbstractButton *>(b.widget)->isChecked() ? b.match : 1 - b.match;
        case Kind::CodeText:
            // Code text fields are display only, so the search goes on. A parameter with no
            // readable widget gives 0.
            break;
        }
    }
    return 0;
}

QList<int> ParameterPages::blockWords(Group group) const
{
    // Each parameter's value in the group's block is taken from its widget through widgetValue.
    return Parameters::blockWords(group, [this](const Parameter &p) { return widgetValue(p); });
}

QList<QWidget *> ParameterPages::unchosenCodes(Group group) const
{
    QList<QWidget *> unchosen;
    // The block walk is used only to visit the group's parameters, and its words are thrown away.
    // Each bound combo with no current item is collected.
    Parameters::blockWords(group, [this, &unchosen](const Parameter &p) {
        for (const Binding &b : bindings) {
            if (b.parameter == &p && b.kind == Kind::ComboCode
                && static_cast<QComboBox *>(b.widget)->currentIndex() < 0)
                unchosen.append(b.widget);
        }
        return 0;
    });
    return unchosen;
}

QString ParameterPages::codeText(CodeList list, int code)
{
    const Code *found = findCode(list, code);
    return found ? codeText(*found) : QString();
}

QString ParameterPages::codeText(const Code &code)
{
    // Translated under the window's context with the code's disambiguation, so code texts share
    // the window's translations.
    return QCoreApplication::translate("AXOControlWindow", code.text, code.disambiguation);
}
