/*
 * Parses a clampctl command line and runs one command against gripper drives over Modbus TCP, an
 * RTU gateway or a serial line. run() creates the console and hands over to runCommand(), which
 * finds the Command in the static table, registers that command's options, parses, reads the link
 * and unit options into m_link, m_scanLines and m_units, and opens the optional trace. scan,
 * flash, record and ports then run on their own; every other command becomes one per-unit action
 * that forEachUnit() applies to each unit in turn over a single DriveLink, merging the per-unit
 * statuses into one exit status. On the way out run() closes the trace and confirms the output was
 * written, and either can turn a success into a file error.
 */
#include "clampctl.h"

#include "cliargs.h"
#include "configbackup.h"
#include "configexport.h"
#include "configrestore.h"
#include "console.h"
#include "drivelink.h"
#include "driveops.h"
#include "exitcodes.h"
#include "filesenderthread.h"
#include "firmwareflash.h"
#include "firmwareimage.h"
#include "flashrack.h"
#include "interrupt.h"
#include "linescanner.h"
#include "parametercheck.h"
#include "portlist.h"
#include "recordrun.h"
#include "registermap.h"
#include "traffictrace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <iterator>
#include <modbus/modbus.h>

namespace {

// Appended to the general help and to every command's help, so the exit statuses are listed
// wherever help is printed.
const char exitCodeHelp[]
    = "Exit status:\n"
      "  0    done\n"
      "  1    a drive did not answer, refused a request or answered garbled, or the\n"
      "       link could not be opened; check, restore --dry-run --exit-code: the\n"
      "       drive differs from the file\n"
      "  2    the command line is wrong\n"
      "  3    refused before anything was written: a value out of range or not\n"
      "       writable, or a file made for another model\n"
      "  4    a file cannot be read, parsed or written, or the output cannot be written\n"
      "  5    written, but the read-back differs\n"
      "  6    written, but the read-back failed: not verified\n"
      "  11-16  with --units, some units done and others not: 10 + the highest status\n"
      "       of the others (no unit done: that status itself)\n"
      "  130  interrupted (Ctrl-C; 143 on SIGTERM): the request in flight was finished,\n"
      "       nothing after it written, each unit's result printed\n";

// Zero-pads to at least four hex digits in lower case: 1536 gives "0x0600", 1547 gives "0x060b",
// and a wider value such as 0x12345 is printed whole, not cut.
QString hex(int value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Every JSON document clampctl prints starts with these; "schema" changes only
// when a member changes meaning or goes away.
QJsonObject jsonHead(const QString &command, int exitCode)
{
    return QJsonObject { { QStringLiteral("schema"), 1 },
                         { QStringLiteral("command"), command },
                         { QStringLiteral("exitCode"), exitCode } };
}

// Sets the runtime Qt version beside the one it was compiled against, and libmodbus's runtime
// version numbers beside its compile-time string, so a mismatched shared library shows up in the
// output.
QString versionText()
{
    return QStringLiteral("clampctl %1\nQt %2 (built with %3)\nlibmodbus %4.%5.%6 (built with %7)")
        .arg(QStringLiteral(CLAMPCTL_VERSION), QString::fromLatin1(qVersion()),
             QStringLiteral(QT_VERSION_STR))
        .arg(libmodbus_version_major)
        .arg(libmodbus_version_minor)
        .arg(libmodbus_version_micro)
        .arg(QStringLiteral(LIBMODBUS_VERSION_STRING));
}

} // namespace

ClampCtl::ClampCtl() = default;
ClampCtl::~ClampCtl() = default;

// Built once on first use and searched by name in runCommand(); its order is the order of the
// general help. The last two fields are the minimum and maximum number of positional arguments,
// and a maximum of -1 means no upper limit (write takes ADDR plus any number of values).
const QList<ClampCtl::Command> &ClampCtl::commands()
{
    static const QList<Command> list = {
        { QStringLiteral("scan"), QString(),
          QStringLiteral("find the drives on a serial line, a gateway or TCP hosts"),
          QStringLiteral("Asks every unit id of --units (default 1-247) for one register with a short\n"
                         "timeout (--timeout, default 50 ms), at every baud rate of --bauds on a\n"
                         "serial line (default all the drive offers), or on every --tcp/--rtu-tcp\n"
                         "host given. Each unit that answers is asked for its identity. A unit whose\n"
                         "answer is garbled (bad CRC) is skipped with a note.\n\n"
                         "Examples:\n"
                         "  clampctl scan --rtu /dev/ttyUSB0 --bauds 19200,115200\n"
                         "  clampctl scan --rtu /dev/ttyUSB0 --bauds 115200 --units 1-16 --timeout 30\n"
                         "  clampctl scan --tcp 192.168.1.20 --tcp 192.168.1.21 --units 1-4 --json\n"),
          0, 0 },
        { QStringLiteral("info"), QString(),
          QStringLiteral("identity, versions and serial settings of a drive"),
          QStringLiteral("Examples:\n"
                         "  clampctl info --tcp 192.168.1.20\n"
                         "  clampctl info --rtu /dev/ttyUSB0 --baud 19200 --units 1-8\n"),
          0, 0 },
        { QStringLiteral("status"), QString(), QStringLiteral("live status with the alarms by name"),
          QStringLiteral("Examples:\n"
                         "  clampctl status --tcp 192.168.1.20\n"
                         "  clampctl status --rtu-tcp 192.168.1.30:4001 --units 1-8 --json\n"),
          0, 0 },
        { QStringLiteral("read"), QStringLiteral("ADDR [COUNT]"), QStringLiteral("read holding registers"),
          QStringLiteral("ADDR in hex (0x0600) or decimal; COUNT defaults to 1. Each register is\n"
                         "shown unsigned, signed and in hex.\n\n"
                         "Examples:\n"
                         "  clampctl read 0x0600 32 --tcp 192.168.1.20\n"
                         "  clampctl read 0x0801 3 --rtu /dev/ttyUSB0 --unit 3 --json\n"),
          1, 2 },
        { QStringLiteral("write"), QStringLiteral("ADDR VALUE..."),
          QStringLiteral("write holding registers, checked against the parameter table"),
          QStringLiteral("Writes the values from ADDR on as one block and reads them back. Values in\n"
                         "decimal (negative allowed) or hex. Each register must be a writable\n"
                         "parameter and each value within its range; --raw skips these checks\n"
                         "(the drive still refuses what it does not take).\n\n"
                         "Examples:\n"
                         "  clampctl write 0x0200 120 --tcp 192.168.1.20\n"
                         "  clampctl write 0x0404 0xFFFF 0xFE0C 0 2000 --rtu /dev/ttyUSB0 --units 1-8\n"
                         "  clampctl write 0x2001 1 --raw --tcp 192.168.1.20\n"),
          2, -1 },
        { QStringLiteral("backup"), QStringLiteral("FILE"),
          QStringLiteral("read the drive and write its configuration file"),
          QStringLiteral("Reads the regions live and writes the same file the window's export writes\n"
                         "(indented JSON: per region, per setting, register address and raw words,\n"
                         "then \"About\": model, hardware and firmware version, unit id, date, program\n"
                         "and every value in its unit), so files from either are interchangeable.\n"
                         "FILE without an extension gets \".cfg\". --regions picks regions from\n"
                         "1,2,3,4,5,8 (all by default). With --units, \"%u\" in FILE becomes the unit\n"
                         "id; without it \"-unitN\" goes before the extension. The file is written\n"
                         "beside the old one and renamed over it only when whole: a full disk or a\n"
                         "kill leaves the old file as it was. FILE \"-\" writes to standard output\n"
                         "(one unit, no --json); the other lines then go to standard error.\n\n"
                         "Examples:\n"
                         "  clampctl backup line3.cfg --tcp 192.168.1.20\n"
                         "  clampctl backup pid.cfg --regions 2 --rtu /dev/ttyUSB0 --unit 3\n"
                         "  clampctl backup rack/unit%u.cfg --rtu /dev/ttyUSB0 --units 1-8\n"
                         "  clampctl backup - --tcp 192.168.1.20 | ssh archive 'cat > line3.cfg'\n"),
          1, 1 },
        { QStringLiteral("restore"), QStringLiteral("FILE"),
          QStringLiteral("put a configuration file into the drive, writing only what differs"),
          QStringLiteral("Reads the drive, shows each setting that differs from FILE (drive value and\n"
                         "file value, in units), writes only those in register order, reads them\n"
                         "back and verifies. The first line counts the settings as the window's\n"
                         "import does: changed (written), unchanged, read-only (identity,\n"
                         "communication and read-only settings, not written), not on this drive,\n"
                         "out of range. The whole file is checked first and refused (exit status 4)\n"
                         "when it is truncated or not a configuration, or a key is not a setting of\n"
                         "the drive, appears twice, or does not have its own address and number of\n"
                         "words; files with or without \"About\" read alike. A setting to be written\n"
                         "that the parameter table says is out of range is refused with its key\n"
                         "before anything is written (exit status 3), and so is a file made for\n"
                         "another model (its \"Product Model\" differs from the drive's) unless\n"
                         "--force, which then warns.\n"
                         "The identity texts (Product Model, Hardware Version) and the unit id and\n"
                         "baud rate are shown but not written unless --include-identity.\n"
                         "--dry-run shows the difference and writes nothing; with --exit-code it\n"
                         "exits 1 when the drive differs (the same as clampctl check FILE).\n"
                         "--only KEY (repeatable) restores just those settings. With --units the\n"
                         "same file goes into each unit, and each unit's result is printed as soon\n"
                         "as it ends. Ctrl-C finishes the setting being written and stops.\n"
                         "FILE \"-\" reads standard input.\n\n"
                         "Examples:\n"
                         "  clampctl restore line3.cfg --dry-run --tcp 192.168.1.20\n"
                         "  clampctl restore line3.cfg --rtu /dev/ttyUSB0 --units 1-50\n"
                         "  clampctl restore line3.cfg --only P --only I --only D --tcp 192.168.1.20\n"
                         "  clampctl restore other-model.cfg --force --include-identity --tcp drive7\n"),
          1, 1 },
        { QStringLiteral("check"), QStringLiteral("FILE"),
          QStringLiteral("exit 1 when the drive differs from a configuration file"),
          QStringLiteral("The shipping check of a production line: restore FILE --dry-run\n"
                         "--exit-code. Reads the drive, shows each setting that differs from FILE\n"
                         "and writes nothing; exits 0 when the drive holds the file, 1 when it\n"
                         "differs (or does not answer: the message says which). Identity texts and\n"
                         "the unit id and baud rate count only with --include-identity.\n\n"
                         "Examples:\n"
                         "  clampctl check line3.cfg --tcp 192.168.1.20 && echo ship it\n"
                         "  clampctl check line3.cfg --rtu /dev/ttyUSB0 --units 1-8 --json\n"),
          1, 1 },
        { QStringLiteral("record"), QStringLiteral("FILE"),
          QStringLiteral("record the drive's status to a CSV file"),
          QStringLiteral("Reads the drive's status (position, speed, current, temperature, the enable,\n"
                         "alarm and state words) 10 times a second, or with --fast only position,\n"
                         "speed and current: 100 times a second over TCP, as fast as the line answers\n"
                         "on a serial line or gateway. --rate HZ sets the rate. Each row goes to FILE,\n"
                         "which is on disk within a second of its reading: a crash or power loss\n"
                         "keeps everything up to the last second. The file is CSV (comma separators,\n"
                         "'.' decimal point whatever the language) with a comment line naming the\n"
                         "drive and a header with the units: the same file the window's Record button\n"
                         "writes. After an hour the recording goes on in FILE-2, FILE-3 ... (the\n"
                         "number before the extension). A lost link leaves a \"# gap\" line; the\n"
                         "link is tried again each second and rows resume when it answers.\n"
                         "Records for --duration S seconds, or until Ctrl-C (or SIGTERM), which ends\n"
                         "it with the file complete and exit status 0. FILE \"-\" writes to standard\n"
                         "output (no roll-over); the messages and the closing summary (rows, files,\n"
                         "achieved rate) always go to standard error.\n\n"
                         "Examples:\n"
                         "  clampctl record run.csv --duration 60 --tcp 192.168.1.20\n"
                         "  clampctl record fast.csv --fast --duration 10 --rtu /dev/ttyUSB0\n"
                         "  clampctl record - --fast --rate 20 --tcp 192.168.1.20 | tee run.csv\n"),
          1, 1 },
        { QStringLiteral("ports"), QString(),
          QStringLiteral("the serial ports, with their by-id names and adapters"),
          QStringLiteral("Lists each serial port with its /dev/serial/by-id name (stable across\n"
                         "re-plugging: use it for --rtu), the adapter's maker, USB vendor and\n"
                         "product id and serial number.\n\n"
                         "Examples:\n"
                         "  clampctl ports\n"
                         "  clampctl ports --json\n"),
          0, 0 },
        { QStringLiteral("flash"), QStringLiteral("FIRMWARE"),
          QStringLiteral("send a firmware image to the drive's boot loader on a serial line"),
          QStringLiteral("Shows the image's size and MD5 first, then polls the boot loader on --rtu\n"
                         "DEVICE (115200 baud, 8N1) until it answers ready, waits two seconds and\n"
                         "sends the image unchanged in 1024-byte blocks, with a progress bar.\n"
                         "The boot loader does not confirm what it received: compare the MD5 with\n"
                         "the one the firmware came with. --timeout is how long the boot loader may\n"
                         "take to answer ready (10000 ms).\n\n"
                         "Nothing is sent when the image is empty, larger than a drive holds, a file\n"
                         "this program wrote (a configuration, settings or recording), or when a\n"
                         "checksum file beside it (FIRMWARE.md5, or the name without its extension\n"
                         "and .md5) names another MD5.\n\n"
                         "With --backup-restore the drives are reached by --tcp, --rtu-tcp or --rtu\n"
                         "and the boot loader by --boot DEVICE; for each unit of --units in turn:\n"
                         "its configuration is backed up into --backup-dir (MODEL-unitN-DATE.cfg),\n"
                         "the image is sent once the boot loader answers (bring that drive into boot\n"
                         "mode), clampctl waits up to --wait ms for the drive to answer again, then\n"
                         "restores the backup (compare, write what differs, read back). One result\n"
                         "line per unit; a failed unit names its backup, and the exit status is not 0.\n\n"
                         "Examples:\n"
                         "  clampctl flash gripper-v1.0.6.bin --rtu /dev/ttyUSB0\n"
                         "  clampctl flash gripper-v1.0.6.bin --rtu /dev/ttyUSB0 --json\n"
                         "  clampctl flash gripper-v1.0.6.bin --backup-restore --boot /dev/ttyUSB1 \\\n"
                         "      --rtu /dev/ttyUSB0 --units 1-4 --backup-dir ~/line3\n"),
          1, 1 },
    };
    return list;
}

QString ClampCtl::generalHelp()
{
    QString text
        = QStringLiteral("Usage: clampctl COMMAND [options]\n\n"
                         "Reads, sets, backs up and updates gripper drives from the command line.\n\n"
                         "Commands:\n");
    // The width -8 left-aligns the name and pads it to eight characters, so "scan" comes out as
    // "scan" plus four spaces and every summary starts in the same column.
    for (const Command &command : commands())
        text += QStringLiteral("  %1 %2\n").arg(command.name, -8).arg(command.summary);
    text += QStringLiteral(
        "\nConnection (one of):\n"
        "  --tcp HOST[:PORT]       Modbus TCP (port 502 unless given); HOST an address or a name\n"
        "  --rtu-tcp HOST[:PORT]   RTU frames through a serial-to-Ethernet gateway\n"
        "  --rtu DEVICE            Modbus RTU on a serial device, with --baud N (115200),\n"
        "                          --parity N|E|O, --data-bits, --stop-bits\n"
        "  --unit ID               the drive's unit id (1)\n"
        "  --units LIST            the same action on each unit in turn (1-8 or 1,3,5), then a summary;\n"
        "                          --stop-on-error ends at the first unit that fails\n"
        "  --timeout MS            response timeout (RTU 1000, TCP 3000)\n"
        "  --trace FILE            every Modbus frame of the command into FILE: FILE.pcapng for\n"
        "                          Wireshark, any other name plain text, - text on standard error\n"
        "  --json                  machine-readable output (one JSON document, \"schema\": 1)\n"
        "  --verbose               show the libraries' own diagnostics\n"
        "  --version               clampctl's version and those of Qt and libmodbus\n\n"
        "clampctl COMMAND --help shows the command's options and examples.\n\n");
    text += QLatin1String(exitCodeHelp);
    return text;
}

void ClampCtl::addOptions(const QString &command)
{
    // Must run before m_parser.parse(). The shared options come first, and the rest are registered
    // only for the command that takes them, so an option given to the wrong command (say --raw
    // with read) is reported by parse() as unknown.
    m_parser.addHelpOption();
    m_parser.addOptions({
        { QStringLiteral("tcp"), QStringLiteral("Modbus TCP to HOST[:PORT] (port 502 unless given)."),
          QStringLiteral("host") },
        { QStringLiteral("rtu-tcp"), QStringLiteral("RTU frames through the gateway at HOST[:PORT]."),
          QStringLiteral("host") },
        { QStringLiteral("rtu"), QStringLiteral("Modbus RTU on the serial DEVICE."),
          QStringLiteral("device") },
        { QStringLiteral("baud"), QStringLiteral("Baud rate of --rtu (115200)."), QStringLiteral("rate") },
        { QStringLiteral("parity"), QStringLiteral("Parity of --rtu: N, E or O (N)."),
          QStringLiteral("parity") },
        { QStringLiteral("data-bits"), QStringLiteral("Data bits of --rtu (8)."), QStringLiteral("bits") },
        { QStringLiteral("stop-bits"), QStringLiteral("Stop bits of --rtu (1)."), QStringLiteral("bits") },
        { QStringLiteral("unit"), QStringLiteral("Unit id of the drive (1)."), QStringLiteral("id") },
        { QStringLiteral("units"), QStringLiteral("Each unit of LIST in turn (1-8 or 1,3,5)."),
          QStringLiteral("list") },
        { QStringLiteral("stop-on-error"),
          QStringLiteral("With --units: stop at the first unit that fails.") },
        { QStringLiteral("timeout"), QStringLiteral("Response timeout in ms."), QStringLiteral("ms") },
        { QStringLiteral("trace"),
          QStringLiteral("Every Modbus frame into FILE (.pcapng for Wireshark, else text; - for stderr)."),
          QStringLiteral("file") },
        { QStringLiteral("json"), QStringLiteral("Machine-readable output.") },
        { QStringLiteral("verbose"), QStringLiteral("Show the libraries' own diagnostics.") },
    });
    if (command == QLatin1String("scan"))
        m_parser.addOption({ QStringLiteral("bauds"), QStringLiteral("Baud rates to try on --rtu (all)."),
                             QStringLiteral("list") });
    if (command == QLatin1String("backup"))
        m_parser.addOption({ QStringLiteral("regions"), QStringLiteral("Regions to back up (1,2,3,4,5,8)."),
                             QStringLiteral("list") });
    if (command == QLatin1String("restore")) {
        m_parser.addOption(
            { QStringLiteral("dry-run"), QStringLiteral("Show the difference, write nothing.") });
        m_parser.addOption(
            { QStringLiteral("exit-code"),
              QStringLiteral("With --dry-run: exit 1 when the drive differs from the file.") });
    }
    if (command == QLatin1String("restore") || command == QLatin1String("check")) {
        m_parser.addOption({ QStringLiteral("only"), QStringLiteral("Only the setting KEY (repeatable)."),
                             QStringLiteral("key") });
        m_parser.addOption({ QStringLiteral("include-identity"),
                             QStringLiteral("Also the model, hardware version, unit id and baud rate.") });
        m_parser.addOption(
            { QStringLiteral("force"), QStringLiteral("Restore a file made for another model.") });
    }
    if (command == QLatin1String("flash")) {
        m_parser.addOption({ QStringLiteral("backup-restore"),
                             QStringLiteral("Per unit: back up, flash through --boot, wait, restore.") });
        m_parser.addOption({ QStringLiteral("boot"), QStringLiteral("The boot loader's serial DEVICE."),
                             QStringLiteral("device") });
        m_parser.addOption({ QStringLiteral("backup-dir"),
                             QStringLiteral("Where the backups go (the current folder)."),
                             QStringLiteral("dir") });
        m_parser.addOption(
            { QStringLiteral("wait"),
              QStringLiteral("How long a drive may take to answer after its update (30000 ms)."),
              QStringLiteral("ms") });
    }
    if (command == QLatin1String("write"))
        m_parser.addOption({ QStringLiteral("raw"), QStringLiteral("Skip the parameter table's checks.") });
    if (command == QLatin1String("record")) {
        m_parser.addOption({ QStringLiteral("duration"),
                             QStringLiteral("Record S seconds (without it: until Ctrl-C)."),
                             QStringLiteral("s") });
        m_parser.addOption(
            { QStringLiteral("rate"),
              QStringLiteral("Samples per second (status 10; fast 100 on TCP, else the line's pace)."),
              QStringLiteral("hz") });
        m_parser.addOption({ QStringLiteral("fast"),
                             QStringLiteral("Only position, speed and current, as fast as allowed.") });
    }
}

// The summary becomes the application description, so helpText() opens with it. In the generated
// usage line "[options]" is replaced by the command and its syntax: read gives "read [options]
// ADDR [COUNT]", and for scan, whose syntax is empty, trimmed() drops the trailing space to leave
// "scan [options]".
QString ClampCtl::commandHelp(const Command &command)
{
    m_parser.setApplicationDescription(command.summary);
    QString text = m_parser.helpText();
    text.replace(QStringLiteral("[options]"),
                 QStringLiteral("%1 [options] %2").arg(command.name, command.syntax).trimmed());
    return text + QLatin1Char('\n') + command.details + QLatin1Char('\n') + QLatin1String(exitCodeHelp);
}

// Once m_command has been cleared (an unknown command), the hint points to the general help;
// otherwise it points to the help of the command that was given, such as "clampctl read --help".
int ClampCtl::usage(const QString &why)
{
    m_console->err(QStringLiteral("clampctl: %1").arg(why));
    m_console->err(QStringLiteral("Try 'clampctl %1--help'.")
                       .arg(m_command.isEmpty() ? QString() : m_command + QLatin1Char(' ')));
    return ExitCode::Usage;
}

bool ClampCtl::readLinkOptions(QString &why)
{
    const QStringList tcp = m_parser.values(QStringLiteral("tcp"));
    const QStringList gateway = m_parser.values(QStringLiteral("rtu-tcp"));
    const QStringList rtu = m_parser.values(QStringLiteral("rtu"));
    // Counts kinds of connection, not values, so "--tcp a --tcp b" is one kind; more than one
    // value of a kind is checked separately below.
    const int kinds = int(!tcp.isEmpty()) + int(!gateway.isEmpty()) + int(!rtu.isEmpty());
    if (kinds == 0) {
        why = QStringLiteral("no connection given: --tcp HOST, --rtu-tcp HOST or --rtu DEVICE");
        return false;
    }
    if (kinds > 1) {
        why = QStringLiteral("give one kind of connection: --tcp, --rtu-tcp or --rtu");
        return false;
    }
    // Only scan may sweep several TCP hosts or gateways; a serial device is never accepted more
    // than once, even by scan.
    if (rtu.size() > 1 || ((tcp.size() > 1 || gateway.size() > 1) && m_command != QLatin1String("scan"))) {
        why = QStringLiteral("only scan takes more than one host or device");
        return false;
    }
    // Leaves the output alone when the option is absent, so m_link keeps its defaults. A value
    // that does not parse or lies outside the range is refused with the range in the message:
    // "--baud 40" is rejected because the lowest baud accepted is 50.
    const auto number = [&](const QString &name, int low, int high, int &out) {
        if (!m_parser.isSet(name))
            return true;
        long long value = 0;
        if (!CliArgs::parseNumber(m_parser.value(name), value) || value < low || value > high) {
            why = QStringLiteral("--%1 takes a number from %2 to %3").arg(name).arg(low).arg(high);
            return false;
        }
        out = int(value);
        return true;
    };
    if (!number(QStringLiteral("baud"), 50, 4000000, m_link.baud)
        || !number(QStringLiteral("data-bits"), 5, 8, m_link.dataBits)
        || !number(QStringLiteral("stop-bits"), 1, 2, m_link.stopBits)
        || !number(QStringLiteral("timeout"), 1, 600000, m_link.timeoutMs))
        return false;
    if (m_parser.isSet(QStringLiteral("parity"))) {
        // Upper-casing lets "e" stand for "E"; only the first character is kept in m_link.
        const QString parity = m_parser.value(QStringLiteral("parity")).toUpper();
        if (parity != QLatin1String("N") && parity != QLatin1String("E") && parity != QLatin1String("O")) {
            why = QStringLiteral("--parity takes N, E or O");
            return false;
        }
        m_link.parity = parity.at(0);
    }
    // A serial link is always exactly one line, which becomes the only entry of m_scanLines.
    if (!rtu.isEmpty()) {
        m_link.kind = LinkSettings::Serial;
        m_link.device = rtu.first();
        m_scanLines = { m_link };
        return true;
    }
    // Each host becomes its own copy of m_link that keeps the baud, parity and timeout just read;
    // m_link then takes the first of them, which is the one every command except scan uses.
    m_link.kind = tcp.isEmpty() ? LinkSettings::Gateway : LinkSettings::Tcp;
    for (const QString &host : tcp.isEmpty() ? gateway : tcp) {
        LinkSettings line = m_link;
        if (!line.setHostPort(host)) {
            why = QStringLiteral("'%1' is not HOST or HOST:PORT").arg(host);
            return false;
        }
        m_scanLines.append(line);
    }
    m_link = m_scanLines.first();
    return true;
}

bool ClampCtl::readUnitOptions(QString &why)
{
    const bool scan = m_command == QLatin1String("scan");
    if (m_parser.isSet(QStringLiteral("unit")) && m_parser.isSet(QStringLiteral("units"))) {
        why = QStringLiteral("give --unit or --units, not both");
        return false;
    }
    if (m_parser.isSet(QStringLiteral("units"))) {
        // Only --units sets m_unitList, which forEachUnit() uses to print per-unit headers, result
        // lines and the closing summary.
        m_unitList = true;
        return CliArgs::parseUnitList(m_parser.value(QStringLiteral("units")), m_units, why);
    }
    if (m_parser.isSet(QStringLiteral("unit"))) {
        // parseUnitList() accepts lists and ranges, so the size check is what rejects "--unit
        // 1-3"; the generic message replaces whatever parseUnitList() wrote.
        if (!CliArgs::parseUnitList(m_parser.value(QStringLiteral("unit")), m_units, why)
            || m_units.size() != 1) {
            why = QStringLiteral("--unit takes one unit id from 1 to 247");
            return false;
        }
        return true;
    }
    // Without --unit or --units, scan asks every Modbus unit id from 1 to 247 and every other
    // command talks to unit 1.
    if (scan) {
        for (int id = 1; id <= 247; ++id)
            m_units.append(id);
    } else {
        m_units = { 1 };
    }
    return true;
}

int ClampCtl::run(const QStringList &arguments)
{
    const QStringList rest = arguments.mid(1);
    // The console is created before any parsing, so "--verbose" is found by a plain search of the
    // raw arguments and is honoured even when parsing fails.
    m_console = std::make_unique<Console>(rest.contains(QStringLiteral("--verbose")));
    // The trace is closed before the output is finished, so an incomplete trace can still raise
    // the status that is returned.
    const int status = closeTrace(runCommand(arguments));
    QString why;
    if (m_console->finishOutput(why)) {
        m_console.reset();
        return status;
    }
    // Results nobody received are no results: a script must not take them for done.
    m_console->err(QStringLiteral("clampctl: cannot write the output: %1").arg(why));
    m_console.reset();
    // A failed output turns success into a file error but keeps a failure status that was already
    // set, so the script sees the original cause.
    return status == ExitCode::Ok ? ExitCode::FileError : status;
}

int ClampCtl::runCommand(const QStringList &arguments)
{
    const QStringList rest = arguments.mid(1);
    m_command = rest.isEmpty() ? QString() : rest.first();
    // Recognised only as the first argument, before any option has been registered or parsed.
    if (m_command == QLatin1String("--version")) {
        m_console->out(versionText());
        return ExitCode::Ok;
    }
    if (m_command.isEmpty() || m_command == QLatin1String("--help") || m_command == QLatin1String("-h")
        || m_command == QLatin1String("help")) {
        m_console->out(generalHelp().trimmed());
        // A bare "clampctl" prints the help but exits with the usage status, while an explicit
        // help request exits 0.
        return m_command.isEmpty() ? ExitCode::Usage : ExitCode::Ok;
    }
    const Command *command = nullptr;
    for (const Command &each : commands()) {
        if (each.name == m_command)
            command = &each;
    }
    if (!command) {
        const QString name = m_command;
        // Cleared so usage() points to the general help rather than to the help of a command that
        // does not exist.
        m_command.clear();
        return usage(QStringLiteral("'%1' is not a command").arg(name));
    }
    addOptions(m_command);
    // The command word is left out of what the parser sees, so the positional arguments start
    // after it: for "clampctl read 0x0600 4" they are "0x0600" and "4".
    if (!m_parser.parse(arguments.mid(0, 1) + rest.mid(1)))
        return usage(m_parser.errorText());
    if (m_parser.isSet(QStringLiteral("help"))) {
        m_console->out(commandHelp(*command).trimmed());
        return ExitCode::Ok;
    }
    m_json = m_parser.isSet(QStringLiteral("json"));
    m_args = m_parser.positionalArguments();
    // Handled before the argument count and the link options are checked, so listing ports needs
    // no connection options.
    if (m_command == QLatin1String("ports"))
        return runPorts();
    // read accepts one or two arguments and write at least two, since its maximum is -1; any other
    // count is a usage error.
    if (m_args.size() < command->minArgs || (command->maxArgs >= 0 && m_args.size() > command->maxArgs))
        return usage(QStringLiteral("%1 takes %2")
                         .arg(m_command,
                              command->syntax.isEmpty() ? QStringLiteral("no arguments") : command->syntax));
    QString why;
    if (!readLinkOptions(why) || !readUnitOptions(why))
        return usage(why);
    // Opened only after every option has been checked and before any drive is reached, so the
    // trace holds every frame of the command.
    if (!openTrace(why)) {
        m_console->err(QStringLiteral("clampctl: ") + why);
        return ExitCode::FileError;
    }
    if (m_command == QLatin1String("scan"))
        return runScan();
    if (m_command == QLatin1String("flash"))
        return runFlash();
    if (m_command == QLatin1String("record"))
        return runRecord();
    int status = ExitCode::Ok;
    // unitAction() sets status to Usage, Refused or FileError when it returns nothing, and that
    // status decides between printing the usage hint and printing only the reason.
    const auto action = unitAction(why, status);
    if (!action)
        return status == ExitCode::Usage ? usage(why)
                                         : (m_console->err(QStringLiteral("clampctl: ") + why), status);
    return forEachUnit(action);
}

bool ClampCtl::openTrace(QString &why)
{
    if (!m_parser.isSet(QStringLiteral("trace")))
        return true;
    const QString path = m_parser.value(QStringLiteral("trace"));
    m_trace = std::make_unique<TrafficTrace::TraceRecorder>();
    QString cause;
    // "-" sends plain text to the console's error descriptor, so standard output stays free for
    // results; any other path is opened by TraceRecorder::open().
    const bool opened = path == QLatin1String("-") ? m_trace->openText(m_console->errDescriptor(), cause)
                                                   : m_trace->open(path, cause);
    if (!opened) {
        m_trace.reset();
        why = QStringLiteral("cannot write the trace %1: %2").arg(path, cause);
        return false;
    }
    // The observer is registered through a static DriveLink function rather than on any one link
    // object, and closeTrace() detaches it before the recorder is destroyed.
    DriveLink::setTrafficObserver(m_trace.get());
    return true;
}

// A trace with frames missing would mislead whoever reads it: say so, and do
// not let the command count as done.
int ClampCtl::closeTrace(int status)
{
    if (!m_trace)
        return status;
    // Detached before close() so no frame is handed to a recorder that is closing or already gone;
    // an Ok status then becomes a file error when frames were lost.
    DriveLink::setTrafficObserver(nullptr);
    QString why;
    const bool complete = m_trace->close(why);
    m_trace.reset();
    if (complete)
        return status;
    m_console->err(QStringLiteral("clampctl: the trace %1 lacks frames: %2")
                       .arg(m_parser.value(QStringLiteral("trace")), why));
    return status == ExitCode::Ok ? ExitCode::FileError : status;
}

std::function<UnitResult(DriveLink &, int)> ClampCtl::unitAction(QString &why, int &status)
{
    // Preset so that any early nullptr return which does not set a status of its own is treated as
    // a command-line mistake and gets the usage hint.
    status = ExitCode::Usage;
    if (m_command == QLatin1String("info"))
        return DriveOps::info;
    if (m_command == QLatin1String("status"))
        return DriveOps::status;
    if (m_command == QLatin1String("restore") || m_command == QLatin1String("check"))
        return restoreAction(why, status);
    if (m_command == QLatin1String("backup")) {
        // Every exportable region by default; --regions replaces that list rather than adding to
        // it.
        QList<int> regions = exportableRegions();
        if (m_parser.isSet(QStringLiteral("regions"))
            && !ConfigBackup::parseRegions(m_parser.value(QStringLiteral("regions")), regions, why))
            return nullptr;
        // "-" is kept as it is; any other name goes through withConfigSuffix() (the backup help
        // says a name without an extension gets ".cfg").
        const QString path
            = m_args.first() == QLatin1String("-") ? m_args.first() : withConfigSuffix(m_args.first());
        const bool several = m_units.size() > 1;
        if (path == QLatin1String("-")) {
            if (several || m_json) {
                why = QStringLiteral("backup to standard output (\"-\") takes one unit and no --json");
                return nullptr;
            }
            // Standard output carries the configuration itself, so forEachUnit() sends the
            // per-unit lines to standard error instead.
            m_statusToStderr = true;
        }
        // regions, path and several are captured by value, because the action is called after this
        // function has returned; several lets pathForUnit() put the unit id into the file name.
        return [regions, path, several](DriveLink &link, int unit) {
            return ConfigBackup::run(link, unit, regions, ConfigBackup::pathForUnit(path, unit, several));
        };
    }
    long long address = 0;
    // Checked before anything is sent; parseNumber() accepts decimal or hex, so both "0x0600" and
    // "1536" give the same address.
    if (!CliArgs::parseNumber(m_args.first(), address) || address < 0 || address > 0xFFFF) {
        why = QStringLiteral("'%1' is not a register address (0x0000 to 0xFFFF)").arg(m_args.first());
        return nullptr;
    }
    if (m_command == QLatin1String("read")) {
        long long count = 1;
        // The block must end by 0x10000: from 0xFFF0 a count of 16 fits and a count of 17 is
        // refused.
        if (m_args.size() > 1
            && (!CliArgs::parseNumber(m_args.at(1), count) || count < 1 || address + count > 0x10000)) {
            why = QStringLiteral("'%1' is not a register count that fits from %2")
                      .arg(m_args.at(1), hex(int(address)));
            return nullptr;
        }
        return [address, count](DriveLink &link, int unit) {
            return DriveOps::read(link, unit, int(address), int(count));
        };
    }
    QVector<quint16> values;
    for (const QString &text : m_args.mid(1)) {
        long long value = 0;
        // Negative values are stored as their 16-bit two's complement: -1 is written as 0xFFFF and
        // -32768 as 0x8000.
        if (!CliArgs::parseNumber(text, value) || value < -32768 || value > 65535) {
            why = QStringLiteral("'%1' is not a register value (-32768 to 65535)").arg(text);
            return nullptr;
        }
        values.append(quint16(value));
    }
    // From 0xFFFE two values fit, and a third would need address 0x10000, so three values are
    // refused.
    if (address + values.size() > 0x10000) {
        why = QStringLiteral("%1 values do not fit from %2").arg(values.size()).arg(hex(int(address)));
        return nullptr;
    }
    // The refusals are gathered before any link is opened, so a refused write changes nothing on
    // the drive and exits with the Refused status.
    if (!m_parser.isSet(QStringLiteral("raw"))) {
        const QStringList refused = ParameterCheck::refusals(int(address), values);
        if (!refused.isEmpty()) {
            status = ExitCode::Refused;
            why = QStringLiteral("nothing written; the parameter table refuses:\n  %1\n"
                                 "(--raw writes anyway; the drive still refuses what it does not take)")
                      .arg(refused.join(QStringLiteral("\n  ")));
            return nullptr;
        }
    }
    return [address, values](DriveLink &link, int unit) {
        return DriveOps::write(link, unit, int(address), values);
    };
}

// The file is read and checked once, before any unit is reached; an unreadable or malformed file
// sets FileError, while a rejected --only key leaves the status at Usage, so the usage hint
// follows.
std::function<UnitResult(DriveLink &, int)> ClampCtl::restoreAction(QString &why, int &status)
{
    ConfigFile::Contents file = ConfigFile::readFile(m_args.first());
    if (!file.ok()) {
        why = file.why;
        status = ExitCode::FileError;
        return nullptr;
    }
    // Held through a shared_ptr because std::function copies its target: every copy of the
    // returned action shares this one ConfigRestore across all units.
    auto restore = std::make_shared<ConfigRestore>(std::move(file));
    if (!restore->keepOnly(m_parser.values(QStringLiteral("only")), why))
        return nullptr;
    const bool check = m_command == QLatin1String("check");
    // check is always a dry run, and --exit-code is refused for restore unless --dry-run is given
    // too.
    const bool dryRun = check || m_parser.isSet(QStringLiteral("dry-run"));
    if (!check && m_parser.isSet(QStringLiteral("exit-code")) && !dryRun) {
        why = QStringLiteral("--exit-code goes with --dry-run");
        return nullptr;
    }
    // With check or --exit-code a difference between drive and file counts as a failure, which
    // gives the exit status 1 described in the help.
    restore->setDifferIsFailure(check || m_parser.isSet(QStringLiteral("exit-code")));
    restore->setIncludeIdentity(m_parser.isSet(QStringLiteral("include-identity")));
    restore->setForce(m_parser.isSet(QStringLiteral("force")));
    const auto detail = m_json ? ConfigRestore::Detail::Json : ConfigRestore::Detail::Lines;
    return [restore, dryRun, detail](DriveLink &link, int unit) {
        return restore->run(link, unit, dryRun, detail);
    };
}

int ClampCtl::forEachUnit(const std::function<UnitResult(DriveLink &, int)> &action)
{
    // Installed before the link is opened. Interrupt::requested() is read only after each unit, so
    // a unit that is running when Ctrl-C arrives is finished before the loop stops.
    Interrupt::install();
    DriveLink link(m_link);
    const bool stopOnError = m_parser.isSet(QStringLiteral("stop-on-error"));
    const auto say = [this](const QString &line) {
        if (m_statusToStderr)
            m_console->err(line);
        else
            m_console->out(line);
    };
    QJsonArray unitsJson;
    QStringList summary;
    int done = 0;
    int highest = ExitCode::Ok;
    // Every unit runs over the same DriveLink, one after another, in the order given by --units.
    for (int i = 0; i < m_units.size(); ++i) {
        const int unit = m_units.at(i);
        QElapsedTimer clock;
        clock.start();
        const UnitResult result = action(link, unit);
        const qint64 ms = clock.elapsed();
        // done counts the successful units; highest keeps the largest exit code among the failures
        // and is later combined with done.
        if (result.ok())
            ++done;
        else
            highest = std::max(highest, result.exitCode);
        // The command's own data comes first; unit, ok, exitCode and timeMs are inserted after it
        // and replace any keys of the same name.
        QJsonObject entry = result.data;
        entry.insert(QStringLiteral("unit"), unit);
        entry.insert(QStringLiteral("ok"), result.ok());
        entry.insert(QStringLiteral("exitCode"), result.exitCode);
        entry.insert(QStringLiteral("timeMs"), ms);
        if (!result.ok())
            entry.insert(QStringLiteral("error"), result.error);
        unitsJson.append(entry);
        // The unit is right-aligned in four characters, "done" is padded to the width of "FAILED",
        // and the time takes six: unit 3 done in 412 ms reads "   3  done        412 ms".
        const QString outcome = QStringLiteral("%1  %2  %3 ms")
                                    .arg(unit, 4)
                                    .arg(result.ok() ? QStringLiteral("done  ") : QStringLiteral("FAILED"))
                                    .arg(ms, 6)
            + (result.ok() ? QString() : QStringLiteral("  ") + result.error);
        summary << outcome;
        if (!m_json) {
            // The header naming the unit and its link is printed when units were listed or when
            // the action returned lines to show.
            if (m_unitList || !result.lines.isEmpty())
                say(QStringLiteral("unit %1 %2").arg(unit).arg(m_link.where()));
            for (const QString &line : result.lines)
                say(line);
            // The error always goes to standard error, even when the status lines are routed to
            // standard output.
            if (!result.ok())
                m_console->err(QStringLiteral("clampctl: %1").arg(result.error));
            // Printed (and flushed) as the unit ends: a run cut short still
            // leaves the record of every unit it finished.
            if (m_unitList)
                say(result.ok() ? QStringLiteral("  result of unit %1: done (%2 ms)").arg(unit).arg(ms)
                                : QStringLiteral("  result of unit %1: FAILED (%2 ms): %3")
                                      .arg(unit)
                                      .arg(ms)
                                      .arg(result.error));
        }
        const int signal = Interrupt::requested();
        // A Ctrl-C or a failure under --stop-on-error ends the loop once the current unit is
        // finished.
        const bool stopped = signal || (!result.ok() && stopOnError);
        // Only units still waiting are listed, as skipped, with the reason; when the last unit
        // triggers the stop there is nothing to list.
        if (stopped && i + 1 < m_units.size()) {
            const QString reason = signal ? QStringLiteral("interrupted") : QStringLiteral("stop-on-error");
            for (int skipped : m_units.mid(i + 1)) {
                summary << QStringLiteral("%1  not run (%2)").arg(skipped, 4).arg(reason);
                unitsJson.append(QJsonObject { { QStringLiteral("unit"), skipped },
                                               { QStringLiteral("ok"), false },
                                               { QStringLiteral("skipped"), true },
                                               { QStringLiteral("reason"), reason } });
            }
            break;
        }
    }
    // A signal takes precedence (128 + 2 = 130 for SIGINT); otherwise a run where some units
    // succeed adds ExitCode::PartlyDone to the worst failure, so units 1 and 3 done and unit 2
    // failing with 5 give the help's 15. When no unit succeeds, the worst failure is returned as
    // it is.
    int status = highest;
    if (const int signal = Interrupt::requested())
        status = 128 + signal;
    else if (highest != ExitCode::Ok && done > 0)
        status = ExitCode::PartlyDone + highest;
    // JSON is one document printed after every unit has run; the text summary table appears only
    // with --units, since a single unit's result is already shown above it.
    if (m_json) {
        QJsonObject document = jsonHead(m_command, status);
        document.insert(QStringLiteral("units"), unitsJson);
        document.insert(QStringLiteral("done"), done);
        if (Interrupt::requested())
            document.insert(QStringLiteral("interrupted"), true);
        m_console->out(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
    } else if (m_unitList) {
        say(QStringLiteral("\nunit  result    time"));
        for (const QString &line : summary)
            say(line);
        say(QStringLiteral("%1 of %2 units done%3")
                .arg(done)
                .arg(m_units.size())
                .arg(Interrupt::requested() ? QStringLiteral(" (interrupted)") : QString()));
    }
    return status;
}

int ClampCtl::runPorts()
{
    const QList<SerialPortEntry> ports = PortList::ports();
    if (m_json) {
        QJsonArray list;
        for (const SerialPortEntry &port : ports) {
            QJsonObject entry { { QStringLiteral("device"), port.device },
                                { QStringLiteral("byId"), port.byId },
                                { QStringLiteral("description"), port.description },
                                { QStringLiteral("manufacturer"), port.manufacturer },
                                { QStringLiteral("serialNumber"), port.serialNumber } };
            // A negative vendor or product id means none is known, and the key is then left out of
            // the entry.
            if (port.vendorId >= 0)
                entry.insert(QStringLiteral("vendorId"), hex(port.vendorId));
            if (port.productId >= 0)
                entry.insert(QStringLiteral("productId"), hex(port.productId));
            list.append(entry);
        }
        QJsonObject document = jsonHead(m_command, ExitCode::Ok);
        document.insert(QStringLiteral("ports"), list);
        m_console->out(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
        return ExitCode::Ok;
    }
    if (ports.isEmpty()) {
        m_console->out(
            QStringLiteral("no serial ports found (a pseudo-terminal is not listed: give its path)"));
        return ExitCode::Ok;
    }
    for (const SerialPortEntry &port : ports) {
        m_console->out(port.device);
        // Texts reported by the system (by-id name, adapter, maker, serial number) go through
        // Console::safe before printing; empty ones are left out.
        if (!port.byId.isEmpty())
            m_console->out(QStringLiteral("  by id:          %1").arg(Console::safe(port.byId)));
        if (!port.description.isEmpty())
            m_console->out(QStringLiteral("  adapter:        %1").arg(Console::safe(port.description)));
        if (!port.manufacturer.isEmpty())
            m_console->out(QStringLiteral("  maker:          %1").arg(Console::safe(port.manufacturer)));
        if (port.vendorId >= 0)
            m_console->out(QStringLiteral("  USB id:         %1:%2")
                               .arg(port.vendorId, 4, 16, QLatin1Char('0'))
                               .arg(port.productId, 4, 16, QLatin1Char('0')));
        if (!port.serialNumber.isEmpty())
            m_console->out(QStringLiteral("  serial number:  %1").arg(Console::safe(port.serialNumber)));
    }
    return ExitCode::Ok;
}

int ClampCtl::runScan()
{
    QList<LinkSettings> lines = m_scanLines;
    // On a serial line every baud rate is its own line to sweep: the --bauds list, otherwise the
    // single --baud, otherwise every rate in RegisterMap::BaudRates.
    if (m_link.kind == LinkSettings::Serial) {
        QList<int> bauds;
        QString why;
        if (m_parser.isSet(QStringLiteral("bauds"))) {
            if (!CliArgs::parseBaudList(m_parser.value(QStringLiteral("bauds")), bauds, why))
                return usage(why);
        } else if (m_parser.isSet(QStringLiteral("baud"))) {
            bauds = { m_link.baud };
        } else {
            bauds = QList<int>(std::begin(RegisterMap::BaudRates), std::end(RegisterMap::BaudRates));
        }
        lines.clear();
        for (int baud : bauds) {
            LinkSettings line = m_link;
            line.baud = baud;
            // Each line's own timeout is set to 0, and the probe timeout is given to LineScanner
            // separately.
            line.timeoutMs = 0;
            lines.append(line);
        }
    } else {
        for (LinkSettings &line : lines)
            line.timeoutMs = 0;
    }
    // A positive timeout on m_link becomes the probe timeout; otherwise each probe waits 50 ms, so
    // sweeping 247 units that do not answer takes about 12 s per line.
    const int probeTimeoutMs = m_link.timeoutMs > 0 ? m_link.timeoutMs : 50;
    LineScanner scanner(lines, m_units, probeTimeoutMs);
    scanner.progress = [this](int done, int total) {
        m_console->progress(QStringLiteral("scanning"), done, total);
    };
    const bool complete = scanner.run();
    m_console->endProgress();

    QJsonArray found;
    for (const LineScanner::Found &hit : scanner.found()) {
        QJsonObject entry = hit.identity;
        entry.insert(QStringLiteral("unit"), hit.unit);
        entry.insert(QStringLiteral("endpoint"), hit.endpoint);
        // baud is 0 for hits found over TCP or a gateway, so the key is left out and the text
        // table shows the endpoint in that column instead.
        if (hit.baud)
            entry.insert(QStringLiteral("baud"), hit.baud);
        found.append(entry);
    }
    QJsonArray skipped;
    for (const LineScanner::Note &note : scanner.notes())
        skipped.append(
            QJsonObject { { QStringLiteral("unit"), note.unit }, { QStringLiteral("note"), note.why } });
    // An unfinished sweep still reports what it found and what it skipped, but exits with
    // DriveFailed and states the scanner's error.
    const int status = complete ? ExitCode::Ok : ExitCode::DriveFailed;
    if (m_json) {
        QJsonObject document = jsonHead(m_command, status);
        document.insert(QStringLiteral("found"), found);
        document.insert(QStringLiteral("skipped"), skipped);
        document.insert(QStringLiteral("asked"), scanner.asked());
        document.insert(QStringLiteral("sweepMs"), scanner.elapsedMs());
        document.insert(QStringLiteral("probeTimeoutMs"), probeTimeoutMs);
        if (!complete)
            document.insert(QStringLiteral("error"), scanner.error());
        m_console->out(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
    } else {
        if (!scanner.found().isEmpty())
            m_console->out(QStringLiteral(
                "unit  baud    model                 product id                        driver  hardware"));
        for (const LineScanner::Found &hit : scanner.found()) {
            m_console->out(
                QStringLiteral("%1  %2  %3 %4  %5  %6")
                    .arg(hit.unit, 4)
                    .arg(hit.baud ? QString::number(hit.baud) : hit.endpoint, -6)
                    .arg(Console::safe(hit.identity.value(QStringLiteral("model")).toString()), -21)
                    .arg(Console::safe(hit.identity.value(QStringLiteral("productId")).toString()), -32)
                    .arg(Console::safe(hit.identity.value(QStringLiteral("driverVersion")).toString()), -6)
                    .arg(Console::safe(hit.identity.value(QStringLiteral("hardwareVersion")).toString())));
        }
        for (const LineScanner::Note &note : scanner.notes())
            m_console->out(QStringLiteral("unit %1 skipped: %2").arg(note.unit).arg(note.why));
        m_console->out(QStringLiteral("%1 drive(s) found; asked %2 unit(s) on %3 line(s) in %4 s")
                           .arg(scanner.found().size())
                           .arg(scanner.asked())
                           .arg(lines.size())
                           .arg(scanner.elapsedMs() / 1000.0, 0, 'f', 1));
        if (!complete)
            m_console->err(QStringLiteral("clampctl: %1").arg(scanner.error()));
    }
    return status;
}

int ClampCtl::runRecord()
{
    // A recording follows a single unit for its whole length, so --units, even with one entry, is
    // rejected unless it leaves exactly one unit; --json is rejected because the output is CSV.
    if (m_units.size() != 1)
        return usage(QStringLiteral("record takes one unit (--unit ID), not a list"));
    if (m_json)
        return usage(QStringLiteral("record writes CSV; it takes no --json"));
    RecordRun::Options options;
    options.path = m_args.first();
    options.unit = m_units.first();
    options.fast = m_parser.isSet(QStringLiteral("fast"));
    // Marks every link except plain TCP, where the fast default rate depends on how fast the line
    // answers rather than a fixed 100 Hz.
    options.lineLimited = m_link.kind != LinkSettings::Tcp;
    // The negated comparison also turns away NaN; "--rate 0", "--rate -5" and "--rate 2000" are
    // all refused, and an absent option leaves RecordRun's default in place.
    const auto positive = [this](const QString &name, double high, double &out) {
        if (!m_parser.isSet(name))
            return true;
        bool ok = false;
        const double value = m_parser.value(name).toDouble(&ok);
        if (!ok || !(value > 0) || value > high)
            return false;
        out = value;
        return true;
    };
    if (!positive(QStringLiteral("duration"), 1e7, options.durationS))
        return usage(QStringLiteral("--duration takes a number of seconds above 0"));
    if (!positive(QStringLiteral("rate"), 1000, options.rateHz))
        return usage(QStringLiteral("--rate takes samples per second above 0, up to 1000"));

    Interrupt::install();
    DriveLink link(m_link);
    RecordRun run(link, options);
    // Messages go to standard error because standard output may be carrying the CSV itself when
    // FILE is "-".
    run.say = [this](const QString &line) {
        m_console->err(line);
    };
    const RecordRun::Outcome outcome = run.run();
    if (!run.summary().isEmpty())
        m_console->err(run.summary());
    // Done becomes 0, DriveFailed becomes 1, and FileFailed falls through to the file-error
    // status; both failures print the run's error first.
    switch (outcome) {
    case RecordRun::Outcome::Done:
        return ExitCode::Ok;
    case RecordRun::Outcome::DriveFailed:
        m_console->err(QStringLiteral("clampctl: %1").arg(run.error()));
        return ExitCode::DriveFailed;
    case RecordRun::Outcome::FileFailed:
        break;
    }
    m_console->err(QStringLiteral("clampctl: %1").arg(run.error()));
    return ExitCode::FileError;
}

int ClampCtl::runFlash()
{
    const bool rack = m_parser.isSet(QStringLiteral("backup-restore"));
    // Checked in this order: --backup-restore needs --boot, --boot needs --backup-restore, and
    // without it the boot loader is reached through --rtu with a single unit.
    if (rack && !m_parser.isSet(QStringLiteral("boot")))
        return usage(QStringLiteral("--backup-restore needs --boot DEVICE, the boot loader's serial line"));
    if (!rack && m_parser.isSet(QStringLiteral("boot")))
        return usage(QStringLiteral(
            "--boot goes with --backup-restore; without it --rtu names the boot loader's line"));
    if (!rack && m_link.kind != LinkSettings::Serial)
        return usage(QStringLiteral("flash needs --rtu DEVICE: the boot loader listens on a serial line"));
    if (!rack && m_unitList)
        return usage(
            QStringLiteral("flash talks to the boot loader of one line; --units goes with --backup-restore"));
    const QString bootDevice = rack ? m_parser.value(QStringLiteral("boot")) : m_link.device;
    // In rack mode the drives and the boot loader must be on different serial devices; the drives'
    // line is checked only when it is serial.
    if (rack && m_link.kind == LinkSettings::Serial && m_link.device == bootDevice)
        return usage(QStringLiteral("--boot and --rtu name the same line; the boot loader needs its own"));
    int answerTimeoutMs = 30000;
    // --wait is accepted only with --backup-restore and from 1 ms to an hour; a --wait given
    // without --backup-restore is a usage error, not ignored.
    if (m_parser.isSet(QStringLiteral("wait"))) {
        long long value = 0;
        if (!rack || !CliArgs::parseNumber(m_parser.value(QStringLiteral("wait")), value) || value < 1
            || value > 3600000)
            return usage(QStringLiteral("--wait takes ms from 1 to 3600000, with --backup-restore"));
        answerTimeoutMs = int(value);
    }

    const QString path = m_args.first();
    const FirmwareImage loaded = FirmwareImage::load(path);
    // The image is checked before any port is opened; a refusal names the file and the problem and
    // exits with the file-error status.
    if (!loaded.canBeSent()) {
        m_console->err(QStringLiteral("clampctl: %1: %2").arg(path, loaded.problem));
        return ExitCode::FileError;
    }
    const QByteArray &image = loaded.bytes;
    const QString &md5 = loaded.md5;
    // Size and MD5 are printed before sending so the operator can compare them with the firmware's
    // own checksum, since the boot loader confirms nothing.
    if (!m_json)
        m_console->out(
            QStringLiteral("firmware %1: %2 bytes, MD5 %3").arg(path).arg(image.size()).arg(md5)
            + (loaded.md5File.isEmpty() ? QString() : QStringLiteral(", matches %1").arg(loaded.md5File)));
    if (rack) {
        FlashRack::Plan plan;
        plan.bootDevice = bootDevice;
        plan.image = image;
        plan.backupDir = m_parser.isSet(QStringLiteral("backup-dir"))
            ? m_parser.value(QStringLiteral("backup-dir"))
            : QDir::currentPath();
        plan.answerTimeoutMs = answerTimeoutMs;
        // Ends any progress bar before printing, so each stage starts on a line of its own; stages
        // are not printed in JSON mode.
        plan.stage = [this](const QString &text) {
            if (!m_json) {
                m_console->endProgress();
                m_console->out(text);
            }
        };
        plan.progress = [this](int percent) {
            m_console->progress(QStringLiteral("sending"), percent, 100);
        };
        // plan is captured by value, so every unit gets the same image, backup folder and wait.
        return forEachUnit([plan](DriveLink &link, int unit) { return FlashRack::run(link, unit, plan); });
    }

    FirmwareFlash flash(bootDevice, image);
    // A positive --timeout replaces FirmwareFlash's own default for how long the boot loader may
    // take to answer ready.
    if (m_link.timeoutMs > 0)
        flash.readyTimeoutMs = m_link.timeoutMs;
    flash.stage = [this](const QString &text) {
        if (!m_json) {
            m_console->endProgress();
            m_console->out(text);
        }
    };
    flash.progress = [this](int percent) {
        m_console->progress(QStringLiteral("sending"), percent, 100);
    };
    QElapsedTimer clock;
    clock.start();
    QString why;
    const bool sent = flash.run(why);
    m_console->endProgress();
    const int status = sent ? ExitCode::Ok : ExitCode::DriveFailed;
    if (m_json) {
        QJsonObject document = jsonHead(m_command, status);
        document.insert(QStringLiteral("file"), path);
        document.insert(QStringLiteral("bytes"), image.size());
        document.insert(QStringLiteral("md5"), md5);
        // Rounds up to whole blocks: with 1024-byte blocks as the help states, a 2500-byte image
        // is sent as 3 blocks.
        document.insert(QStringLiteral("blocks"),
                        (image.size() + FileSenderThread::BlockSize - 1) / FileSenderThread::BlockSize);
        document.insert(QStringLiteral("timeMs"), clock.elapsed());
        if (!sent)
            document.insert(QStringLiteral("error"), why);
        m_console->out(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
    } else if (sent) {
        m_console->out(QStringLiteral("sent %1 bytes in %2 s")
                           .arg(image.size())
                           .arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    }
    // The reason goes to standard error even in JSON mode, where it is also stored under "error".
    if (!sent)
        m_console->err(QStringLiteral("clampctl: %1").arg(why));
    return status;
}
