#include "serialporterrors.h"

QString serialPortErrorText(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return QStringLiteral("No error");
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Device not found");
    case QSerialPort::PermissionError:
        return QStringLiteral("Permission error");
    case QSerialPort::OpenError:
        return QStringLiteral("Device is already opened");
    case QSerialPort::ParityError:
        return QStringLiteral("Parity error");
    case QSerialPort::FramingError:
        return QStringLiteral("Framing error");
    case QSerialPort::BreakConditionError:
        return QStringLiteral("Break condition error");
    case QSerialPort::WriteError:
        return QStringLiteral("Write error");
    case QSerialPort::ReadError:
        return QStringLiteral("Read error");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("Unsupported operation error");
    default:
        return QStringLiteral("Unknown error");
    }
}
