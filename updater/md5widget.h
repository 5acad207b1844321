#pragma once

#include "firmwareimage.h"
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
    // The file as it was read when its digest was shown: what the updater sends.
    const FirmwareImage &image() const { return loaded; }

signals:
    void showMessage(const QString &msg);
    void filePathChanged();
    void MD5TextChanged();
    // After every change of the path text, once the file has been read (or refused).
    void imageChanged();

private slots:
    void on_btnExport_clicked();
    void on_btnLoad_clicked();
    void on_textEditFilePath_textChanged();
    void on_lEditMD5_textChanged(const QString &arg1);

private:
    // Reads the file named by path, unless it is the one already loaded and unchanged.
    void load(const QString &path);

    Ui::MD5Widget *ui;
    QString fileBaseName;
    QString lastDir;

    // The file read last, with what identified it then: a text change naming
    // it again, unchanged, does not read it again.
    FirmwareImage loaded;
    QString loadedPath;
    qint64 loadedSize = -1;
    QDateTime loadedModified;
};
