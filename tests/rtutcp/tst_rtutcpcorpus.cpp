#include "fuzz/fuzzreply.h"

#include <QtTest>

// Replays the fuzzer's seed corpus and every case it has found. Names tell
// what to expect: "ok_" cases must be accepted, "fail_" cases refused, any
// other only has to pass without a fault.
class TestRtuTcpCorpus : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestRtuTcpCorpus::replay_data()
{
    QTest::addColumn<QString>("path");
    QDir corpus(QStringLiteral(RTUTCP_CORPUS_DIR));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

void TestRtuTcpCorpus::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    const int result = fuzzReplyInput(reinterpret_cast<const uint8_t *>(input.constData()),
                                      static_cast<size_t>(input.size()));
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1String("ok_")))
        QVERIFY2(result > 0, qPrintable(QString::number(result)));
    else if (name.startsWith(QLatin1String("fail_")))
        QCOMPARE(result, -1);
}

QTEST_APPLESS_MAIN(TestRtuTcpCorpus)
#include "tst_rtutcpcorpus.moc"
