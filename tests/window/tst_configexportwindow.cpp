// The configuration export as the operator runs it: the region selection, the
// preview and the save dialog, against the simulated drive, into real files.
#include "appsettings.h"
#include "axocontrolwindow.h"
#include "communicationthread.h"
#include "configmanagerdialog.h"
#include "connectedwindow.h"
#include "customlistitem.h"
#include "customlistview.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PanelFixture;

namespace {

using Step = std::function<void(QWidget *)>;

// Drives the configuration export through the main window against the simulated drive. Each export
// test invokes the window's export slot and hands answerDialogsDuring one Step per dialog, which
// answers the region selection, the preview and the file dialog in the order they open and reports
// how many were used. The Step factories build those answers, tabTitles and shownValue read the
// preview, and readJson reads the saved file back. initTestCase seeds three registers before
// connecting, and all slots then share that one window and drive. The saved words are checked
// against the drive's own registers.
Step pressInDialog(const char *name)
{
    // Only the pointer is captured, so name must outlive the step; the string literals passed here
    // do.
    return [name](QWidget *dialog) {
        button(dialog, name)->click();
    };
}

// When proposedFolder is given it receives the folder the dialog opened in, so a test can check
// which folder the window proposed.
Step saveAs(const QString &path, QString *proposedFolder = nullptr)
{
    return [path, proposedFolder](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        // On failure QVERIFY returns from this lambda, so a step given some other dialog records
        // the failure and leaves that dialog open.
        QVERIFY(dialog);
        if (proposedFolder)
            *proposedFolder = dialog->directory().absolutePath();
        // selectFile() leaves the name field alone while it has the focus,
        // as it may in a shown dialog: type the name as a person would.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        else
            dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, which checks the name
    };
}

// Rejecting closes the file dialog as Cancel would, after which the export must write nothing.
Step cancelFileDialog()
{
    return [](QWidget *widget) {
        static_cast<QDialog *>(widget)->reject();
    };
}

QStringList tabTitles(QWidget *preview)
{
    // Tab order is the order in which the preview lays out the regions, which
    // exportWritesWhatTheDriveHolds compares against the order of checking.
    auto *tabs = child<QTabWidget>(preview, "tabWidget");
    QStringList titles;
    for (int k = 0; k < tabs->count(); ++k)
        titles << tabs->tabText(k);
    return titles;
}

// The preview's shown value of key on the page titled region.
QString shownValue(QWidget *preview, const QString &region, const QString &key)
{
    // The first tab whose title matches is searched. A missing tab or key gives "(none)", which no
    // expected value equals, so the comparison fails with a readable value.
    auto *tabs = child<QTabWidget>(preview, "tabWidget");
    for (int k = 0; k < tabs->count(); ++k) {
        if (tabs->tabText(k) != region)
            continue;
        // Each page is taken to hold a CustomListView.
        for (CustomListItem *item : tabs->widget(k)->findChild<CustomListView *>()->items()) {
            if (item->name() == key)
                return CustomListItem::displayText(item->value());
        }
    }
    return QStringLiteral("(none)");
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty object, so the key comparison after it fails
    // instead of crashing.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    // Text that is not a JSON object also yields an empty object.
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// All slots share one ConnectedWindow, which is started in initTestCase and closed in
// cleanupTestCase.
class TestConfigExportWindow : public QObject
{
    Q_OBJECT

private slots:
    void selectionKeepsTheOrderOfChecking();
    void groupShownOnlyWhenTheSettingSaysSo();

    void initTestCase();
    void cleanupTestCase();
    void exportWritesWhatTheDriveHolds();
    void nothingIsWrittenWhenTheEngineerStops_data();
    void nothingIsWrittenWhenTheEngineerStops();
    void unwritableFileIsReported();

private:
    // The export reports both success and failure on the status bar, so the tests read the outcome
    // here.
    QString statusText() { return fixture.window()->statusBar()->currentMessage(); }

    ConnectedWindow fixture;
};

// The default selection has every region checked in the order 8, 1, 3, 4, 2, 5. Unchecking Multi
// Pos removes its 1, and checking it again appends 1 at the end rather than restoring its place.
void TestConfigExportWindow::selectionKeepsTheOrderOfChecking()
{
    ConfigManagerDialog dialog;
    QCOMPARE(dialog.selectedRegions(), QList<int>({ 8, 1, 3, 4, 2, 5 }));
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        QVERIFY(box->isChecked());

    auto *multiPos = child<QCheckBox>(&dialog, "cBoxMultiPos");
    multiPos->setChecked(false);
    QCOMPARE(dialog.selectedRegions(), QList<int>({ 8, 3, 4, 2, 5 }));
    multiPos->setChecked(true);
    QCOMPARE(dialog.selectedRegions(), QList<int>({ 8, 3, 4, 2, 5, 1 }));

    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        box->setChecked(false);
    // With every box cleared the selection is empty, which is the case
    // nothingIsWrittenWhenTheEngineerStops drives as stage 1.
    QVERIFY(dialog.selectedRegions().isEmpty());
}

void TestConfigExportWindow::groupShownOnlyWhenTheSettingSaysSo()
{
    AppSettings *settings = AppSettings::instance();
    // Removing the key reproduces a settings file that has never held it.
    settings->settings()->remove(QStringLiteral("AppSettings/ConfigManager"));
    {
        AXOControlWindow fresh;
        // The inner scope destroys each window before the setting is read or changed again.
        QVERIFY(!child<QGroupBox>(&fresh, "gBoxConfigManager")->isHidden());
    }
    // A window built without the key shows the group and writes 1 back as the default.
    QCOMPARE(settings->settings()->value(QStringLiteral("AppSettings/ConfigManager")).toInt(), 1);
    // A Settings.ini that says off keeps it off.
    settings->settings()->setValue(QStringLiteral("AppSettings/ConfigManager"), 0);
    {
        AXOControlWindow hidden;
        QVERIFY(child<QGroupBox>(&hidden, "gBoxConfigManager")->isHidden());
    }
    // The setting is put back to 1 so that windows built later show the group.
    settings->settings()->setValue(QStringLiteral("AppSettings/ConfigManager"), 1);
}

void TestConfigExportWindow::initTestCase()
{
    QVERIFY(fixture.start());
    // Point 10 at -0.01 mm, a negative integral limit, a digital output logic of 65535.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0158 0xffff 0xffff")));
    // 0xfc18 is 64536, which as a signed 16-bit word is -1000, the Uimin shown and saved. 0x0206
    // is 518, its address in the file.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x0206 0xfc18")));
    // 0x052f is 1327, the address the file records for Logic DO 8.
    QVERIFY(fixture.drive().ok(QStringLiteral("put 0x052f 0xffff")));
    QVERIFY(fixture.open());
    // The drive must be opened before the window can connect to it.
    QVERIFY(fixture.connect());
    // The connect reads have all been answered.
    QTRY_VERIFY_WITH_TIMEOUT(withoutStatusReads(fixture.drive().requests()).size() >= 8, 5000);
    // The short pause lets replies already queued reach the window before the first export starts.
    QTest::qWait(100);
}

void TestConfigExportWindow::cleanupTestCase()
{
    QVERIFY(fixture.close());
}

void TestConfigExportWindow::exportWritesWhatTheDriveHolds()
{
    const QString path = fixture.filePath(QStringLiteral("exports/first.cfg"));
    // The folder must exist before the file dialog can save into it.
    QVERIFY(QDir().mkpath(fixture.filePath(QStringLiteral("exports"))));
    QStringList titles;
    QString posTen, uimin, logicDo8, model;
    QString proposedFolder;
    // The first step unchecks and rechecks Multi Pos, the second reads the preview, and the third
    // saves to path; all three must be used.
    const int used = answerDialogsDuring(
        { [](QWidget *dialog) {
             // Multi Pos checked again goes last.
             child<QCheckBox>(dialog, "cBoxMultiPos")->setChecked(false);
             child<QCheckBox>(dialog, "cBoxMultiPos")->setChecked(true);
             button(dialog, "btnOk")->click();
         },
          [&](QWidget *preview) {
              titles = tabTitles(preview);
              posTen = shownValue(preview, "Region 1", "Pos 10");
              uimin = shownValue(preview, "Region 2", "Uimin");
              logicDo8 = shownValue(preview, "Region 5", "Logic DO 8");
              model = shownValue(preview, "Region 8", "Product Model");
              button(preview, "btnOk")->click();
          },
          saveAs(path, &proposedFolder) },
        [&] { QMetaObject::invokeMethod(fixture.window(), "on_btnConfigExport_clicked"); });
    QCOMPARE(used, 3);
    // The preview's tabs follow the order of checking, so Region 1 comes last after Multi Pos was
    // checked again.
    QCOMPARE(titles, QStringList({ "Region 8", "Region 3", "Region 4", "Region 2", "Region 5", "Region 1" }));
    QCOMPARE(posTen, QStringLiteral("-1"));
    QCOMPARE(uimin, QStringLiteral("-1000"));
    QCOMPARE(logicDo8, QStringLiteral("65535"));
    QCOMPARE(model, QStringLiteral("MA-2"));
    // Both sides go through canonicalPath, so symbolic links or a trailing separator do not make
    // equal folders compare unequal.
    QCOMPARE(QDir(proposedFolder).canonicalPath(), QDir(fixture.folderPath()).canonicalPath());
    QCOMPARE(statusText(), QStringLiteral("Config file saved successfully!"));

    const QJsonObject file = readJson(path);
    // QJsonObject keeps its keys sorted, so the file lists the regions in ascending order with
    // About first, not in the order of the tabs.
    QCOMPARE(
        file.keys(),
        QStringList({ "About", "Region 1", "Region 2", "Region 3", "Region 4", "Region 5", "Region 8" }));
    const QJsonObject about = file.value("About").toObject();
    QCOMPARE(about.value("Model").toString(), QStringLiteral("MA-2"));
    QVERIFY(about.value("Program Version").toString().startsWith(QStringLiteral("Clampdesk ")));
    QCOMPARE(about.value("Values").toObject().value("Uimin").toString(), QStringLiteral("-1000"));
    // Each entry is [address, [words]]. Pos 10 keeps both raw 65535 words even though the preview
    // shows -1.
    QCOMPARE(file.value("Region 1").toObject().value("Pos 10").toArray(),
             QJsonArray({ 344, QJsonArray({ 65535, 65535 }) }));
    // Uimin is stored as the signed -1000, not as 64536.
    QCOMPARE(file.value("Region 2").toObject().value("Uimin").toArray(),
             QJsonArray({ 518, QJsonArray({ -1000 }) }));
    QCOMPARE(file.value("Region 5").toObject().value("Logic DO 8").toArray(),
             QJsonArray({ 1327, QJsonArray({ 65535 }) }));
    // Every word is the drive's.
    for (const QString &region : file.keys()) {
        // About holds descriptive values, not register entries, so it is left out of the word
        // check.
        if (region == QLatin1String("About"))
            continue;
        const QJsonObject members = file.value(region).toObject();
        for (const QString &key : members.keys()) {
            const QJsonArray entry = members.value(key).toArray();
            const QJsonArray words = entry.at(1).toArray();
            // Each entry's address and word count are looked up again on the drive.
            const QList<int> held = fixture.drive().get(entry.at(0).toInt(), words.size());
            for (int k = 0; k < words.size(); ++k)
                QVERIFY2(quint16(words.at(k).toInt()) == held.value(k), qPrintable(region + "/" + key));
        }
    }

    // The next export proposes the folder of the last file.
    const int again = answerDialogsDuring(
        { pressInDialog("btnOk"), pressInDialog("btnOk"),
          saveAs(fixture.filePath("exports/second"), &proposedFolder) },
        [&] { QMetaObject::invokeMethod(fixture.window(), "on_btnConfigExport_clicked"); });
    // This time the selection and the preview are accepted unchanged and the name is typed without
    // an extension.
    QCOMPARE(again, 3);
    // After the first save into exports, the folder proposed is exports rather than the fixture
    // folder.
    QCOMPARE(QDir(proposedFolder).canonicalPath(), QDir(fixture.filePath("exports")).canonicalPath());
    // On failure the message lists the files actually present, which shows what name was written
    // instead of second.cfg.
    QVERIFY2(QFile::exists(fixture.filePath("exports/second.cfg")),
             qPrintable(QDir(fixture.filePath("exports")).entryList(QDir::Files).join(QLatin1Char(' '))));

    // The same name typed again is asked about, though ".cfg" was not typed.
    // The question opens inside the file dialog's accept(), where the step
    // that called it cannot see it: a timer of its own answers it.
    bool asked = false;
    // Answering No leaves the file dialog open, so the step stops the timer and then rejects the
    // dialog itself.
    const Step typeTheNameAgain = [&](QWidget *widget) {
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // asked is set only when the question names second.cfg, so it proves ".cfg" was
                // added before the existing file was found.
                asked = box->text().contains(QStringLiteral("second.cfg"));
                box->button(QMessageBox::No)->click();
            }
        });
        answer.start();
        saveAs(fixture.filePath("exports/second"))(widget);
        // The timer stops before the reject so it cannot click anything shown afterwards.
        answer.stop();
        static_cast<QDialog *>(widget)->reject();
    };
    answerDialogsDuring({ pressInDialog("btnOk"), pressInDialog("btnOk"), typeTheNameAgain },
                        [&] { QMetaObject::invokeMethod(fixture.window(), "on_btnConfigExport_clicked"); });
    QVERIFY(asked);
}

void TestConfigExportWindow::nothingIsWrittenWhenTheEngineerStops_data()
{
    // stage says where the export is abandoned: 0 at the selection, 1 with no region checked, 2 at
    // the preview and 3 at the file dialog.
    QTest::addColumn<int>("stage");
    QTest::newRow("selection cancelled") << 0;
    QTest::newRow("no region selected") << 1;
    QTest::newRow("preview cancelled") << 2;
    QTest::newRow("save dialog cancelled") << 3;
}

void TestConfigExportWindow::nothingIsWrittenWhenTheEngineerStops()
{
    QFETCH(int, stage);
    const QDir exports(fixture.filePath(QStringLiteral("stopped")));
    QVERIFY(exports.mkpath(QStringLiteral(".")));
    // Clearing the status bar first means any message left by an earlier test cannot count as this
    // run's outcome.
    fixture.window()->statusBar()->clearMessage();

    QList<Step> steps;
    if (stage == 0)
        steps << pressInDialog("btnCancel");
    // With every box cleared, OK leaves an empty selection, and no preview may follow.
    if (stage == 1)
        steps << [](QWidget *dialog) {
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                box->setChecked(false);
            button(dialog, "btnOk")->click();
        };
    // From stage 2 on the selection is accepted, so the preview opens.
    if (stage >= 2)
        steps << pressInDialog("btnOk");
    if (stage == 2)
        steps << pressInDialog("btnCancel");
    // Stage 3 accepts the preview and cancels the file dialog that follows.
    if (stage == 3)
        steps << pressInDialog("btnOk") << cancelFileDialog();
    // A dialog that should not have come is answered by saving, which the check below would see.
    steps << saveAs(exports.filePath(QStringLiteral("unwanted.cfg")))
          << saveAs(exports.filePath(QStringLiteral("unwanted.cfg")));

    const int used = answerDialogsDuring(
        steps, [&] { QMetaObject::invokeMethod(fixture.window(), "on_btnConfigExport_clicked"); });
    // The expected count is 1 for stages 0 and 1, since only the selection opens, 2 for the
    // preview and 3 for the file dialog. The two extra steps must stay unused.
    QCOMPARE(used, stage == 0 || stage == 1 ? 1 : stage);
    QVERIFY(exports.entryList(QDir::Files).isEmpty());
    // An abandoned export leaves the status bar empty.
    QCOMPARE(statusText(), QString());
}

void TestConfigExportWindow::unwritableFileIsReported()
{
    // Not even root may create a file there.
    const QString path = QStringLiteral("/proc/clampdesk-export.cfg");
    // Both dialogs are accepted and the save targets a path that cannot be created.
    const int used
        = answerDialogsDuring({ pressInDialog("btnOk"), pressInDialog("btnOk"), saveAs(path) }, [&] {
              QMetaObject::invokeMethod(fixture.window(), "on_btnConfigExport_clicked");
          });
    QCOMPARE(used, 3);
    // The system's reason follows, never Qt's "Unknown error".
    const QString prefix = QStringLiteral("Can not write data to file! %1: ").arg(path);
    // The message must be the prefix, the path and a colon, followed by a non-empty reason.
    QVERIFY2(statusText().startsWith(prefix) && statusText().size() > prefix.size()
                 && !statusText().contains(QLatin1String("Unknown error")),
             qPrintable(statusText()));
    // The failed save must leave no file behind.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestConfigExportWindow)
#include "tst_configexportwindow.moc"
