#pragma once

#include "configcompare.h"
#include "configfile.h"
#include "framelessdialog.h"

#include <QString>

#include <functional>

namespace Ui {
class ConfigCompareDialog;
}

// A configuration file beside what the drive holds, before anything is
// written: counts, one row per setting with both values in their units, a
// check box for what is to be written, and after "Write" what became of each
// row. The same file may be set against a second file or the factory values
// to look at; nothing is written from those views. The drive itself is the
// caller's (ConfigImportPanel): it asks through writeRequested() and tells
// the outcome through showWriteProgress() and writeFinished().
class ConfigCompareDialog : public FramelessDialog
{
    Q_OBJECT

public:
    enum Column
    {
        CheckColumn,
        GroupColumn,
        NameColumn,
        OtherColumn, // the drive's value, or the other file's, or the factory value
        FileColumn,
        StatusColumn,
        ColumnCount,
    };
    enum class Side
    {
        Drive,
        OtherFile,
        Factory,
    };

    ConfigCompareDialog(const ConfigFile::Contents &file, const QString &path, const ConfigCompare &withDrive,
                        QWidget *parent = nullptr);
    ~ConfigCompareDialog() override;

    // What the table shows now; the drive's compare while writing.
    ConfigCompare &compare() { return m_shown; }
    Side side() const { return m_side; }
    // "Compare with another file…" asks it for a path; an empty one changes nothing.
    void setFileChooser(std::function<QString(QWidget *parent)> chooser)
    {
        m_chooseFile = std::move(chooser);
    }

    void showWriteProgress(const QString &line);
    // The write ran as far as it could; summary says how far and why it stopped.
    void writeFinished(const QString &summary);

    // Not while writing: the operator would no longer see what went through.
    void reject() override;

signals:
    void writeRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void fillSides();
    void sideChosen();
    void showCompare();
    void fillRow(int row);
    QString statusText(int row) const;
    void applyFilter();
    void itemChanged(int row, int column);
    void updateWriteButton();
    void writeClicked();

    Ui::ConfigCompareDialog *ui;
    ConfigFile::Contents m_file;
    QString m_path;
    ConfigCompare m_withDrive;
    ConfigCompare m_shown;
    Side m_side = Side::Drive;
    QString m_otherPath;
    std::function<QString(QWidget *parent)> m_chooseFile;
    bool m_writing = false;
    // Once written, the compare no longer says what the drive holds: a new
    // import compares afresh.
    bool m_written = false;
    bool m_filling = false;
};
