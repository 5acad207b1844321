// Renders the About tab connected to the simulated drive, the model dialog,
// the running demo, the Config Manager group and the export's selection and
// preview, in both languages:
//   QT_QPA_PLATFORM=offscreen identity_screenshots <folder>
#include "appdatabase.h"
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "panelfixture.h"
#include "simdrive.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace PanelFixture;

namespace {

// Pending events are processed before the grab, so the image shows the widget's latest state; the
// path is printed once it is saved.
void save(QWidget *widget, const QString &folder, const QString &name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// The tab is looked up by name among all of the window's children, so it must be a page of
// tabWidgetMain for setCurrentWidget to switch to it.
void showTab(QWidget *window, const char *tab)
{
    auto *tabs = child<QTabWidget>(window, "tabWidgetMain");
    tabs->setCurrentWidget(child<QWidget>(window, tab));
}

} // namespace

// Exits with 2 without a folder argument and with 1 when the drive does not start or a language's
// window does not connect; both languages share one drive and one working folder.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: identity_screenshots <folder>\n");
        return 2;
    }
    // The image folder is made absolute before the working folder changes, so a relative argument
    // still means the folder it was given from.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);

    QTemporaryDir work;
    // The window keeps its settings and database in the working folder, so a temporary one leaves
    // the user's own files untouched.
    QDir::setCurrent(work.path());
    SimDrive drive;
    if (!drive.start())
        return 1;
    // These values are put before any window connects, so both languages read the same drive
    // state.
    drive.ok(QStringLiteral("put 0x0100 1"));
    drive.ok(QStringLiteral("put 0x0404 0 0 0 2000"));
    AppDatabase::instance();

    // Each language sets and loads its translation before a new window is built, so that window's
    // texts are created in that language.
    for (int language : { 0, 1 }) {
        const QString prefix = AppSettings::localeName(language) + QLatin1Char('_');
        AppSettings::instance()->setLanguage(language);
        AppTranslator::instance()->load(language);

        AXOControlWindow window;
        window.resize(1280, 800);
        window.show();
        fillSettings(&window, TCP, QStringLiteral("127.0.0.1"), drive.tcpPort());
        button(&window, "btnConnect")->click();
        // A connection counts as done once Connect is enabled again and the product id field holds
        // 32 characters, so the About tab already shows the drive's identity.
        if (!waitFor(
                [&] {
                    return button(&window, "btnConnect")->isEnabled()
                        && window.findChild<QLineEdit *>(QStringLiteral("lEditProductID"))->text().size()
                        == 32;
                },
                5000)) {
            std::fprintf(stderr, "no connection\n");
            return 1;
        }
        QTest::qWait(300);
        showTab(&window, "tabAbout");
        save(&window, folder, prefix + QStringLiteral("about"));

        // The model dialog is grabbed and then cancelled, so nothing is written to the drive.
        answerDialogsDuring({ [&](QWidget *dialog) {
                                save(dialog, folder, prefix + QStringLiteral("model_dialog"));
                                button(dialog, "btnCancel")->click();
                            } },
                            [&] { button(&window, "btnProductModelChange")->click(); });

        showTab(&window, "tabAdvanced");
        child<QSpinBox>(&window, "sBoxDemoForwardWait")->setValue(500);
        child<QSpinBox>(&window, "sBoxDemoBackWait")->setValue(500);
        button(&window, "btnDemoRun")->click();
        QTest::qWait(700);
        save(&window, folder, prefix + QStringLiteral("demo_running"));
        // The same button is clicked again after the grab, and a short wait follows before the
        // next tab.
        button(&window, "btnDemoRun")->click();
        QTest::qWait(200);

        // The Config Manager group, shown unless the settings hide it.
        showTab(&window, "tabSettings");
        auto *settingsTabs = child<QTabWidget>(&window, "tabWidgetSettings");
        settingsTabs->setCurrentWidget(child<QWidget>(&window, "tabSystem"));
        QApplication::processEvents();
        // The group may sit below the visible part of the scroll area, so it is scrolled into view
        // before the grab.
        child<QScrollArea>(&window, "scrollAreaSystem")
            ->ensureWidgetVisible(child<QWidget>(&window, "gBoxConfigManager"));
        save(&window, folder, prefix + QStringLiteral("config_manager"));

        answerDialogsDuring({ [&](QWidget *dialog) {
                                 save(dialog, folder, prefix + QStringLiteral("export_selection"));
                                 button(dialog, "btnOk")->click();
                             },
                              [&](QWidget *preview) {
                                  preview->resize(1100, 700);
                                  QTest::qWait(100);
                                  save(preview, folder, prefix + QStringLiteral("export_preview"));
                                  auto *tabs = child<QTabWidget>(preview, "tabWidget");
                                  // The last tab is saved as the digital I/O preview and tab 1 as
                                  // the multi position preview, as the file names say.
                                  tabs->setCurrentIndex(tabs->count() - 1);
                                  save(preview, folder, prefix + QStringLiteral("export_preview_dio"));
                                  tabs->setCurrentIndex(1);
                                  save(preview, folder, prefix + QStringLiteral("export_preview_multipos"));
                                  button(preview, "btnCancel")->click();
                              } },
                            [&] { QMetaObject::invokeMethod(&window, "on_btnConfigExport_clicked"); });
        window.close();
        // Waits up to 5 seconds for the communication thread to end, so the next language's window
        // starts with a stopped worker.
        CommunicationThread::getCommunicationThreadHandler()->wait(5000);
    }
    return 0;
}
