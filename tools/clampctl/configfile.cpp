#include "configfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ConfigFile {

namespace {

bool readEntry(const QString &region, const QString &key, const QJsonValue &value, ConfigFileEntry &entry)
{
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isArray())
        return false;
    const double address = pair.at(0).toDouble();
    if (address < 0 || address > 0xFFFF || address != int(address))
        return false;
    const QJsonArray words = pair.at(1).toArray();
    if (words.isEmpty() || int(address) + words.size() > 0x10000)
        return false;
    entry.region = region;
    entry.key = key;
    entry.address = int(address);
    for (const QJsonValue &word : words) {
        const double v = word.toDouble(0.5);
        // One-word values of some regions are written signed, the rest unsigned.
        if (!word.isDouble() || v != int(v) || v < -32768 || v > 65535)
            return false;
        entry.words.append(quint16(int(v)));
    }
    return true;
}

} // namespace

bool read(const QString &path, QList<ConfigFileEntry> &entries, QString &why)
{
    entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        why = QStringLiteral("%1: not a configuration file (%2)")
                  .arg(path,
                       error.error != QJsonParseError::NoError ? error.errorString()
                                                               : QStringLiteral("no object at the top"));
        return false;
    }
    const QJsonObject regions = document.object();
    for (auto region = regions.begin(); region != regions.end(); ++region) {
        if (!region.key().startsWith(QLatin1String("Region ")) || !region.value().isObject()) {
            why = QStringLiteral("%1: '%2' is not a region").arg(path, region.key());
            return false;
        }
        const QJsonObject members = region.value().toObject();
        for (auto member = members.begin(); member != members.end(); ++member) {
            ConfigFileEntry entry;
            if (!readEntry(region.key(), member.key(), member.value(), entry)) {
                why = QStringLiteral("%1: '%2' in '%3' is not [address, [words]]")
                          .arg(path, member.key(), region.key());
                return false;
            }
            entries.append(entry);
        }
    }
    if (entries.isEmpty()) {
        why = QStringLiteral("%1: holds no settings").arg(path);
        return false;
    }
    return true;
}

} // namespace ConfigFile
