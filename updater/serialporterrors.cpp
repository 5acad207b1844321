/*
 * Turns a QSerialPort error code into a short message translated in the "SerialPortError" context,
 * for status lines and dialogs that name a port failure.
 */
#include "serialporterrors.h"

#include <QCoreApplication>

QString serialPortErrorText(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return QCoreApplication::translate("SerialPortError", "No error");
    case QSerialPort::DeviceNotFoundError:
        return QCoreApplication::translate("SerialPortError", "Device not found");
    case QSerialPort::PermissionError:
        return QCoreApplication::translate("SerialPortError", "Permission error");
    case QSerialPort::OpenError:
        return QCoreApplication::translate("SerialPortError", "Device is already opened");
    case QSerialPort::ParityError:
        return QCoreApplication::translate("SerialPortError", "Parity error");
    case QSerialPort::FramingError:
        return QCoreApplication::translate("SerialPortError", "Framing error");
    case QSerialPort::BreakConditionError:
        return QCoreApplication::translate("SerialPortError", "Break condition error");
    case QSerialPort::WriteError:
        return QCoreApplication::translate("SerialPortError", "Write error");
    case QSerialPort::ReadError:
        return QCoreApplication::translate("SerialPortError", "Read error");
    case QSerialPort::UnsupportedOperationError:
        return QCoreApplication::translate("SerialPortError", "Unsupported operation error");
    // Any value not listed above, such as ResourceError, TimeoutError or NotOpenError, reads
    // "Unknown error".
    default:
        return QCoreApplication::translate("SerialPortError", "Unknown error");
    }
}
