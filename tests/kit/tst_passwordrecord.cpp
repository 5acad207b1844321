#include "passwordrecord.h"

#include <QtTest>

class TestPasswordRecord : public QObject
{
    Q_OBJECT

private slots:
    void hashRoundTrip();
    void verify_data();
    void verify();
};

void TestPasswordRecord::hashRoundTrip()
{
    const QString password = QStringLiteral("Zangen-\u00e9\u5939\u722a$=;\"");
    // Few iterations keep the test quick; the count travels in the record.
    const QString record = Paneware::hashPassword(password, 1000);
    QVERIFY(Paneware::isPasswordHash(record));
    QCOMPARE(Paneware::passwordHashIterations(record), 1000);
    QVERIFY(Paneware::verifyPassword(password, record));
    QVERIFY(!Paneware::verifyPassword(password.chopped(1), record));
    QVERIFY(!Paneware::verifyPassword(password + QLatin1Char(' '), record));
    QVERIFY(!Paneware::verifyPassword(QString(), record));
    QVERIFY(!Paneware::verifyPassword(record, record));
    // Salted: the same password never gives the same record twice.
    QVERIFY(Paneware::hashPassword(password, 1000) != record);
}

void TestPasswordRecord::verify_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");

    // PBKDF2-HMAC-SHA256 of "slowpoke", computed outside Qt.
    const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
    QTest::newRow("independent hash, 1000 iterations")
        << QStringLiteral("pbkdf2-sha256$1000$%1$%2")
               .arg(salt, QStringLiteral("b26d3a678b2fc5e37fc474615416e269ff54f1d7fe1546d52270b73f630dc665"))
        << QStringLiteral("slowpoke") << true;
    // A hand-edited count far above the default would stall the window for many
    // seconds; the record is refused before any hashing.
    QTest::newRow("10,000,000 iterations")
        << QStringLiteral("pbkdf2-sha256$10000000$%1$%2")
               .arg(salt, QStringLiteral("2d1019a29259474550661e4525f7cc5c52a3354c03a4583715018cf83263e449"))
        << QStringLiteral("slowpoke") << false;
    // Beyond what the kit writes (its count, a 16-byte salt, a 32-byte key):
    // refused though the hash is right.
    QTest::newRow("120,001 iterations")
        << QStringLiteral("pbkdf2-sha256$120001$%1$%2")
               .arg(salt, QStringLiteral("145e10ed7c0e4fc372bf2439d72b29c932cea03779d37c17de6893bfafdff8e0"))
        << QStringLiteral("slowpoke") << false;
    // The work grows with the key length: a 32 KB key at the kit's count
    // would take minutes, so any key but the kit's 32 bytes is refused unhashed.
    QTest::newRow("32 KB key")
        << QStringLiteral("pbkdf2-sha256$120000$%1$%2").arg(salt, QString(2 * 32768, QLatin1Char('7')))
        << QStringLiteral("slowpoke") << false;
    QTest::newRow("33-byte key")
        << QStringLiteral("pbkdf2-sha256$1000$%1$%2")
               .arg(salt,
                    QStringLiteral("b26d3a678b2fc5e37fc474615416e269ff54f1d7fe1546d52270b73f630dc66591"))
        << QStringLiteral("slowpoke") << false;
    QTest::newRow("17-byte salt")
        << QStringLiteral("pbkdf2-sha256$1000$%1$%2")
               .arg(salt + QStringLiteral("00"),
                    QStringLiteral("cfda91877e9c8b8e1bc48d0fe15fe4a282ce2157d17c6fc2b9dcda04a277b0bd"))
        << QStringLiteral("slowpoke") << false;

    QTest::newRow("plain record") << QStringLiteral("gr1pper!") << QStringLiteral("gr1pper!") << true;
    QTest::newRow("plain record, other case")
        << QStringLiteral("gr1pper!") << QStringLiteral("GR1PPER!") << false;
    QTest::newRow("empty record") << QString() << QString() << false;

    const QString garbled[] = {
        QStringLiteral("pbkdf2-sha256$"),
        QStringLiteral("pbkdf2-sha256$abc$00ff$00ff"),
        QStringLiteral("pbkdf2-sha256$0$00ff$00ff"),
        QStringLiteral("pbkdf2-sha256$-5$00ff$00ff"),
        QStringLiteral("pbkdf2-sha256$1000$$00ff"),
        QStringLiteral("pbkdf2-sha256$1000$00ff$"),
        QStringLiteral("pbkdf2-sha256$1000$zz$00ff"),
        QStringLiteral("pbkdf2-sha256$1000$00ff$00ff$00"),
    };
    for (const QString &record : garbled) {
        // A malformed hash is never taken for a plain password.
        QTest::addRow("%s, entry is the record", qPrintable(record)) << record << record << false;
        QTest::addRow("%s, empty entry", qPrintable(record)) << record << QString() << false;
    }
}

void TestPasswordRecord::verify()
{
    QFETCH(QString, record);
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    QCOMPARE(Paneware::verifyPassword(entry, record), accepted);
}

QTEST_GUILESS_MAIN(TestPasswordRecord)
#include "tst_passwordrecord.moc"
