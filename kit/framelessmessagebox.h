#pragma once

#include "framelessdialog.h"
#include "paneware_global.h"
#include "passwordrecord.h"

#include <QMessageBox>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// A frameless message box. exec() returns QMessageBox::Yes when the operator confirms
// (in password mode only with a matching password), QMessageBox::Abort when he confirms
// with a wrong password and QMessageBox::Cancel otherwise.
//
// Password mode checks the entry against the box's own reference (setPassword), a password
// record checked by Paneware::verifyPassword, or, without one, against the default verifier
// the program installs; with neither, every entry is refused.
class PANEWARE_EXPORT FramelessMessageBox : public FramelessDialog
{
    Q_OBJECT

public:
    using PasswordVerifier = std::function<bool(const QString &)>;

    explicit FramelessMessageBox(QWidget *parent = nullptr);
    ~FramelessMessageBox() override;

    void setIcon(QMessageBox::Icon icon);
    QMessageBox::Icon icon() const { return m_icon; }

    void setText(const QString &text);
    QString text() const;

    void setInformativeText(const QString &text);
    QString informativeText() const;

    // Asks for a password before confirming.
    void setEncryptionMode(bool enabled);
    bool encryptionMode() const { return m_encryptionMode; }

    // The record of the entry this box expects (a salted hash, or plain text); an empty
    // text leaves the default verifier in charge.
    void setPassword(const QString &record);

    // The check used by boxes without a reference of their own. Installed once by the program.
    static void setDefaultPasswordVerifier(PasswordVerifier verifier);
    static bool hasDefaultPasswordVerifier();

    int exec() override;

public Q_SLOTS:
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void confirm();
    bool passwordAccepted(const QString &entry) const;
    void updateIconPixmap();
    void updateButtons();
    void retranslate();

    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    bool m_encryptionMode = false;
    QString m_password;
    QLabel *m_labelIcon;
    QLabel *m_labelText;
    QLabel *m_labelInformativeText;
    QLineEdit *m_lEditPassword;
    QPushButton *m_btnYes;
    QPushButton *m_btnCancel;
};
