#pragma once

#include "parametertable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class QWidget;

// The widgets of the parameter pages, each bound to its parameter in the
// parameter table: they are filled from a region's words and read back into
// a group's block write. The window only hands results and groups over.
class ParameterPages
{
public:
    // Finds the bound widgets among the window's children by object name.
    explicit ParameterPages(QWidget *window);

    // Spin boxes take their parameter's range; code combo boxes their codes.
    void setUp() const;
    // Shows what a result of the region holds; regions without bound widgets
    // change nothing.
    void fill(int region, const unsigned short *regionWords) const;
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

    void bind(const QHash<QString, QWidget *> &named, const QString &key, const QString &widgetName,
              Kind kind, int match = 0);
    void show(const Binding &binding, int value) const;
    int widgetValue(const Parameters::Parameter &parameter) const;

    QVector<Binding> bindings;
};
