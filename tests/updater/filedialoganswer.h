#pragma once

// Answers the next modal file dialog the way an operator would, from a timer
// inside the dialog's own event loop.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <memory>

struct FileDialogAnswer
{
    QString proposed; // the file the dialog offered
    bool seen = false;
};

// answer: the file to pick; empty cancels the dialog.
inline std::shared_ptr<FileDialogAnswer> answerFileDialog(const QString &answer)
{
    auto result = std::make_shared<FileDialogAnswer>();
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, result, answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        result->seen = true;
        result->proposed = dialog->selectedFiles().value(0);
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        // selectFile() leaves the name field alone while it has the focus.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(answer);
        else
            dialog->selectFile(answer);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start();
    return result;
}
