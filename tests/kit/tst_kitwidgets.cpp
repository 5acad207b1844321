/*
 * Exercises the custom widget kit through what it visibly does. LED and status-box styles are
 * checked by grabbing the widget and reading the colour of one painted pixel. The spin boxes are
 * checked by their text, the signals they emit and the paint events they cause. The frameless
 * progress dialog is checked by how and with what result it closes, and the list, tab, table and
 * text-edit widgets by their layout, sizes and content. Each test builds its own widgets locally,
 * so nothing carries between tests, and the rows of each _data slot feed the test of the same
 * name.
 */
#include "customdoubleclicklineedit.h"
#include "customdoublespinbox.h"
#include "customled.h"
#include "customlistitem.h"
#include "customlistview.h"
#include "customspinbox.h"
#include "customstatusbox.h"
#include "customtablemodel.h"
#include "customtableview.h"
#include "customtabwidget.h"
#include "customtagwidget.h"
#include "customtextedit.h"
#include "framelessprogressdialog.h"

#include <QGridLayout>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {
QColor centreColour(QWidget *w, const QPoint &at)
{
    // grab() renders at the device pixel ratio, so the logical point is scaled into image pixels;
    // on a ratio-2 screen, point (12, 14) is read at (24, 28).
    return w->grab().toImage().pixelColor(at * w->devicePixelRatioF());
}

bool sameHue(const QColor &a, const QColor &b)
{
    // Qt gives achromatic colours a hue of -1, so the saturation floor of 80 keeps a grey or white
    // pixel from passing on a hue that happens to be close; hues 0 and 10 at saturation 90 match.
    return qAbs(a.hsvHue() - b.hsvHue()) <= 12 && a.hsvSaturation() > 80;
}

// Makes the protected insertFromMimeData public, so a test can feed mime data straight in without
// simulating a drag and drop.
class DropTextEdit : public CustomTextEdit
{
public:
    using CustomTextEdit::insertFromMimeData;
};
} // namespace

namespace {
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(int *count)
        : m_count(count)
    {
    }
    // Only counts: returning false lets every event, paints included, still reach the widget.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        return false;
    }

private:
    // Points at the caller's counter, which must outlive the filter.
    int *m_count;
};
} // namespace

class TestKitWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ledStyles_data();
    void ledStyles();
    void statusBoxStyles_data();
    void statusBoxStyles();
    void doubleClickLineEdit_data();
    void doubleClickLineEdit();
    void spinBoxSetsWhatItDoesNotShow();
    void spinBoxUnchangedValueCostsNoPaint();
    void progressClosesAtMaximum();
    void progressCancel();
    void progressExecEndsAtMaximum();
    void listViewColumns();
    void tagWidgetRefitsTabs();
    void tabWidgetRefitsTabs();
    void tableDefaults();
    void textEditTakesDroppedPath();
};

void TestKitWidgets::ledStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("lighted");
    // Style 0 is the unlit lamp; each of styles 1 to 3 lights it.
    QTest::newRow("off") << 0 << false;
    QTest::newRow("on") << 1 << true;
    QTest::newRow("active") << 2 << true;
    QTest::newRow("failure") << 3 << true;
}

void TestKitWidgets::ledStyles()
{
    QFETCH(int, style);
    QFETCH(bool, lighted);
    CustomLED led;
    led.setFixedSize(24, 24);
    // The spy is attached before the style is set; the row for style 0 expects no signal, so
    // setting the style an LED already has emits nothing.
    QSignalSpy changed(&led, &CustomLED::ledStatusStyleChanged);
    led.setLEDStatusStyle(style);
    QCOMPARE(led.ledStatusStyle(), style);
    QCOMPARE(led.isLighted(), lighted);
    QCOMPARE(changed.count(), style == 0 ? 0 : 1);

    // Styles outside the table leave the lamp as it was.
    led.setLEDStatusStyle(4);
    // Both values lie just outside 0..3, and neither may change the stored style.
    led.setLEDStatusStyle(-1);
    QCOMPARE(led.ledStatusStyle(), style);

    const QColor painted = centreColour(&led, QPoint(12, 14));
    // A lit lamp must carry its style's hue; an unlit one must be close to grey, with saturation
    // under 40.
    if (lighted)
        QVERIFY2(sameHue(painted, CustomLED::styleColor(style)), qPrintable(painted.name()));
    else
        QVERIFY2(painted.hsvSaturation() < 40, qPrintable(painted.name()));
}

void TestKitWidgets::statusBoxStyles_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("checked");
    QTest::newRow("state active") << 1 << true;
    QTest::newRow("state idle") << 1 << false;
    QTest::newRow("alarm active") << 3 << true;
    QTest::newRow("alarm idle") << 3 << false;
}

void TestKitWidgets::statusBoxStyles()
{
    QFETCH(int, style);
    QFETCH(bool, checked);
    CustomStatusBox box(QStringLiteral("Over Temperature"));
    box.setBoxStyle(style);
    QCOMPARE(box.boxStyle(), style);
    box.setChecked(checked);
    box.resize(box.sizeHint());
    QVERIFY(box.sizeHint().width() > box.fontMetrics().horizontalAdvance(box.text()));

    // The x coordinate is the point the test reads as the lamp's middle: for a font 16 px high, 2
    // + 16 * 3 / 8 = 8 with integer division.
    const QColor lamp = centreColour(&box, QPoint(2 + box.fontMetrics().height() * 3 / 8, box.height() / 2));
    if (checked)
        QVERIFY2(sameHue(lamp, CustomStatusBox::activeColor(style)), qPrintable(lamp.name()));
    else
        QVERIFY2(lamp.hsvSaturation() < 40, qPrintable(lamp.name()));

    // An indicator shows the program's state; the operator cannot toggle it.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, box.height() / 2));
    QCOMPARE(box.isChecked(), checked);

    // Style 0 behaves as an ordinary checkable box, so click() toggles it from false to true.
    box.setBoxStyle(0);
    box.setChecked(false);
    box.click();
    QVERIFY(box.isChecked());
}

void TestKitWidgets::doubleClickLineEdit_data()
{
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("expected");
    // Only a clickable and enabled edit emits the double-click signal; switching off either one
    // suppresses it.
    QTest::newRow("clickable") << true << true << 1;
    QTest::newRow("locked") << false << true << 0;
    QTest::newRow("disabled") << true << false << 0;
}

void TestKitWidgets::doubleClickLineEdit()
{
    QFETCH(bool, clickable);
    QFETCH(bool, enabled);
    QFETCH(int, expected);
    CustomDoubleClickLineEdit edit;
    edit.setText(QStringLiteral("Absolute"));
    // A new edit starts clickable.
    QVERIFY(edit.isClickable());
    edit.setClickable(clickable);
    edit.setEnabled(enabled);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy spy(&edit, &CustomDoubleClickLineEdit::doubleClickSignal);
    QTest::mouseDClick(&edit, Qt::LeftButton);
    QCOMPARE(spy.count(), expected);
    // The setter must also be visible through the meta-object property named "clickable".
    QCOMPARE(edit.property("clickable").toBool(), clickable);

    // Only the double click changes the value: typed text goes nowhere.
    QTest::keyClicks(&edit, QStringLiteral("Relative"));
    // The text stays unchanged because the edit is read-only, whatever its clickable state.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("Absolute"));
    QVERIFY(edit.isReadOnly());
}

// Skipping a value the box already holds must not skip what QSpinBox::setValue
// does to its text: a cleared box and unfinished typing get the value's text.
void TestKitWidgets::spinBoxSetsWhatItDoesNotShow()
{
    // Each setValue below either repeats the held value or is clamped to it, yet the expected text
    // always follows the value.
    CustomSpinBox box;
    box.setRange(-50, 150);
    box.setSuffix(QStringLiteral(" mm"));
    box.setValue(25);
    QCOMPARE(box.text(), QStringLiteral("25 mm"));
    // 400 lies beyond the maximum and is clamped to 150.
    box.setValue(400);
    QCOMPARE(box.value(), 150);
    QCOMPARE(box.text(), QStringLiteral("150 mm"));
    // Clearing leaves only the suffix while the value is still 150, so the next setValue(150) is a
    // repeat that must still restore the text.
    box.clear();
    QCOMPARE(box.text(), QStringLiteral(" mm"));
    box.setValue(150);
    QCOMPARE(box.text(), QStringLiteral("150 mm"));

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    // Select all so that typing replaces "150" rather than adding to it.
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("12"));
    QCOMPARE(box.text(), QStringLiteral("12 mm"));
    box.setValue(150);
    QCOMPARE(box.text(), QStringLiteral("150 mm"));

    // The special value text shows at the minimum, -50, and a repeated setValue(-50) must keep it.
    box.setSpecialValueText(QStringLiteral("off"));
    box.setValue(-50);
    QCOMPARE(box.text(), QStringLiteral("off"));
    box.setValue(-50);
    QCOMPARE(box.text(), QStringLiteral("off"));

    CustomDoubleSpinBox temperature;
    temperature.setRange(-50.0, 150.0);
    temperature.setDecimals(1);
    // QOverload picks the double overload of valueChanged, since the signal has more than one
    // overload in some Qt versions.
    QSignalSpy changed(&temperature, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    // 25.26 shown with one decimal rounds to 25.3, so the later setValue(25.3) counts as no change
    // and the signal count stays at 1.
    temperature.setValue(25.26);
    QCOMPARE(temperature.text(), QStringLiteral("25.3"));
    temperature.setValue(25.3);
    QCOMPARE(changed.count(), 1);
    // The count of 2 at the end comes only from 25.26 and the clamped 2000, so clearing and
    // re-setting 25.3 must emit nothing while still bringing the text back.
    temperature.clear();
    temperature.setValue(25.3);
    QCOMPARE(temperature.text(), QStringLiteral("25.3"));
    temperature.setValue(2000.0);
    QCOMPARE(temperature.text(), QStringLiteral("150.0"));
    QCOMPARE(changed.count(), 2);
}

void TestKitWidgets::spinBoxUnchangedValueCostsNoPaint()
{
    QWidget window;
    auto *layout = new QGridLayout(&window);
    auto *whole = new CustomSpinBox;
    auto *fraction = new CustomDoubleSpinBox;
    layout->addWidget(whole, 0, 0);
    layout->addWidget(fraction, 0, 1);
    whole->setValue(7);
    fraction->setValue(2.5);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    int paints = 0;
    PaintCounter counter(&paints);
    // Children get the filter as well, since the spin box's inner editor paints on its own.
    for (QWidget *box : { static_cast<QWidget *>(whole), static_cast<QWidget *>(fraction) }) {
        box->installEventFilter(&counter);
        for (QWidget *child : box->findChildren<QWidget *>())
            child->installEventFilter(&counter);
    }
    // Flushes the paints caused by showing and by the filters, so that only paints from the loop
    // below are counted.
    QCoreApplication::processEvents();
    paints = 0;
    for (int i = 0; i < 5; ++i) {
        whole->setValue(7);
        fraction->setValue(2.5);
        QCoreApplication::processEvents();
    }
    QCOMPARE(paints, 0);
    whole->setValue(8);
    // QTRY_VERIFY keeps processing events until a paint arrives; this also shows that the counter
    // does see a real change.
    QTRY_VERIFY(paints > 0);
}

void TestKitWidgets::progressClosesAtMaximum()
{
    FramelessProgressDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Update"));
    dialog.setLabelText(QStringLiteral("Program Updating..."));
    QSignalSpy finished(&dialog, &QDialog::finished);
    QSignalSpy canceled(&dialog, &FramelessProgressDialog::canceled);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // None of these values reaches the maximum of 100, so the dialog stays open through all of
    // them.
    for (int v : { 0, 25, 50, 99 }) {
        dialog.setValue(v);
        QCOMPARE(dialog.value(), v);
        QVERIFY(dialog.isVisible());
    }
    // Reaching the maximum hides the dialog with Accepted, emits finished once and emits no
    // cancel.
    dialog.setValue(100);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(canceled.count(), 0);

    // Values beyond the range are clamped.
    dialog.setRange(0, 200);
    // After the range becomes 0..200, a value of -5 is clamped to 0.
    dialog.setValue(-5);
    QCOMPARE(dialog.value(), 0);
}

void TestKitWidgets::progressCancel()
{
    FramelessProgressDialog dialog;
    QSignalSpy canceled(&dialog, &FramelessProgressDialog::canceled);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.setValue(30);
    // The cancel button is found by its object name; clicking it must emit canceled, set
    // wasCanceled, hide the dialog and reject.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    QCOMPARE(canceled.count(), 1);
    QVERIFY(dialog.wasCanceled());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestKitWidgets::progressExecEndsAtMaximum()
{
    FramelessProgressDialog dialog;
    int step = 0;
    QTimer timer;
    // Each tick adds 20, giving 20, 40, 60, 80 and 100; at 100 the dialog accepts, which ends
    // exec(). The ticks begin only once exec() runs its event loop.
    connect(&timer, &QTimer::timeout, &dialog, [&] { dialog.setValue(step += 20); });
    timer.start(1);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.value(), 100);
}

void TestKitWidgets::listViewColumns()
{
    CustomListView view;
    QList<CustomListItem *> items;
    // Seven int items (0, 10, … 60), then a double and a bool, make nine items.
    for (int i = 0; i < 7; ++i)
        items << new CustomListItem(QStringLiteral("key%1").arg(i), i * 10);
    items << new CustomListItem(QStringLiteral("ratio"), 0.25);
    items << new CustomListItem(QStringLiteral("on"), true);
    // Nine items in 3 columns fill 3 rows row by row, so item 4 sits at row 4 / 3 = 1, column 4 %
    // 3 = 1.
    view.updateValues(3, items);
    QCOMPARE(view.columnCount(), 3);
    auto *grid = qobject_cast<QGridLayout *>(view.layout());
    QVERIFY(grid);
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(grid->rowCount(), 3);
    int row = -1, column = -1, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(items.at(4)), &row, &column, &rs, &cs);
    QCOMPARE(row, 1);
    QCOMPARE(column, 1);
    QCOMPARE(items.at(3)->value(), QVariant(30));
    QCOMPARE(CustomListItem::displayText(items.at(7)->value()), QStringLiteral("0.25"));
    QCOMPARE(CustomListItem::displayText(items.at(8)->value()), QStringLiteral("true"));
    // Items become children of the view once it lays them out.
    QCOMPARE(items.at(3)->parentWidget(), &view);

    // New items replace the old ones, which go away.
    QPointer<CustomListItem> old = items.first();
    // A column count of 0 is expected to give a single column, so the second new item lands at row
    // 1, column 0 of the same grid.
    const QList<CustomListItem *> fresh { new CustomListItem(QStringLiteral("a"), 1),
                                          new CustomListItem(QStringLiteral("b"), 2) };
    view.updateValues(0, fresh);
    QCOMPARE(view.columnCount(), 1);
    // The replaced items are only scheduled for deletion, so posted deferred deletes must be
    // flushed before the QPointer can read as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());
    QCOMPARE(view.items(), fresh);
    grid->getItemPosition(grid->indexOf(fresh.at(1)), &row, &column, &rs, &cs);
    QCOMPARE(row, 1);
    QCOMPARE(column, 0);
}

void TestKitWidgets::tagWidgetRefitsTabs()
{
    CustomTagWidget tags;
    // Three tabs in a 900 px wide widget are expected to share one tab width.
    for (const char *name : { "Connect", "Control", "About" })
        tags.addTab(new QWidget, QString::fromLatin1(name));
    tags.resize(900, 300);
    tags.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tags));
    CustomTagBar *bar = tags.tabBar();
    QVERIFY(bar);
    QCOMPARE(bar->tabRect(0).width(), bar->tabRect(2).width());

    QSignalSpy clicked(bar, &QTabBar::tabBarClicked);
    // A click on the centre of tab 2 emits tabBarClicked once and makes tab 2 current.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(tags.currentIndex(), 2);

    const QString longText = QStringLiteral("Communication Settings");
    tags.setTabText(tags.indexOf(tags.widget(1)), longText);
    // updateSize is called after the text change; afterwards tab 1 must be wider than its new
    // text, and tab 0 must match that width.
    bar->updateSize();
    QCOMPARE(tags.tabText(1), longText);
    QVERIFY(bar->tabRect(1).width() > bar->fontMetrics().horizontalAdvance(longText));
    QCOMPARE(bar->tabRect(0).width(), bar->tabRect(1).width());
}

void TestKitWidgets::tabWidgetRefitsTabs()
{
    CustomTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Base"));
    tabs.addTab(new QWidget, QStringLiteral("PID"));
    tabs.resize(700, 300);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    CustomTabBar *bar = tabs.tabBar();
    const int before = bar->tabRect(1).width();
    const QString longText = QString::fromUtf8("数字输入输出参数设置");
    tabs.setTabText(1, longText);
    // After the refit, the second tab must be wider than before and at least as wide as its new
    // text.
    bar->updateSize();
    QVERIFY(bar->tabRect(1).width() > before);
    QVERIFY(bar->tabRect(1).width() >= bar->fontMetrics().horizontalAdvance(longText));

    QSignalSpy doubleClicked(bar, &QTabBar::tabBarDoubleClicked);
    // The double click must report index 1 as its first signal argument.
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(doubleClicked.first().first().toInt(), 1);
}

void TestKitWidgets::tableDefaults()
{
    CustomTableModel model(2, 3);
    model.setData(model.index(0, 0), 1.5);
    // A cell given only a value reports centred text alignment; an alignment set explicitly, as in
    // the next cell, is kept.
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    model.setData(model.index(0, 1), int(Qt::AlignLeft), Qt::TextAlignmentRole);
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));

    CustomTableView view;
    // The selection mode set before initUI must still hold after initUI and setModel.
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.initUI();
    view.setModel(&model);
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(view.alternatingRowColors());
    // Rows must be taller than one line of text.
    QVERIFY(view.rowHeight(0) > view.fontMetrics().height());
}

void TestKitWidgets::textEditTakesDroppedPath()
{
    DropTextEdit edit;
    QMimeData mime;
    // A file URL whose path contains a space; the edit is expected to insert the plain local path,
    // not the URL form.
    mime.setUrls({ QUrl::fromLocalFile(QStringLiteral("/tmp/firmware v2.bin")) });
    edit.insertFromMimeData(&mime);
    QCOMPARE(edit.toPlainText(), QStringLiteral("/tmp/firmware v2.bin"));

    QMimeData text;
    text.setText(QStringLiteral("typed"));
    edit.clear();
    // Mime data holding only text is inserted unchanged.
    edit.insertFromMimeData(&text);
    QCOMPARE(edit.toPlainText(), QStringLiteral("typed"));
}

QTEST_MAIN(TestKitWidgets)
#include "tst_kitwidgets.moc"
