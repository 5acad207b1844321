/*
 * Dialog for one new setting value: setComponent records the kind and shows the matching stacked
 * page filled with the current value, the buttons end exec with QMessageBox codes, and values
 * turns the entry into register words. A text entry is held to the register space by limitText on
 * every change.
 */
#include "axovaluedialog.h"

#include "applogging.h"
#include "framelesshelper.h"
#include "parametertable.h"
#include "ui_axovaluedialog.h"

#include <QDebug>
#include <QMessageBox>

AXOValueDialog::AXOValueDialog(QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::AXOValueDialog)
{
    ui->setupUi(contentWidget());
    framelessHelper()->setWidgetResizable(false);
    // done with QMessageBox codes makes exec return Yes or Cancel rather than QDialog's Accepted
    // or Rejected, so callers compare with those codes.
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(QMessageBox::Yes); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(QMessageBox::Cancel); });
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &AXOValueDialog::limitText);
}

AXOValueDialog::~AXOValueDialog()
{
    delete ui;
}

void AXOValueDialog::setComponent(ComponentType type, const QVariant &current)
{
    m_type = type;
    ui->dclEditCurrentValue->setText(current.toString());
    switch (type) {
    case ComponentType_Combobox:
        ui->stackedWidget->setCurrentWidget(ui->pageComboBox);
        // findText gives -1 for a current text that is not in the list, which leaves no item
        // chosen; values then appends nothing.
        ui->comboBox->setCurrentIndex(
            ui->comboBox->findText(current.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
        break;
    case ComponentType_Spin:
        ui->stackedWidget->setCurrentWidget(ui->pageSpinBox);
        ui->spinBox->setValue(current.toInt());
        break;
    case ComponentType_DoubleSpin:
        ui->stackedWidget->setCurrentWidget(ui->pageDoubleSpinBox);
        ui->doubleSpinBox->setValue(current.toFloat());
        break;
    case ComponentType_LineEdit:
        ui->stackedWidget->setCurrentWidget(ui->pageLineEdit);
        ui->lineEdit->setText(current.toString());
        break;
    }
}

void AXOValueDialog::values(QList<int> &out) const
{
    switch (m_type) {
    case ComponentType_Combobox:
        if (ui->comboBox->currentIndex() >= 0)
            out.append(ui->comboBox->currentData(Qt::UserRole).toInt());
        break;
    case ComponentType_Spin:
        out.append(ui->spinBox->value());
        break;
    case ComponentType_DoubleSpin:
        // The spin box shows the stroke in display units; fromDisplay with the stroke unit gives
        // the integer that is written.
        out.append(Parameters::fromDisplay(Parameters::strokeUnit(), ui->doubleSpinBox->value()));
        break;
    case ComponentType_LineEdit: {
        // encodeText is asked for TextWords words, the space limitText keeps the text within.
        const QList<int> words = Parameters::encodeText(ui->lineEdit->text(), TextWords);
        qCDebug(lcWindow) << words;
        out.append(words);
        break;
    }
    }
}

QComboBox *AXOValueDialog::comboBox() const
{
    return ui->comboBox;
}

QSpinBox *AXOValueDialog::spinBox() const
{
    return ui->spinBox;
}

// Typing or pasting stops at what the registers hold, never inside a character.
void AXOValueDialog::limitText(const QString &text)
{
    // Two bytes per word, so ten bytes with TextWords 5; setText emits textChanged again, and that
    // second call finds the text fitting and stops.
    const QString fitting = Parameters::fitUtf8(text, 2 * TextWords);
    if (fitting.size() != text.size())
        ui->lineEdit->setText(fitting);
}
