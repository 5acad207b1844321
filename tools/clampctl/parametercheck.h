#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What the parameter table says of register words about to be written: one
// line per register or parameter the drive must not get, empty when all may
// be written.
namespace ParameterCheck {

QStringList refusals(int address, const QVector<quint16> &words);

} // namespace ParameterCheck
