// The stand-in twin program. With -parentHWND <handle> it lives inside that
// window (the control window's twin view) and ends when the window goes;
// without it, it opens a window of its own so it can be tried alone.
#include "twinview.h"

#include <QApplication>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

quintptr parentHandle(const QStringList &arguments, bool *given)
{
    const int at = arguments.indexOf(QStringLiteral("-parentHWND"));
    *given = at >= 0;
    if (!*given || at + 1 >= arguments.size())
        return 0;
    bool number = false;
    const quintptr handle = arguments.at(at + 1).toULongLong(&number);
    return number ? handle : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    bool embedded = false;
    const quintptr parent = parentHandle(QCoreApplication::arguments(), &embedded);
    if (embedded) {
        const QString platform = QGuiApplication::platformName();
        // Only a real window system can put our window into another program's.
        if (!parent || (platform != QLatin1String("xcb") && platform != QLatin1String("windows"))) {
            std::fprintf(stderr, "twinview: no parent window to live in on the %s platform\n",
                         qPrintable(platform));
            return 2;
        }
    }

    // The host's stand-in goes after the view that lives in it.
    std::unique_ptr<QWindow> host;
    TwinView view;
    view.setWindowTitle(QStringLiteral("AXOModel"));
    if (embedded) {
        host.reset(QWindow::fromWinId(WId(parent)));
        view.winId();
        view.windowHandle()->setParent(host.get());
        view.setGeometry(QRect(QPoint(0, 0), host->geometry().size().expandedTo(view.minimumSize())));
        view.watchParent(parent);
    } else {
        view.resize(480, 640);
    }
    view.listen();
    view.show();
    return app.exec();
}
