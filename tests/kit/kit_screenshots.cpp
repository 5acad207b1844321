// Renders kit windows to PNG so their look can be checked without a display.
#include "customcheckbox.h"
#include "customcombobox.h"
#include "customdoubleclicklineedit.h"
#include "customdoublespinbox.h"
#include "customlabel.h"
#include "customled.h"
#include "customlineedit.h"
#include "customlistitem.h"
#include "customlistview.h"
#include "custompushbutton.h"
#include "customradiobutton.h"
#include "customslider.h"
#include "customspinbox.h"
#include "customstatusbar.h"
#include "customstatusbox.h"
#include "customtablemodel.h"
#include "customtableview.h"
#include "customtabwidget.h"
#include "customtagwidget.h"
#include "framelessmessagebox.h"
#include "framelessprogressdialog.h"
#include "framelesswindow.h"
#include "paneware.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTextStream>
#include <QVBoxLayout>

namespace {
// The program's own sheet for group boxes, so the kit is seen next to it.
const char *programSheet = "QGroupBox { border: 1px solid #999999; border-radius: 4px; margin-top: 8px;"
                           " background: #2d2d2d; }"
                           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top center;"
                           " color: #e0e0e0; }";

// Grabs the widget into folder as name_<ratio>x.png and prints the path on stdout. For example,
// "window" at a device pixel ratio of 2 becomes window_2x.png.
void save(QWidget *w, const QString &folder, const QString &name)
{
    // Putting the ratio in the name keeps grabs taken at different screen scales in separate
    // files.
    const QString scale = QString::number(w->devicePixelRatioF());
    const QString path = QDir(folder).filePath(QStringLiteral("%1_%2x.png").arg(name, scale));
    // grab() renders the widget as it stands at this moment. The result of save() is not checked,
    // and the path is printed either way.
    w->grab().save(path);
    QTextStream(stdout) << path << '\n';
}

// Builds one column of status widgets: four named boxes of style 1, a checked alarm box of style 3
// in row 4, and four LEDs with status styles 0 to 3 in row 5. The group owns all of them.
QGroupBox *statusGroup(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Status"), parent);
    auto *grid = new QGridLayout(group);
    const char *names[] = { "Connected", "Force Reached", "Position Reached", "Ready" };
    for (int i = 0; i < 4; ++i) {
        auto *box = new CustomStatusBox(QString::fromLatin1(names[i]), group);
        box->setBoxStyle(1);
        // i % 2 == 0 checks "Connected" and "Position Reached" and leaves the other two unchecked,
        // so both states appear in one grab.
        box->setChecked(i % 2 == 0);
        grid->addWidget(box, i, 0);
    }
    auto *alarm = new CustomStatusBox(QStringLiteral("Over Temperature"), group);
    alarm->setBoxStyle(3);
    alarm->setChecked(true);
    grid->addWidget(alarm, 4, 0);
    // The LED row is built without a parent. Adding it to the grid at row 5 hands it to the grid.
    auto *leds = new QHBoxLayout;
    for (int s = 0; s <= 3; ++s) {
        auto *led = new CustomLED(group);
        led->setFixedSize(24, 24);
        led->setLEDStatusStyle(s);
        leds->addWidget(led);
    }
    // The stretch keeps the fixed 24 by 24 LEDs packed on the left instead of spread across the
    // column.
    leds->addStretch(1);
    grid->addLayout(leds, 5, 0);
    return group;
}

// Lays out one input of each kind in a three-column grid. Labels go in column 0, the slider alone
// in column 1 and spin boxes in column 2, and wider fields span columns 1 and 2. Rows 7 and 8 span
// all three columns, so normal, checked, read-only, default and disabled looks are captured
// together.
QGroupBox *motionGroup(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Motion"), parent);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new CustomLabel(QStringLiteral("Position"), group), 0, 0);
    auto *slider = new CustomSlider(Qt::Horizontal, group);
    slider->setRange(0, 100);
    slider->setValue(40);
    slider->setMinimumSize(160, 30);
    grid->addWidget(slider, 0, 1);
    auto *pos = new CustomDoubleSpinBox(group);
    pos->setValue(12.5);
    grid->addWidget(pos, 0, 2);
    grid->addWidget(new CustomLabel(QStringLiteral("Speed"), group), 1, 0);
    auto *speed = new CustomSpinBox(group);
    speed->setValue(80);
    grid->addWidget(speed, 1, 2);
    // A read-only spin box without arrows shows the display-only look next to the editable spin
    // boxes.
    auto *ro = new CustomSpinBox(group);
    ro->setReadOnly(true);
    ro->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ro->setValue(1234);
    grid->addWidget(new CustomLabel(QStringLiteral("Position(r/200)"), group), 2, 0);
    grid->addWidget(ro, 2, 2);
    grid->addWidget(new CustomLabel(QStringLiteral("Run Mode"), group), 3, 0);
    auto *dcl = new CustomDoubleClickLineEdit(group);
    dcl->setReadOnly(true);
    dcl->setText(QStringLiteral("Cycle"));
    grid->addWidget(dcl, 3, 1, 1, 2);
    // setClickable(false) puts a second double-click edit in the other state, so both states can
    // be compared in one grab.
    auto *locked = new CustomDoubleClickLineEdit(group);
    locked->setReadOnly(true);
    locked->setText(QStringLiteral("Locked field"));
    locked->setClickable(false);
    grid->addWidget(locked, 4, 1, 1, 2);
    auto *combo = new CustomComboBox(group);
    combo->addItems({ QStringLiteral("Modbus RTU"), QStringLiteral("Modbus TCP") });
    grid->addWidget(new CustomLabel(QStringLiteral("Mode"), group), 5, 0);
    grid->addWidget(combo, 5, 1, 1, 2);
    auto *edit = new CustomLineEdit(QStringLiteral("192.168.0.24"), group);
    grid->addWidget(edit, 6, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new CustomCheckBox(QStringLiteral("Record Data"), group));
    auto *checked = new CustomCheckBox(QStringLiteral("Boot"), group);
    checked->setChecked(true);
    buttons->addWidget(checked);
    auto *radio = new CustomRadioButton(QStringLiteral("Enable"), group);
    radio->setChecked(true);
    buttons->addWidget(radio);
    buttons->addWidget(new CustomRadioButton(QStringLiteral("Disable"), group));
    grid->addLayout(buttons, 7, 0, 1, 3);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new CustomPushButton(QStringLiteral("Refresh"), group));
    // "Set" is the default button and "Go" is disabled, so the grab shows those states beside the
    // plain "Refresh".
    auto *set = new CustomPushButton(QStringLiteral("Set"), group);
    set->setDefault(true);
    row->addWidget(set);
    auto *disabled = new CustomPushButton(QStringLiteral("Go"), group);
    disabled->setEnabled(false);
    row->addWidget(disabled);
    grid->addLayout(row, 8, 0, 1, 3);
    return group;
}
} // namespace

// Renders a warning box, a password box, a progress dialog and a full main window, in that order.
// Each is saved through save into the folder named by the first argument, or the current directory
// when none is given. The program returns without entering the event loop.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // The palette and style sheet are set on the application before any kit widget is built. The
    // group-box sheet is appended after the kit sheet.
    Paneware::applyPalette(&app);
    app.setStyleSheet(Paneware::styleSheet() + QString::fromLatin1(programSheet));

    FramelessMessageBox warning;
    warning.setIcon(QMessageBox::Warning);
    warning.setWindowTitle(QStringLiteral("Warning"));
    warning.setText(QStringLiteral("The device port cannot be empty"));
    warning.setInformativeText(QStringLiteral("Please choice the device port!"));
    // show() comes before each save so the widget is polished and laid out at its shown size when
    // grab() runs.
    warning.show();
    save(&warning, folder, QStringLiteral("messagebox_warning"));

    FramelessMessageBox password;
    password.setIcon(QMessageBox::Question);
    password.setWindowTitle(QStringLiteral("Tip"));
    password.setText(QStringLiteral("Administrator privileges"));
    password.setInformativeText(QStringLiteral("Please enter the administrator password"));
    // Encryption mode gives the box its password-entry form, so this grab captures the layout with
    // the password field.
    password.setEncryptionMode(true);
    password.show();
    save(&password, folder, QStringLiteral("messagebox_password"));

    FramelessProgressDialog progress;
    progress.setWindowTitle(QStringLiteral("Update"));
    progress.setLabelText(QStringLiteral("Program Updating..."));
    progress.show();
    progress.setValue(42);
    save(&progress, folder, QStringLiteral("progress"));

    FramelessWindow window;
    window.setWindowTitle(QStringLiteral("Clampdesk V1.0.0"));
    auto *central = new QWidget(&window);
    auto *layout = new QHBoxLayout(central);
    auto *tags = new CustomTagWidget(central);
    // The page is built without a parent. addTab hands it to the tag widget, as it does for the
    // other tab pages and the nested tab widget.
    auto *page = new QWidget;
    auto *pageLayout = new QHBoxLayout(page);
    // Both groups share the page's horizontal layout, so status and motion sit side by side on the
    // Control tab.
    pageLayout->addWidget(statusGroup(page));
    pageLayout->addWidget(motionGroup(page));
    tags->addTab(page, QStringLiteral("Control"));
    tags->addTab(new QWidget, QStringLiteral("Connect"));
    // A tab widget nested inside a tag tab shows both tab looks in the same grab.
    auto *settings = new CustomTabWidget;
    settings->addTab(new QWidget, QStringLiteral("Base"));
    settings->addTab(new QWidget, QStringLiteral("PID"));
    tags->addTab(settings, QStringLiteral("Settings"));
    tags->addTab(new QWidget, QStringLiteral("About"));
    // Stretch factors 3 and 2 split spare width between the tabs and the side column in a 3 to 2
    // ratio.
    layout->addWidget(tags, 3);

    auto *side = new QVBoxLayout;
    auto *model = new CustomTableModel(4, 3, central);
    model->setHorizontalHeaderLabels(
        { QStringLiteral("Position(mm)"), QStringLiteral("Speed(%)"), QStringLiteral("Comment") });
    for (int r = 0; r < 4; ++r) {
        // Column 0 holds text with two decimals, so row 3 gives "37.50". Column 1 holds the ints
        // 50, 60, 70 and 80, and column 2 holds "Point 1" to "Point 4".
        model->setData(model->index(r, 0), QString::number(r * 12.5, 'f', 2));
        model->setData(model->index(r, 1), 50 + r * 10);
        model->setData(model->index(r, 2), QStringLiteral("Point %1").arg(r + 1));
    }
    auto *table = new CustomTableView(central);
    // initUI runs before the model is set and the columns are sized. Selecting row 1 makes the
    // selected-row colour show in the grab.
    table->initUI();
    table->setModel(model);
    table->resizeColumnsToContents();
    table->selectRow(1);
    side->addWidget(table);
    auto *list = new CustomListView(central);
    list->setFrameShape(QFrame::StyledPanel);
    list->setFrameShadow(QFrame::Sunken);
    // The four items carry int, int, double and bool values, so the list shows how each value type
    // is drawn.
    list->updateValues(2,
                       { new CustomListItem(QStringLiteral("slaveId"), 1),
                         new CustomListItem(QStringLiteral("baud"), 115200),
                         new CustomListItem(QStringLiteral("ratio"), 0.5),
                         new CustomListItem(QStringLiteral("enabled"), true) });
    side->addWidget(list);
    layout->addLayout(side, 2);
    window.setCentralWidget(central);
    auto *status = new CustomStatusBar(&window);
    window.setStatusBar(status);
    status->showMessage(QStringLiteral("Connected to 127.0.0.1:502"));
    // The size is set before show(), so every run gives the same dimensions, scaled only by the
    // ratio recorded in the file name.
    window.resize(1100, 560);
    window.show();
    save(&window, folder, QStringLiteral("window"));
    // Returning without app.exec() ends the program once the last grab is saved. The
    // stack-allocated windows are destroyed on the way out.
    return 0;
}
