/*
 * Tests the frameless window, title bar and dialog by sending synthetic mouse events that carry
 * explicit global positions. The shared subject is a small Window subclass with a central label, a
 * status bar, a 400 by 200 minimum and a set starting geometry. drag and doubleClick build press,
 * move and release sequences on a chosen widget. The tests check caption layout and title text,
 * and that dragging the caption moves the window unless the helper forbids it. They also cover
 * double-click maximising, edge resizing down to the minimum size, and caption buttons that follow
 * window flags.
 */
#include "framelessdialog.h"
#include "framelesshelper.h"
#include "framelesstitlebar.h"
#include "framelesswindow.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Mouse events with explicit global positions, as the window system delivers them.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &local, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::LeftButton)
{
    // The global position comes from the target's current place on screen at the moment the event
    // is built.
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses at from, moves in four equal steps of by, then releases at from plus by. Step 4 computes
// by*4/4, so the last move lands exactly on the release point.
void drag(QWidget *target, const QPoint &from, const QPoint &by)
{
    sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Later positions are taken relative to where the widget was at the press.
    const QPoint globalFrom = target->mapToGlobal(from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint global = globalFrom + by * step / 4;
        // mapFromGlobal is called again at each step, after earlier moves may have shifted the
        // window. The local position therefore always matches the global one.
        QMouseEvent move(QEvent::MouseMove, target->mapFromGlobal(global), global, Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    const QPoint globalTo = globalFrom + by;
    QMouseEvent release(QEvent::MouseButtonRelease, target->mapFromGlobal(globalTo), globalTo, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Sends press, release, double-click and release, the order a real double click produces.
void doubleClick(QWidget *target, const QPoint &at)
{
    sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
    sendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A frameless window with a labelled central widget and a status bar. Each test starts it at 640
// by 420 placed at (120, 100), and it cannot shrink below 400 by 200.
class Window : public FramelessWindow
{
public:
    Window()
    {
        auto *central = new QWidget(this);
        central->setObjectName(QStringLiteral("centralwidget"));
        auto *layout = new QVBoxLayout(central);
        layout->addWidget(new QLabel(QStringLiteral("Body"), central));
        setCentralWidget(central);
        setStatusBar(new QStatusBar(this));
        setWindowTitle(QStringLiteral("Clamp"));
        setMinimumSize(400, 200);
        setGeometry(120, 100, 640, 420);
    }
};
} // namespace

class TestFramelessWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutKeepsCaptionApart();
    void titleBarDragMovesWindow();
    void titleBarDragWhenNotMovable();
    void doubleClickMaximises();
    void edgeResizing_data();
    void edgeResizing();
    void captionFollowsFlags();
    void dialogContentAndTitle();
};

void TestFramelessWindow::layoutKeepsCaptionApart()
{
    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    const QRect caption = w.titleBar()->geometry();
    QVERIFY(caption.height() >= 28);
    // The caption's width plus twice its left offset must equal the window width, so the caption
    // is inset equally on both sides. For example, an inset of 4 on a 640-wide window leaves 632.
    QCOMPARE(caption.width() + caption.left() * 2, w.width());
    QVERIFY(w.centralWidget()->geometry().top() >= caption.bottom());
    // The status bar's bottom lies above the window height, so it sits inside the window rather
    // than past its edge.
    QVERIFY(w.statusBar()->geometry().bottom() < w.height());
    QCOMPARE(w.titleBar()->titleLabel()->text(), QStringLiteral("Clamp"));
    // A title changed after showing is mirrored in the caption label.
    w.setWindowTitle(QStringLiteral("Other"));
    QCOMPARE(w.titleBar()->titleLabel()->text(), QStringLiteral("Other"));
}

void TestFramelessWindow::titleBarDragMovesWindow()
{
    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint start = w.pos();
    const QSize size = w.size();
    drag(w.titleBar(), QPoint(60, 10), QPoint(45, 30));
    // QTRY_COMPARE polls the event loop until the move arrives. The size must stay the same, so
    // the drag moved the window rather than resizing it.
    QTRY_COMPARE(w.pos(), start + QPoint(45, 30));
    QCOMPARE(w.size(), size);

    // Pressing on the caption's label moves too: the label passes the press on.
    const QPoint second = w.pos();
    QLabel *label = w.titleBar()->titleLabel();
    drag(label, QPoint(5, 5), QPoint(-20, 15));
    QTRY_COMPARE(w.pos(), second + QPoint(-20, 15));
}

void TestFramelessWindow::titleBarDragWhenNotMovable()
{
    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.framelessHelper()->setWidgetMovable(false);
    const QPoint start = w.pos();
    drag(w.titleBar(), QPoint(60, 10), QPoint(45, 30));
    // One processEvents gives any queued move a chance to run before the position is checked.
    QCoreApplication::processEvents();
    QCOMPARE(w.pos(), start);
}

void TestFramelessWindow::doubleClickMaximises()
{
    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect normal = w.geometry();
    doubleClick(w.titleBar(), QPoint(80, 10));
    QTRY_VERIFY(w.isMaximized());
    // While maximised, the maximise button takes its Restore kind and the caption sits at the very
    // top.
    QCOMPARE(w.titleBar()->maximizeButton()->kind(), FramelessTitleButton::Restore);
    QCOMPARE(w.titleBar()->geometry().top(), 0);
    doubleClick(w.titleBar(), QPoint(80, 10));
    QTRY_VERIFY(!w.isMaximized());
    // A second double click brings back the exact geometry from before maximising.
    QTRY_COMPARE(w.geometry(), normal);

    // A window that may not maximise ignores the double click.
    w.updateWindowFlag(w.windowFlags() & ~Qt::WindowMaximizeButtonHint);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(w.titleBar()->maximizeButton()->isHidden());
    doubleClick(w.titleBar(), QPoint(80, 10));
    QCoreApplication::processEvents();
    QVERIFY(!w.isMaximized());
}

void TestFramelessWindow::edgeResizing_data()
{
    QTest::addColumn<bool>("resizable");
    QTest::addColumn<QPoint>("grab"); // relative to the bottom-right corner when negative
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QRect>("expectedDelta"); // left, top, right, bottom changes

    QTest::newRow("bottom-right grows") << true << QPoint(-2, -2) << QPoint(50, 40) << QRect(0, 0, 50, 40);
    QTest::newRow("left edge") << true << QPoint(1, 200) << QPoint(-30, 0) << QRect(-30, 0, 0, 0);
    QTest::newRow("top edge") << true << QPoint(300, 1) << QPoint(0, 25) << QRect(0, 25, 0, 0);
    // Moving the right edge 600 to the left would leave a width of 40. The 400 minimum stops it at
    // 400, a change of -240 from 640.
    QTest::newRow("stops at minimum") << true << QPoint(-2, 200) << QPoint(-600, 0) << QRect(0, 0, -240, 0);
    QTest::newRow("not resizable") << false << QPoint(-2, -2) << QPoint(50, 40) << QRect(0, 0, 0, 0);
}

void TestFramelessWindow::edgeResizing()
{
    QFETCH(bool, resizable);
    QFETCH(QPoint, grab);
    QFETCH(QPoint, by);
    QFETCH(QRect, expectedDelta);

    Window w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.framelessHelper()->setWidgetResizable(resizable);
    QCOMPARE(w.framelessHelper()->widgetResizable(), resizable);
    const QRect before = w.geometry();
    // Negative grab values count back from the right or bottom edge. For example, (-2, -2) on a
    // 640 by 420 window becomes (638, 418).
    const QPoint local(grab.x() < 0 ? w.width() + grab.x() : grab.x(),
                       grab.y() < 0 ? w.height() + grab.y() : grab.y());
    // edgesAt must report an edge at that point exactly when resizing is on, so the "not
    // resizable" row also checks the hit test.
    QCOMPARE(bool(w.framelessHelper()->edgesAt(local)), resizable);
    drag(&w, local, by);
    QCoreApplication::processEvents();
    const QRect after = w.geometry();
    QCOMPARE(after.left() - before.left(), expectedDelta.left());
    QCOMPARE(after.top() - before.top(), expectedDelta.top());
    // right() and bottom() are used for both rectangles, so the differences are exact edge moves.
    QCOMPARE(after.right() - before.right(), expectedDelta.width());
    QCOMPARE(after.bottom() - before.bottom(), expectedDelta.height());
}

void TestFramelessWindow::captionFollowsFlags()
{
    FramelessDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    FramelessTitleBar *bar = dialog.titleBar();
    // A plain dialog starts with only the close button shown.
    QVERIFY(bar->closeButton()->isVisible());
    QVERIFY(bar->maximizeButton()->isHidden());
    QVERIFY(bar->minimizeButton()->isHidden());

    // Adding the maximise hint through updateWindowFlag keeps the dialog shown, of Dialog type and
    // frameless, and shows the maximise button at once.
    dialog.updateWindowFlag(dialog.windowFlags() | Qt::WindowMaximizeButtonHint);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.windowType(), Qt::Dialog);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(bar->maximizeButton()->isVisible());

    // Flags changed behind the kit's back are picked up when the window shows again.
    dialog.setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    dialog.show();
    // The caption picks up the cleared flag on this show() call.
    QVERIFY(bar->maximizeButton()->isHidden());

    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    // Clicking the caption's close button hides the dialog.
    QVERIFY(!dialog.isVisible());
}

void TestFramelessWindow::dialogContentAndTitle()
{
    FramelessDialog dialog;
    // Content goes into contentWidget, so it lays out below the title bar, as checked further
    // down.
    auto *layout = new QVBoxLayout(dialog.contentWidget());
    auto *label = new QLabel(QStringLiteral("Product Model"), dialog.contentWidget());
    layout->addWidget(label);
    // What a designer form built on the content widget does.
    dialog.contentWidget()->setWindowTitle(QStringLiteral("Config Preview"));
    // A title set on the content widget becomes the dialog's own title and later appears in the
    // caption.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Config Preview"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.titleBar()->titleLabel()->text(), QStringLiteral("Config Preview"));
    QVERIFY(dialog.contentWidget()->geometry().top() >= dialog.titleBar()->geometry().bottom());
    QVERIFY(label->isVisible());

    const QPoint start = dialog.pos();
    drag(dialog.titleBar(), QPoint(30, 8), QPoint(12, 9));
    // Dragging the caption moves a dialog just as it moves a window.
    QTRY_COMPARE(dialog.pos(), start + QPoint(12, 9));
}

QTEST_MAIN(TestFramelessWindow)
#include "tst_framelesswindow.moc"
