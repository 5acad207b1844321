// The About tab against the simulated drive and a real product database: the
// identity texts, the run count per product, "Clear" and the model change.
#include "appdatabase.h"
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "connectedwindow.h"
#include "identitylogic.h"
#include "panelfixture.h"
#include "productmodeldialog.h"
#include "productrundata.h"
#include "simdrive.h"
#include "unityinfo.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PanelFixture;

namespace {

// The product id the simulated drive reports before any test changes it; the first test expects it
// in the product id field.
const QString factoryId = QStringLiteral("1f8b2c407e130a553d916be20c4758f0");

// The text of words packed two characters per word, first in the high byte.
QList<int> packed(const QByteArray &text)
{
    // Pads the text with zero bytes to 20 and packs them into ten words, the first byte high. For
    // example, MA-2 gives 0x4D41, 0x2D32 and eight zero words, as put at 0x0804 further down.
    // Callers pass at most 20 bytes.
    QByteArray bytes = text;
    bytes.append(QByteArray(20 - bytes.size(), '\0'));
    QList<int> words;
    for (int k = 0; k < 20; k += 2)
        words << ((quint8(bytes.at(k)) << 8) | quint8(bytes.at(k + 1)));
    return words;
}

// Returns -1 when the query fails or finds no row, so a missing row is told apart from a stored
// count of zero.
qint64 storedCount(const QString &productId)
{
    QList<QVariantMap> records;
    if (!AppDatabase::instance()->query(AppDatabase::selectRunData, records, { productId })
        || records.isEmpty())
        return -1;
    return records.first().value(QStringLiteral("runCount")).toLongLong();
}

} // namespace

class TestIdentity : public QObject
{
    Q_OBJECT

private slots:
    void productModelWords_data();
    void productModelWords();
    void twinModelNumber_data();
    void twinModelNumber();

    void initTestCase();
    void cleanupTestCase();

    void newProductGetsItsRowAtZero();
    void storedCountIsShown();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void modelChangeWritesTheChosenName_data();
    void modelChangeWritesTheChosenName();

private:
    QLineEdit *field(const char *name) { return child<QLineEdit>(fixture.window(), name); }
    QSpinBox *runCount() { return child<QSpinBox>(fixture.window(), "sBoxRunCount"); }
    // Gives the drive another product id and lets the window read the identity again.
    void switchProduct(const QString &productId);

    ConnectedWindow fixture;
};

void TestIdentity::productModelWords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("words");
    QTest::newRow("short") << "MA-4" << packed("MA-4");
    QTest::newRow("odd length") << "MA-10" << packed("MA-10");
    // Only the first 20 bytes fit in the ten words; the rest of the name is dropped.
    QTest::newRow("25 characters") << "ABCDEFGHIJKLMNOPQRSTUVWXY" << packed("ABCDEFGHIJKLMNOPQRST");
    QTest::newRow("empty") << "" << packed("");
    // Three bytes per character: five of them and five letters fill 20 bytes exactly.
    QTest::newRow("chinese fills") << QStringLiteral("机械手夹爪ABCDEFG")
                                   << packed(QStringLiteral("机械手夹爪ABCDE").toUtf8());
    // Nineteen letters and a three-byte character make 22 bytes; the character is dropped whole
    // rather than cut, leaving 19 bytes and zero padding.
    QTest::newRow("no half character")
        << QStringLiteral("ABCDEFGHIJKLMNOPQRS机") << packed("ABCDEFGHIJKLMNOPQRS");
    // Seventeen letters and a four-byte character, one surrogate pair in the string, make 21
    // bytes; the pair is dropped whole.
    QTest::newRow("no half surrogate pair")
        << QStringLiteral("ABCDEFGHIJKLMNOPQ\U0001F600") << packed("ABCDEFGHIJKLMNOPQ");
}

void TestIdentity::productModelWords()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, words);
    QCOMPARE(IdentityLogic::productModelWords(name), words);
}

// Names map to numbers only on an exact, case-sensitive match of a listed name; Empty, an unlisted
// name, another case and blank all give 0.
void TestIdentity::twinModelNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::newRow("MA-3") << "MA-3" << 3;
    QTest::newRow("MA-5") << "MA-5" << 5;
    QTest::newRow("Empty") << "Empty" << 0;
    QTest::newRow("unlisted") << "MA-6" << 0;
    QTest::newRow("case differs") << "ma-1" << 0;
    QTest::newRow("blank") << "" << 0;
}

void TestIdentity::twinModelNumber()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QCOMPARE(UnityInfo::productModelNumber(text), key);
}

void TestIdentity::initTestCase()
{
    QVERIFY(fixture.start());
    // start has already opened the database; the window is opened only after that is checked.
    QVERIFY(AppDatabase::instance()->isOpen());
    QVERIFY(fixture.open());
    QVERIFY(fixture.connect());
}

void TestIdentity::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

void TestIdentity::switchProduct(const QString &productId)
{
    // Splits the 32 hex characters of the id into eight words of four digits each; for example, an
    // id ending in 0042 ends in the word 0x0042.
    QStringList words;
    for (int k = 0; k < 32; k += 4)
        words << QStringLiteral("0x") + productId.mid(k, 4);
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0810 ") + words.join(QLatin1Char(' '))));
    // Asks for a read of 48 words from 0x0800 at once, so the new id reaches the window without
    // waiting for the next read phase.
    CommunicationThread::getCommunicationThreadHandler()->enqueueCommandInfoRead(nullptr, 0x0800, 48);
    QTRY_COMPARE_WITH_TIMEOUT(field("lEditProductID")->text(), productId, 3000);
}

// A product seen for the first time gets a stored row with count 0, not just a blank box:
// storedCount would give -1 without a row.
void TestIdentity::newProductGetsItsRowAtZero()
{
    QTRY_COMPARE_WITH_TIMEOUT(field("lEditProductID")->text(), factoryId, 3000);
    QCOMPARE(field("lEditDriverVer")->text(), QStringLiteral("V1.0.5"));
    QCOMPARE(field("dclEditHardwareVer")->text(), QStringLiteral("HW2.1"));
    QCOMPARE(field("lEditProductModel")->text(), QStringLiteral("MA-2"));
    QCOMPARE(storedCount(factoryId), qint64(0));
    QCOMPARE(runCount()->text(), QStringLiteral("0"));
}

void TestIdentity::storedCountIsShown()
{
    const QString productId = QStringLiteral("00000000000000000000000000000042");
    // The count is stored before the drive reports this id, so the window has to take it from the
    // database.
    QVERIFY(ProductRunData::addCount(productId, 42));
    switchProduct(productId);
    QCOMPARE(runCount()->text(), QStringLiteral("42"));
    // Switching back shows the factory product's own count, not the 42 left over.
    switchProduct(factoryId);
    QCOMPARE(runCount()->text(), QStringLiteral("0"));
}

void TestIdentity::clearAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("yes") << true;
    QTest::newRow("cancel") << false;
}

void TestIdentity::clearAsksFirst()
{
    QFETCH(bool, confirm);
    // Each row uses its own id, so both start from the 7 added here, and the confirmed row's
    // clearing cannot reach the cancelled one.
    const QString productId = confirm ? QStringLiteral("0000000000000000000000000000c1ea")
                                      : QStringLiteral("0000000000000000000000000000c1eb");
    QVERIFY(ProductRunData::addCount(productId, 7));
    switchProduct(productId);
    QCOMPARE(runCount()->text(), QStringLiteral("7"));

    QString question;
    const int answered
        = answerDialogsDuring({ [&](QWidget *box) {
                                  question = box->windowTitle() + QLatin1Char('|')
                                      + static_cast<FramelessMessageBox *>(box)->text() + QLatin1Char('|')
                                      + static_cast<FramelessMessageBox *>(box)->informativeText();
                                  button(box, confirm ? "btnYes" : "btnCancel")->click();
                              } },
                              [&] { button(fixture.window(), "btnRunCountClear")->click(); });
    // Exactly one dialog came up for one press.
    QCOMPARE(answered, 1);
    QCOMPARE(question, QStringLiteral("Tip|Clear the current product run count|Are you sure to clear now?"));

    if (!confirm) {
        QCOMPARE(storedCount(productId), qint64(7));
        QCOMPARE(runCount()->text(), QStringLiteral("7"));
        return;
    }
    QCOMPARE(storedCount(productId), qint64(0));
    // Right after clearing, the box is blank until the next read phase fills in the stored count.
    QCOMPARE(runCount()->text(), QString());
    // The next read phase (at most 4.1 s away) shows the stored count again.
    QTRY_COMPARE_WITH_TIMEOUT(runCount()->text(), QStringLiteral("0"), 6000);
}

void TestIdentity::modelChangeWritesTheChosenName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QList<int>>("words");
    QTest::newRow("MA-4") << "MA-4" << true << packed("MA-4");
    QTest::newRow("25 characters") << "GRIPPER-LONG-MODEL-NAME-1" << true << packed("GRIPPER-LONG-MODEL-N");
    // Cancel writes nothing, so the drive keeps the MA-2 words put before the dialog opens.
    QTest::newRow("cancel") << "MA-5" << false << packed("MA-2");
}

void TestIdentity::modelChangeWritesTheChosenName()
{
    QFETCH(QString, name);
    QFETCH(bool, confirm);
    QFETCH(QList<int>, words);
    // Each row starts from MA-2 on the drive and in the window, whatever the row before wrote.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0804 0x4d41 0x2d32 0 0 0 0 0 0 0 0")));
    CommunicationThread::getCommunicationThreadHandler()->enqueueCommandInfoRead(nullptr, 0x0800, 48);
    QTRY_COMPARE_WITH_TIMEOUT(field("lEditProductModel")->text(), QStringLiteral("MA-2"), 3000);
    // Adds a model with a name longer than 20 characters to the list offered; OR IGNORE keeps the
    // later rows from failing on the row added by the first.
    AppDatabase::instance()->execute(
        QStringLiteral(R"(INSERT OR IGNORE INTO "productModel" ( "id", "name" ) VALUES ( 99, ? ))"),
        { QStringLiteral("GRIPPER-LONG-MODEL-NAME-1") });

    QStringList offered;
    QString current;
    const int answered
        = answerDialogsDuring({ [&](QWidget *dialog) {
                                  auto *models = child<QComboBox>(dialog, "cBoxProductModel");
                                  current = models->currentText();
                                  for (int k = 0; k < models->count(); ++k)
                                      offered << models->itemText(k);
                                  models->setCurrentIndex(models->findText(name));
                                  button(dialog, confirm ? "btnOk" : "btnCancel")->click();
                              } },
                              [&] { button(fixture.window(), "btnProductModelChange")->click(); });
    QCOMPARE(answered, 1);
    QCOMPARE(current, QStringLiteral("MA-2"));
    // The first six names come in this fixed order; the inserted one may follow them.
    QCOMPARE(offered.mid(0, 6), QStringList({ "Empty", "MA-1", "MA-2", "MA-3", "MA-4", "MA-5" }));

    if (confirm) {
        // The field shows what the drive stores: the first 20 bytes, here GRIPPER-LONG-MODEL-N.
        const QString shown = QString::fromLatin1(name.toLatin1().left(20));
        QTRY_COMPARE_WITH_TIMEOUT(field("lEditProductModel")->text(), shown, 3000);
    } else {
        // With nothing to wait for, a short pause gives any write time to reach the drive before
        // the words are read.
        QTest::qWait(300);
    }
    // Ten words starting at 0x0804 hold the packed name.
    QCOMPARE(fixture.drive().get(0x0804, 10), words);
}

QTEST_MAIN(TestIdentity)
#include "tst_identity.moc"
