// Renders the control window on every main tab (and every settings page) to
// PNG files, in Chinese and in English, for looking at the layout:
//   QT_QPA_PLATFORM=offscreen window_screenshots <folder> [width height | default]
// "default" shows the window at the size it opens at.
#include "appsettings.h"
#include "apptranslator.h"
#include "axocontrolwindow.h"
#include "screenshotsize.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

// Builds a new window for each language, so every text is made in the language loaded just before
// the call. Saves one PNG per main tab and, for the settings and control tabs, one per further
// inner page, named language_page or language_page_inner.
static void shoot(const QString &folder, const QString &language, QSize size)
{
    AXOControlWindow window;
    if (size.isValid())
        window.resize(size);
    window.show();
    auto *mainTabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidgetMain"));
    auto *settingsTabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidgetSettings"));
    auto *controlTabs = window.findChild<QTabWidget *>(QStringLiteral("tabWidgetControl"));
    const auto save = [&](const QString &name) {
        // Lets the tab switch lay out and paint before the window is grabbed.
        QApplication::processEvents();
        const QString path
            = QDir(folder).filePath(language + QLatin1Char('_') + name + QStringLiteral(".png"));
        window.grab().save(path);
        std::printf("%s\n", qPrintable(path));
    };
    for (int i = 0; i < mainTabs->count(); ++i) {
        mainTabs->setCurrentIndex(i);
        const QString page = mainTabs->widget(i)->objectName();
        save(page);
        QTabWidget *nested = page == QLatin1String("tabSettings") ? settingsTabs
            : page == QLatin1String("tabControl")                 ? controlTabs
                                                                  : nullptr;
        // Starts at the second inner page because the first one is already showing in the outer
        // tab's own shot.
        for (int j = 1; nested && j < nested->count(); ++j) {
            nested->setCurrentIndex(j);
            save(page + QLatin1Char('_') + nested->widget(j)->objectName());
        }
        // Switches back to the first inner page so it shows again the next time that outer tab is
        // opened.
        if (nested)
            nested->setCurrentIndex(0);
    }
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_screenshots <folder> [width height | default]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    const QSize size = screenshotSize(argc, argv, 2);

    QTemporaryDir work;
    // Anything the window writes relative to the working directory lands in a folder that
    // QTemporaryDir removes on exit.
    QDir::setCurrent(work.path());
    AppSettings::instance();
    // Each index is set in the settings and loaded into the translator before the window is built,
    // and AppSettings::localeName() gives the prefix of its files.
    for (int index : { 0, 1 }) {
        AppSettings::instance()->setLanguage(index);
        AppTranslator::instance()->load(index);
        shoot(folder, AppSettings::localeName(index), size);
    }
    return 0;
}
