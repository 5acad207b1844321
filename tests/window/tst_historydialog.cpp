// The history view over a real product database: newest first, the kind
// filter picked with the keyboard, rows loaded as the table scrolls, rows
// recorded while it is open, and the CSV export read back.
#include "appdatabase.h"
#include "apptranslator.h"
#include "eventhistory.h"
#include "historydialog.h"
#include "historymodel.h"
#include "panelfixture.h"

#include <QComboBox>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// RFC 4180 fields of a whole file: quoted fields may hold commas, quotes and line ends.
QList<QStringList> parseCsv(const QString &text)
{
    // Splits the whole text into records of fields. Inside quotes, a doubled quote stands for one
    // quote, and commas and line ends are kept. Outside quotes, a comma ends a field and CRLF ends
    // a record. For example, "a""b",c followed by CRLF gives one record holding a"b and c.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Two quotes in a row inside a quoted field add one quote and skip the second, so the
            // field stays open.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            // The opening quote itself is not part of the field.
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            record << field;
            field.clear();
            records << record;
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A last record not followed by CRLF is not returned, so the counts checked below hold only if
    // the export ends every row, the last included, with CRLF.
    return records;
}

} // namespace

// Each test gets its own temporary folder and database from init, with five recorded events, so no
// test sees rows another one added.
class TestHistoryDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newestFirstAndFilteredByKind();
    void loadsMoreOnScroll();
    void csvRoundTrip();
    void exportFailureIsTold();
    void followsTheLanguage();

private:
    HistoryDialog *open();

    // Declared in the order they depend on each other: the database lives in the folder, the
    // history writes to the database, and the dialog reads the history.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<AppDatabase> m_db;
    QScopedPointer<EventHistory> m_history;
    QScopedPointer<HistoryDialog> m_dialog;
};

void TestHistoryDialog::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_db.reset(new AppDatabase(m_dir->filePath(QStringLiteral("database"))));
    QVERIFY(m_db->isAvailable());
    m_history.reset(new EventHistory(m_db.data()));
    // Oldest of the five events; with newest first it is the last row.
    m_history->record(EventHistory::connected, QStringLiteral("127.0.0.1:5020"), 1);
    m_history->record(EventHistory::alarmRaised, QStringLiteral("Falling (bit 5)"), 1,
                      QStringLiteral("1f8b"));
    // A detail with a comma, quotes, a line end and non-Latin text, so the export has to quote and
    // escape it and write UTF-8.
    m_history->record(EventHistory::writeRefused, QStringLiteral("0x2001, \"restart\"\nrefused: 过温"), 1,
                      QStringLiteral("1f8b"));
    m_history->record(EventHistory::alarmCleared, QStringLiteral("Falling (bit 5)"), 1,
                      QStringLiteral("1f8b"));
    // Newest event, with a null unit and an empty product: its unit cell holds no value.
    m_history->record(EventHistory::alarmRaised, QStringLiteral("Locked (bit 1)"), QVariant(), QString());
}

void TestHistoryDialog::cleanup()
{
    // Torn down from the dialog back to the folder, so nothing is destroyed while something built
    // on it still exists, and the database is closed before its folder is removed.
    m_dialog.reset();
    m_history.reset();
    m_db->close();
    m_db.reset();
    m_dir.reset();
}

HistoryDialog *TestHistoryDialog::open()
{
    // The dialog is owned by m_dialog, so cleanup deletes it even when a check fails early.
    m_dialog.reset(new HistoryDialog(m_history.data()));
    m_dialog->show();
    if (!QTest::qWaitForWindowExposed(m_dialog.data()))
        return nullptr;
    return m_dialog.data();
}

void TestHistoryDialog::newestFirstAndFilteredByKind()
{
    HistoryDialog *dialog = open();
    QVERIFY(dialog);
    HistoryModel *model = dialog->model();
    QCOMPARE(model->rowCount(), 5);
    // Row 0 is the event recorded last in init.
    QCOMPARE(model->index(0, HistoryModel::DetailColumn).data().toString(), QStringLiteral("Locked (bit 1)"));
    QCOMPARE(model->index(0, HistoryModel::KindColumn).data().toString(), QStringLiteral("Alarm raised"));
    QVERIFY(!model->index(0, HistoryModel::UnitColumn).data().isValid());
    QCOMPARE(model->index(4, HistoryModel::KindColumn).data().toString(), QStringLiteral("Connected"));
    // The time column shows local time to the millisecond; parsing it back must give the stored
    // time converted to local time.
    const QDateTime shown = QDateTime::fromString(model->index(0, HistoryModel::TimeColumn).data().toString(),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    QCOMPARE(shown, model->event(0).time.toLocalTime());

    auto *kinds = dialog->findChild<QComboBox *>(QStringLiteral("cBoxHistoryKind"));
    QCOMPARE(kinds->currentText(), QStringLiteral("All kinds"));
    kinds->setFocus();
    // Down moves from All kinds, the first item, to the next one, which is expected to be Alarm
    // raised.
    QTest::keyClick(kinds, Qt::Key_Down);
    QTRY_COMPARE(kinds->currentText(), QStringLiteral("Alarm raised"));
    // Only the two alarmRaised events of init, newest first.
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->event(0).detail, QStringLiteral("Locked (bit 1)"));
    QCOMPARE(model->event(1).detail, QStringLiteral("Falling (bit 5)"));

    // Recorded while open: a row of the chosen kind comes in at the top, others wait.
    m_history->record(EventHistory::linkLost, QStringLiteral("gone"));
    m_history->record(EventHistory::alarmRaised, QStringLiteral("Over Speed (bit 2)"));
    // The new alarm joins without reopening the dialog: two plus one.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->event(0).detail, QStringLiteral("Over Speed (bit 2)"));

    // Back to All kinds: the five events of init plus the two recorded while open give seven, with
    // linkLost just below the newest row, Over Speed.
    QTest::keyClick(kinds, Qt::Key_Home);
    QCOMPARE(model->rowCount(), 7);
    QCOMPARE(model->event(1).kind, EventHistory::linkLost);
}

void TestHistoryDialog::loadsMoreOnScroll()
{
    // One and a half chunks, for example 150 rows if chunkRows were 100, so after the first chunk
    // there remain half a chunk plus the five rows of init.
    const int extra = HistoryModel::chunkRows + HistoryModel::chunkRows / 2;
    // A recursive query numbers 1 up to extra and inserts one connected row per number, with that
    // number as detail and one fixed time, without going through EventHistory.
    QVERIFY(m_db->execute(
        QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) )"
                       R"(INSERT INTO "eventHistory" ("time", "kind", "detail") )"
                       R"(SELECT '2026-01-01T00:00:00.000Z', 'connected', i FROM n)"),
        { extra }));
    HistoryDialog *dialog = open();
    QVERIFY(dialog);
    HistoryModel *model = dialog->model();
    // Only the first chunk is loaded when the dialog opens.
    QCOMPARE(model->rowCount(), HistoryModel::chunkRows);
    auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableHistory"));
    table->scrollToBottom();
    // Scrolling to the bottom makes the table fetch the rest, until all extra plus five rows are
    // loaded.
    QTRY_COMPARE(model->rowCount(), extra + 5);
    // The last row is still the first event recorded in init.
    QCOMPARE(model->event(model->rowCount() - 1).kind, EventHistory::connected);
    QCOMPARE(model->event(model->rowCount() - 1).detail, QStringLiteral("127.0.0.1:5020"));
    QVERIFY(!model->canFetchMore(QModelIndex()));
}

void TestHistoryDialog::csvRoundTrip()
{
    HistoryDialog *dialog = open();
    QVERIFY(dialog);
    const QString path = m_dir->filePath(QStringLiteral("history.csv"));
    QVERIFY(dialog->exportTo(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> records = parseCsv(QString::fromUtf8(file.readAll()));
    // The header record plus the five events.
    QCOMPARE(records.size(), 6);
    QCOMPARE(records.first(),
             (QStringList { "time (UTC)", "local time", "kind", "kind text", "unit", "product", "detail" }));

    QList<HistoryEvent> events;
    // The default call returns every event in the order the export writes them, so event i is
    // compared with record i + 1, after the header.
    QVERIFY(m_history->events(events));
    for (int i = 0; i < events.size(); ++i) {
        const HistoryEvent &event = events.at(i);
        const QStringList expected { event.time.toString(Qt::ISODateWithMs),
                                     event.time.toLocalTime().toString(
                                         QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                                     event.kind,
                                     EventHistory::kindText(event.kind),
                                     event.unit.isNull() ? QString() : QString::number(event.unit.toInt()),
                                     event.product,
                                     event.detail };
        QCOMPARE(records.at(i + 1), expected);
    }
    // The third data row is the writeRefused event; its detail comes back unchanged through
    // quoting and UTF-8.
    QCOMPARE(records.at(3).at(6), QStringLiteral("0x2001, \"restart\"\nrefused: 过温"));

    // The chosen kind only.
    auto *kinds = dialog->findChild<QComboBox *>(QStringLiteral("cBoxHistoryKind"));
    // The combo items carry the kind as data, so the filter is picked by kind rather than by its
    // shown text.
    kinds->setCurrentIndex(kinds->findData(EventHistory::alarmCleared));
    QVERIFY(dialog->exportTo(path));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QList<QStringList> cleared = parseCsv(QString::fromUtf8(again.readAll()));
    // The export follows the filter: the header plus the one alarmCleared event.
    QCOMPARE(cleared.size(), 2);
    QCOMPARE(cleared.at(1).at(2), EventHistory::alarmCleared);
}

void TestHistoryDialog::exportFailureIsTold()
{
    HistoryDialog *dialog = open();
    QVERIFY(dialog);
    // The folder does not exist, so the file cannot be created.
    const QString path = m_dir->filePath(QStringLiteral("no such folder/history.csv"));
    PanelFixture::SeenBox seen;
    bool written = true;
    // Boxes shown while exporting are counted, their text is kept, and then they are dismissed, so
    // the failure does not block the test.
    PanelFixture::dismissBoxesDuring(&seen, [&] { written = dialog->exportTo(path); });
    QVERIFY(!written);
    QCOMPARE(seen.count, 1);
    QVERIFY(seen.text.contains(QStringLiteral("could not be saved")));
    QVERIFY(!QFile::exists(path));
}

void TestHistoryDialog::followsTheLanguage()
{
    HistoryDialog *dialog = open();
    QVERIFY(dialog);
    auto *kinds = dialog->findChild<QComboBox *>(QStringLiteral("cBoxHistoryKind"));
    kinds->setCurrentIndex(kinds->findData(EventHistory::alarmRaised));
    HistoryModel *model = dialog->model();
    // Loading translation 0 turns the texts into Chinese and 1 back into English; the title
    // changes after the load returns, hence the retries.
    QVERIFY(AppTranslator::instance()->load(0));
    QTRY_COMPARE(dialog->windowTitle(), QStringLiteral("事件历史"));
    QCOMPARE(kinds->itemText(0), QStringLiteral("全部类型"));
    // The chosen filter survives the language change: same kind, new text, same two rows.
    QCOMPARE(kinds->currentText(), QStringLiteral("报警产生"));
    QCOMPARE(model->headerData(HistoryModel::TimeColumn, Qt::Horizontal).toString(), QStringLiteral("时间"));
    QCOMPARE(model->index(0, HistoryModel::KindColumn).data().toString(), QStringLiteral("报警产生"));
    QCOMPARE(model->rowCount(), 2);
    QVERIFY(AppTranslator::instance()->load(1));
    QTRY_COMPARE(kinds->currentText(), QStringLiteral("Alarm raised"));
}

QTEST_MAIN(TestHistoryDialog)
#include "tst_historydialog.moc"
