#pragma once

#include "flashgate_global.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

namespace Ui {
class MD5Widget;
}

// The firmware file panel: its path, the MD5 digest of its contents, and an
// export of that digest (32 lowercase hex digits, nothing else) to a file.
class FLASHGATE_EXPORT MD5Widget : public QWidget
{
    Q_OBJECT

public:
    explicit MD5Widget(QWidget *parent = nullptr);
    ~MD5Widget() override;

    QString filePath() const;
    QString md5Text() const;

signals:
    void showMessage(const QString &msg);
    void filePathChanged();
    void MD5TextChanged();

private slots:
    void on_btnExport_clicked();
    void on_btnLoad_clicked();
    void on_textEditFilePath_textChanged();
    void on_lEditMD5_textChanged(const QString &arg1);

private:
    // Digest of the named regular file; empty when it cannot be read.
    QString digestOf(const QString &path);

    Ui::MD5Widget *ui;
    QString fileBaseName;
    QString lastDir;

    // The last file hashed: text changes that name it again (unchanged) reuse its digest.
    struct Hashed
    {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QString md5;
    } lastHashed;
};
