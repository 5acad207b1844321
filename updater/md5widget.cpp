/*
 * Keeps the firmware path that is typed, dropped or picked, reads the file behind it through
 * FirmwareImage::load, and shows its MD5. Each change of the path text may trigger a reload and
 * ends with imageChanged, so listeners read image() afterwards. The MD5 line can be saved as a
 * checksum file.
 */
#include "md5widget.h"

#include "ui_md5widget.h"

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
    // A cancelled dialog returns an empty path and keeps the current one; setting the text runs
    // the text-changed slot, which loads the file.
    if (!path.isEmpty())
        ui->textEditFilePath->setPlainText(path);
}

void MD5Widget::on_textEditFilePath_textChanged()
{
    emit filePathChanged();
    const QString path = filePath();
    if (path.isEmpty()) {
        loaded = FirmwareImage();
        loadedPath.clear();
        ui->lEditMD5->clear();
        emit imageChanged();
        return;
    }
    const QFileInfo info(path);
    // baseName stops at the first dot: "fw.v2.bin" gives "fw", the name proposed on export.
    fileBaseName = info.baseName();
    lastDir = info.absolutePath();

    load(path);
    // An empty or oversized file opened fine; why it is not sent is the updater's to show.
    if (loaded.canBeSent())
        emit showMessage(QStringLiteral("File loaded successfully!"));
    else if (!info.isFile() || !info.isReadable())
        emit showMessage(QStringLiteral("Can not open the file!"));
    ui->lEditMD5->setText(loaded.md5);
    emit imageChanged();
}

void MD5Widget::load(const QString &path)
{
    // A path typed by hand changes with every keystroke: a file already read
    // is not read again while it stays the same.
    const QFileInfo info(path);
    // Only a sendable load is reused; a refused file is read again on every change, so a file
    // fixed on disk is picked up.
    if (loaded.canBeSent() && loadedPath == info.absoluteFilePath() && loadedSize == info.size()
        && loadedModified == info.lastModified())
        return;
    loaded = FirmwareImage::load(path);
    loadedPath = info.absoluteFilePath();
    loadedSize = info.size();
    loadedModified = info.lastModified();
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
    // The digest is written with nothing after it; a short write or a failed flush counts as
    // failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(digest) != digest.size() || !file.flush()) {
        emit showMessage(QStringLiteral("Can not write data to file!"));
        return;
    }
    file.close();
    emit showMessage(QStringLiteral("Md5 file saved successfully!"));
}
