// The stand-in twin program: reading the program's datagrams, easing the jaws
// toward each new position, and drawing the model it is told.
#include "twinmessage.h"
#include "twinscene.h"
#include "twinview.h"

#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QUdpSocket>

// TwinMessage parsing, TwinScene movement and painting, and TwinView's UDP input, each tested on
// its own without the control program.
class TestTwinView : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void jawsEaseToTarget();
    void scenePaintsModelAndOpening();
    void viewFollowsDatagrams();
};

void TestTwinView::parse_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("model");

    QTest::newRow("position") << QByteArray("MoveSync,25") << int(TwinMessage::MoveSync) << 25 << "";
    QTest::newRow("negative position") << QByteArray("MoveSync,-7") << int(TwinMessage::MoveSync) << -7 << "";
    QTest::newRow("model") << QByteArray("SetActive,MA-3") << int(TwinMessage::SetActive) << 0 << "MA-3";
    // The literal Empty is parsed like any other model name.
    QTest::newRow("empty model") << QByteArray("SetActive,Empty") << int(TwinMessage::SetActive) << 0
                                 << "Empty";

    // An ignored datagram leaves position 0 and an empty model: names match by case, the number
    // must fill the rest and fit 32 bits, a line end fails, and a model name must be non-empty,
    // short enough, printable and valid UTF-8.
    const int ignored = TwinMessage::Ignored;
    QTest::newRow("no value") << QByteArray("MoveSync,") << ignored << 0 << "";
    QTest::newRow("not a number") << QByteArray("MoveSync,2x") << ignored << 0 << "";
    QTest::newRow("line end") << QByteArray("MoveSync,25\n") << ignored << 0 << "";
    QTest::newRow("beyond 32 bits") << QByteArray("MoveSync,99999999999") << ignored << 0 << "";
    QTest::newRow("other case") << QByteArray("movesync,25") << ignored << 0 << "";
    QTest::newRow("no model name") << QByteArray("SetActive,") << ignored << 0 << "";
    QTest::newRow("over-long model name")
        << QByteArray("SetActive,") + QByteArray(33, 'M') << ignored << 0 << "";
    QTest::newRow("control character") << QByteArray("SetActive,MA\x01"
                                                     "1")
                                       << ignored << 0 << "";
    QTest::newRow("not UTF-8") << QByteArray("SetActive,MA-\xff") << ignored << 0 << "";
    QTest::newRow("unknown message") << QByteArray("MoveAsync,1") << ignored << 0 << "";
    QTest::newRow("empty") << QByteArray() << ignored << 0 << "";
}

void TestTwinView::parse()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, kind);
    QFETCH(int, position);
    QFETCH(QString, model);
    const TwinMessage message = TwinMessage::parse(datagram);
    // kind is compared as an int so the column can hold enum values and Ignored alike.
    QCOMPARE(int(message.kind), kind);
    QCOMPARE(message.position, position);
    QCOMPARE(message.model, model);
}

void TestTwinView::jawsEaseToTarget()
{
    TwinScene scene;
    QVERIFY(!scene.isMoving());
    // apply reports whether the target changed, so the same position a second time gives false.
    QVERIFY(scene.apply(TwinMessage::parse("MoveSync,80")));
    QVERIFY(!scene.apply(TwinMessage::parse("MoveSync,80")));

    // Frames of 16 ms: the opening rises without overshoot and stops at the target.
    qreal last = scene.shownOpening();
    int frames = 0;
    // advance returns true while the jaws still move; each frame must rise strictly and never pass
    // 80, and the loop must end within 100 frames, exactly on 80.
    while (scene.advance(0.016)) {
        QVERIFY(scene.shownOpening() > last);
        QVERIFY(scene.shownOpening() <= 80);
        last = scene.shownOpening();
        QVERIFY2(++frames < 100, "the jaws never arrive");
    }
    QCOMPARE(scene.shownOpening(), 80.0);
    QVERIFY(!scene.isMoving());
    // Most of the way within one status period of 100 ms.
    TwinScene halfway;
    halfway.apply(TwinMessage::parse("MoveSync,100"));
    // Six frames are 96 ms, just under one status period, and must already cover more than 70 of
    // the 100.
    for (int i = 0; i < 6; ++i)
        halfway.advance(0.016);
    QVERIFY(halfway.shownOpening() > 70);

    // Positions outside the stroke are held at its ends.
    scene.apply(TwinMessage::parse("MoveSync,250"));
    // 250 is held at 100 and −4 at 0; an unparsable datagram applies nothing and returns false.
    QCOMPARE(scene.targetOpening(), 100);
    scene.apply(TwinMessage::parse("MoveSync,-4"));
    QCOMPARE(scene.targetOpening(), 0);
    QVERIFY(!scene.apply(TwinMessage::parse("garbage")));
}

static QImage render(const QString &model, int opening)
{
    TwinScene scene;
    scene.apply(TwinMessage::parse("SetActive," + model.toUtf8()));
    scene.apply(TwinMessage::parse("MoveSync," + QByteArray::number(opening)));
    // One-second steps let the scene settle before painting, so the image shows the final opening.
    while (scene.advance(1))
        ;
    QImage image(320, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    scene.paint(painter, image.rect());
    return image;
}

void TestTwinView::scenePaintsModelAndOpening()
{
    const QImage empty = render(QStringLiteral("Empty"), 50);
    const QImage closed = render(QStringLiteral("MA-2"), 0);
    const QImage open = render(QStringLiteral("MA-2"), 100);
    const QImage otherModel = render(QStringLiteral("MA-3"), 100);
    // Each pair differs in only the model or only the opening, and each such change must alter the
    // image.
    QVERIFY(empty != closed);
    QVERIFY(closed != open);
    QVERIFY(open != otherModel);

    // Beside the middle, below the body: a closed jaw is there, an open one is not.
    const QPoint besideMiddle(176, 240);
    QVERIFY(closed.pixelColor(besideMiddle).lightness() > open.pixelColor(besideMiddle).lightness() + 60);
}

void TestTwinView::viewFollowsDatagrams()
{
    TwinView view;
    // The view listens on the fixed port the program sends to, so the test stops at once if
    // another process holds it.
    QVERIFY2(view.listen(), "127.0.0.1:6666 is taken");
    QUdpSocket program;
    // The two bad datagrams come last and must change nothing: the model stays MA-4, the target
    // 40, and the shown opening eases to 40 through the view's own frames.
    for (const char *datagram : { "SetActive,MA-4", "MoveSync,40", "MoveSync,x", "Hello" })
        program.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), 6666);
    QTRY_COMPARE(view.scene().model(), QStringLiteral("MA-4"));
    QTRY_COMPARE(view.scene().targetOpening(), 40);
    QTRY_COMPARE(view.scene().shownOpening(), 40.0);
}

QTEST_MAIN(TestTwinView)
#include "tst_twinview.moc"
