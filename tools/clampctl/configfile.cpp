/*
 * Loads a configuration file into entries and checks all of it before anything is written.
 * duplicateKey first scans the raw bytes for a key repeated within one object, Qt's JSON parser
 * then reads the document, readEntry checks each member's [address, [words]] shape and ranges, and
 * disagreement compares each entry with the drive's parameter table. The first failure makes read
 * return false with a message that starts with the path.
 */
#include "configfile.h"

#include "console.h"
#include "parametertable.h"
#include "registermap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace ConfigFile {

namespace {

bool readEntry(const QString &region, const QString &key, const QJsonValue &value, ConfigFileEntry &entry)
{
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isArray())
        return false;
    const double address = pair.at(0).toDouble();
    // The address must be an integer from 0 to 0xFFFF; 1536.5 or -1 fail.
    if (address < 0 || address > 0xFFFF || address != int(address))
        return false;
    const QJsonArray words = pair.at(1).toArray();
    // The words must not run past the last register: at address 0xFFFF one word is accepted, two
    // reach 0x10001 and are refused.
    if (words.isEmpty() || int(address) + words.size() > 0x10000)
        return false;
    entry.region = region;
    entry.key = key;
    entry.address = int(address);
    for (const QJsonValue &word : words) {
        // The 0.5 fallback is never integral, so a non-number fails the integer test as well.
        const double v = word.toDouble(0.5);
        // One-word values of some regions are written signed, the rest unsigned.
        if (!word.isDouble() || v != int(v) || v < -32768 || v > 65535)
            return false;
        // Negative values wrap to the word's two's complement: -1 becomes 0xFFFF, -32768 becomes
        // 0x8000.
        entry.words.append(quint16(int(v)));
    }
    return true;
}

QString hex(int value)
{
    // Pads to at least four hex digits: 1536 shows as "0x0600"; wider values keep all their
    // digits.
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Why an entry does not describe the drive parameter its key names; empty when it does.
QString disagreement(const ConfigFileEntry &entry)
{
    const Parameters::Parameter *p = Parameters::byKey(entry.key);
    if (!p)
        return QStringLiteral("is not a setting of the drive");
    // Address and word count must both match the table, so a two-word parameter written with one
    // word fails even at its own address.
    if (p->address != entry.address || p->words != entry.words.size())
        return QStringLiteral("is at %1 with %2 word(s); the drive has it at %3 with %4")
            .arg(hex(entry.address))
            .arg(entry.words.size())
            .arg(hex(p->address))
            .arg(p->words);
    // The expected region comes from the parameter's address, so an entry placed under the wrong
    // region fails even when address and words agree.
    const QString region = QStringLiteral("Region %1").arg(RegisterMap::regionOf(p->address));
    if (entry.region != region)
        return QStringLiteral("belongs in '%1'").arg(region);
    return QString();
}

} // namespace

QString duplicateKey(const QByteArray &text)
{
    // One Level per open object or array: expectKey marks that the next string in an object is a
    // key, and keys holds the keys seen in that object only, so one key in two different objects
    // is allowed.
    struct Level
    {
        bool object;
        bool expectKey;
        QSet<QByteArray> keys;
    };
    QList<Level> levels;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '{' || c == '[') {
            // An object expects a key straight after its brace; an array never does.
            levels.append({ c == '{', c == '{', {} });
        } else if ((c == '}' || c == ']') && !levels.isEmpty()) {
            // A closer with nothing open is ignored rather than failing the scan.
            levels.removeLast();
        } else if (c == ',' && !levels.isEmpty()) {
            // After a comma an object expects its next key again; in an array this stays false.
            levels.last().expectKey = levels.last().object;
        } else if (c == '"') {
            const int start = ++i;
            // A backslash skips the byte after it as well, so an escaped quote does not end the
            // string.
            while (i < text.size() && text.at(i) != '"')
                i += text.at(i) == '\\' ? 2 : 1;
            // Strings in value position, and every string inside an array, are passed over without
            // being recorded.
            if (levels.isEmpty() || !levels.last().expectKey)
                continue;
            // Keys are compared as the raw bytes between the quotes; for {"Region
            // 1":{"A":[1,[2]],"A":[1,[3]]}} this returns "A".
            const QByteArray key = text.mid(start, i - start);
            if (levels.last().keys.contains(key))
                return QString::fromUtf8(key);
            levels.last().keys.insert(key);
            // After its key, the object waits for the next comma before another string counts as a
            // key.
            levels.last().expectKey = false;
        }
    }
    return QString();
}

bool read(const QString &path, QList<ConfigFileEntry> &entries, QString &why)
{
    entries.clear();
    QFile file;
    // "-" reads standard input instead of opening a file.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        why = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    // A read error after opening is caught here, before any parsing of the partial text.
    if (file.error() != QFileDevice::NoError) {
        why = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Before Qt's parser sees the text: it keeps the last of two equal keys
    // silently, and leaks the first.
    const QString twice = duplicateKey(text);
    if (!twice.isEmpty()) {
        why = QStringLiteral("%1: '%2' appears twice; nothing written").arg(path, Console::safe(twice));
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Valid JSON whose top level is an array or a value is refused with its own reason.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        why = QStringLiteral("%1: not a configuration file (%2)")
                  .arg(path,
                       error.error != QJsonParseError::NoError ? error.errorString()
                                                               : QStringLiteral("no object at the top"));
        return false;
    }
    QSet<QString> keys;
    const QJsonObject regions = document.object();
    for (auto region = regions.begin(); region != regions.end(); ++region) {
        // Every top-level member must be an object named "Region ..."; a single stray member fails
        // the whole file.
        if (!region.key().startsWith(QLatin1String("Region ")) || !region.value().isObject()) {
            why = QStringLiteral("%1: '%2' is not a region").arg(path, Console::safe(region.key()));
            return false;
        }
        const QJsonObject members = region.value().toObject();
        for (auto member = members.begin(); member != members.end(); ++member) {
            ConfigFileEntry entry;
            if (!readEntry(region.key(), member.key(), member.value(), entry)) {
                why = QStringLiteral("%1: '%2' in '%3' is not [address, [words]]")
                          .arg(path, Console::safe(member.key()), Console::safe(region.key()));
                return false;
            }
            const QString wrong = disagreement(entry);
            if (!wrong.isEmpty()) {
                why = QStringLiteral("%1: '%2' in '%3' %4; nothing written")
                          .arg(path, Console::safe(member.key()), Console::safe(region.key()), wrong);
                return false;
            }
            // The set spans all regions, so a key is refused even when its second appearance is
            // under another region name.
            if (keys.contains(entry.key)) {
                why = QStringLiteral("%1: '%2' appears twice; nothing written")
                          .arg(path, Console::safe(entry.key));
                return false;
            }
            keys.insert(entry.key);
            entries.append(entry);
        }
    }
    // A file of only empty region objects passes every check above and is refused here.
    if (entries.isEmpty()) {
        why = QStringLiteral("%1: holds no settings").arg(path);
        return false;
    }
    return true;
}

} // namespace ConfigFile
