#include "md5widget.h"

#include "ui_md5widget.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

MD5Widget::MD5Widget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MD5Widget)
{
    ui->setupUi(this);
    ui->textEditFilePath->setAcceptDrops(true);
}

MD5Widget::~MD5Widget()
{
    delete ui;
}

QString MD5Widget::filePath() const
{
    return ui->textEditFilePath->toPlainText();
}

QString MD5Widget::md5Text() const
{
    return ui->lEditMD5->text();
}

void MD5Widget::on_btnLoad_clicked()
{
    const QString path = QDir::toNativeSeparators(
        QFileDialog::getOpenFileName(this, tr("Load File"), lastDir, tr("AXO Driver(*.bin)")));
    if (!path.isEmpty())
        ui->textEditFilePath->setPlainText(path);
}

void MD5Widget::on_textEditFilePath_textChanged()
{
    emit filePathChanged();
    const QString path = filePath();
    if (path.isEmpty()) {
        ui->lEditMD5->clear();
        return;
    }
    const QFileInfo info(path);
    fileBaseName = info.baseName();
    lastDir = info.absolutePath();

    const QString md5 = digestOf(path);
    if (md5.isEmpty()) {
        emit showMessage(QStringLiteral("Can not open the file!"));
        ui->lEditMD5->clear();
        return;
    }
    emit showMessage(QStringLiteral("File loaded successfully!"));
    ui->lEditMD5->setText(md5);
}

QString MD5Widget::digestOf(const QString &path)
{
    // A path typed by hand changes with every keystroke: only a complete name
    // of a regular file is opened, and one already hashed is not read again.
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    if (lastHashed.path == info.absoluteFilePath() && lastHashed.size == info.size()
        && lastHashed.modified == info.lastModified())
        return lastHashed.md5;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    file.close();
    lastHashed = { info.absoluteFilePath(), info.size(), info.lastModified(),
                   QString::fromLatin1(hash.result().toHex()) };
    return lastHashed.md5;
}

void MD5Widget::on_lEditMD5_textChanged(const QString &arg1)
{
    Q_UNUSED(arg1)
    emit MD5TextChanged();
}

void MD5Widget::on_btnExport_clicked()
{
    const QString proposed = QDir(lastDir).absoluteFilePath(fileBaseName);
    const QString path = QDir::toNativeSeparators(
        QFileDialog::getSaveFileName(this, tr("Save File"), proposed, tr("AXO MD5(*.md5)")));
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray digest = md5Text().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(digest) != digest.size() || !file.flush()) {
        emit showMessage(QStringLiteral("Can not write data to file!"));
        return;
    }
    file.close();
    emit showMessage(QStringLiteral("Md5 file saved successfully!"));
}
