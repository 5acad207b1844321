#pragma once

#include "parametertable.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class QWidget;

// The widgets of the parameter pages, each bound to its parameter in the
// parameter table: they are filled from a region's words and read back into
// a group's block write. The window only hands results and groups over.
//
// A field whose value, as the drive reported it, differs from the
// parameter's factory value carries a strip over its left edge (the widget
// "factoryMark", coloured by the style sheet) and a tooltip naming the
// factory value; a choice shown by several buttons is marked once, on its
// group box.
class ParameterPages
{
    Q_DECLARE_TR_FUNCTIONS(AXOControlWindow)

public:
    // Finds the bound widgets among the window's children by object name.
    explicit ParameterPages(QWidget *window);

    // Spin boxes take their parameter's range; code combo boxes their codes.
    void setUp() const;
    // Shows what a result of the region holds and marks what differs from
    // the factory values; regions without bound widgets change nothing. Only
    // the drive's words come here: a value typed but not set is not compared.
    void fill(int region, const unsigned short *regionWords);
    // A field left showing nothing (after a lost connection) loses its mark.
    void unmarkEmptyFields();
    // The marks' tooltips in the current language.
    void retranslateMarks();
    // Only the code texts of the region (after a language change), and only
    // in fields that show something already.
    void refillCodeTexts(int region, const unsigned short *regionWords) const;
    void retranslateCombos() const;
    // The words of the group's block write as the widgets hold them.
    QList<int> blockWords(Parameters::Group group) const;
    // Code combo boxes of the group's block write that have no current item
    // (the drive reported a code none of them carries): their word would be
    // made up, so the write must not go out.
    QList<QWidget *> unchosenCodes(Parameters::Group group) const;

    // A code's translated name; empty for a code outside the list.
    static QString codeText(Parameters::CodeList list, int code);
    static QString codeText(const Parameters::Code &code);

private:
    enum class Kind
    {
        Number, // spin box
        CodeText, // text field showing the code's name
        ComboCode, // combo box whose items carry the codes
        Checked, // check or radio button, checked when the value matches
    };
    static constexpr int NonZero = -1;

    struct Binding
    {
        const Parameters::Parameter *parameter;
        QWidget *widget;
        Kind kind;
        int match; // Checked: the value that checks it, or NonZero
    };

    struct FactoryMark
    {
        const Parameters::Parameter *parameter;
        QWidget *target; // the field, or the group box of a choice
        QString ownToolTip; // given back when the mark goes
        bool marked = false;
        QWidget *strip = nullptr; // made on the first mark, beside target
    };

    void bind(const QHash<QString, QWidget *> &named, const QString &key, const QString &widgetName,
              Kind kind, int match = 0);
    void addMarks();
    void setMarked(FactoryMark &mark, bool marked);
    bool showsValue(const FactoryMark &mark) const;
    QString factoryText(const Parameters::Parameter &parameter) const;
    void show(const Binding &binding, int value) const;
    int widgetValue(const Parameters::Parameter &parameter) const;

    QVector<Binding> bindings;
    QVector<FactoryMark> marks;
};
