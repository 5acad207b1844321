// The teach dialog: what it shows of the drive's motion command, and what
// "Ok" hands back.
#include "axopointteachdialog.h"
#include "customdoublespinbox.h"
#include "customspinbox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// Registers the struct with the meta-type system so it can be a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(PointTeachData)

class TestPointTeachDialog : public QObject
{
    Q_OBJECT

private slots:
    void shownClampedAndReturned_data();
    void shownClampedAndReturned();
    void closingResults_data();
    void closingResults();

private:
    // Builds teach data with a stroke of 1.5 to 42.5 and fixed force, acc and dec, so each row
    // varies only the position and speed.
    static PointTeachData data(float position, int speed)
    {
        PointTeachData d;
        d.positionMin = 1.5f;
        d.positionMax = 42.5f;
        d.position = position;
        d.speed = speed;
        d.force = 30;
        d.acc = 40;
        d.dec = 50;
        return d;
    }
};

void TestPointTeachDialog::shownClampedAndReturned_data()
{
    QTest::addColumn<PointTeachData>("teach");
    QTest::addColumn<double>("shownPosition");
    QTest::addColumn<int>("shownSpeed");
    QTest::addColumn<QList<int>>("values");
    // The shown position is clamped to the stroke and the shown speed to 1..100 (0 becomes 1, 150
    // becomes 100). teachValues gives the position in hundredths over two words, followed by
    // speed, force, acc and dec.
    QTest::newRow("inside the stroke")
        << data(12.34f, 60) << 12.34 << 60 << QList<int> { 0, 1234, 60, 30, 40, 50 };
    QTest::newRow("below the stroke") << data(-3.0f, 0) << 1.5 << 1 << QList<int> { 0, 150, 1, 30, 40, 50 };
    QTest::newRow("above the stroke")
        << data(700.0f, 150) << 42.5 << 100 << QList<int> { 0, 4250, 100, 30, 40, 50 };
    // 7.009 is shown as 7.01 and handed back as 701 hundredths.
    QTest::newRow("three decimals") << data(7.009f, 5) << 7.01 << 5 << QList<int> { 0, 701, 5, 30, 40, 50 };
}

void TestPointTeachDialog::shownClampedAndReturned()
{
    QFETCH(PointTeachData, teach);
    QFETCH(double, shownPosition);
    QFETCH(int, shownSpeed);
    QFETCH(QList<int>, values);

    AXOPointTeachDialog dialog;
    dialog.setTeachData(teach);
    QCOMPARE(dialog.findChild<CustomDoubleSpinBox *>(QStringLiteral("dsBoxPosition"))->value(),
             shownPosition);
    QCOMPARE(dialog.findChild<CustomSpinBox *>(QStringLiteral("sBoxSpeed"))->value(), shownSpeed);
    QCOMPARE(dialog.teachValues(), values);
}

void TestPointTeachDialog::closingResults_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // Ok ends exec() with QMessageBox::Yes and Cancel with QMessageBox::Cancel, while closing the
    // window gives QDialog::Rejected.
    QTest::newRow("Ok") << "btnOk" << int(QMessageBox::Yes);
    QTest::newRow("Cancel") << "btnCancel" << int(QMessageBox::Cancel);
    QTest::newRow("closed") << QString() << int(QDialog::Rejected);
}

void TestPointTeachDialog::closingResults()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    AXOPointTeachDialog dialog;
    // The zero-delay shot fires only after exec() has started its event loop; an empty name closes
    // the window instead of clicking a button.
    QTimer::singleShot(0, &dialog, [&] {
        if (how.isEmpty())
            dialog.close();
        else
            dialog.findChild<QAbstractButton *>(how)->click();
    });
    QCOMPARE(dialog.exec(), result);
}

QTEST_MAIN(TestPointTeachDialog)
#include "tst_pointteachdialog.moc"
