/*
 * Reads and checks configuration files, and refuses the whole file at the first problem. parse
 * checks in a fixed order: empty text, then a key repeated within one object, found by its own
 * byte scan because Qt's parser would hide it. It then sorts JSON errors into truncated text and
 * other failures, and checks every "Region N" member's entries through readEntry and through
 * disagreement against the parameter table. readFile supplies the bytes from a path or from
 * standard input, and read unpacks the resulting Contents into a flag, the entries and a message.
 */
#include "configfile.h"

#include "parametertable.h"
#include "registermap.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cstdio>

namespace ConfigFile {

namespace {

// Only an object named "About" is set aside; "About" with any other value fails the region test in
// parse.
const QString AboutMember = QStringLiteral("About");

bool readEntry(const QString &region, const QString &key, const QJsonValue &value, ConfigFileEntry &entry)
{
    const QJsonArray pair = value.toArray();
    // value must be a two-element array holding a number and an array; anything else makes parse
    // refuse the file.
    if (!value.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isArray())
        return false;
    const double address = pair.at(0).toDouble();
    // Fractional or out-of-range addresses are refused, such as 256.5 or 70000.
    if (address < 0 || address > 0xFFFF || address != int(address))
        return false;
    const QJsonArray words = pair.at(1).toArray();
    // The words must end at or below 0x10000: a two-word entry at 0xFFFF is refused because 0xFFFF
    // + 2 goes past it.
    if (words.isEmpty() || int(address) + words.size() > 0x10000)
        return false;
    entry.region = region;
    entry.key = key;
    entry.address = int(address);
    for (const QJsonValue &word : words) {
        // The 0.5 default makes a non-number fail the integer test as well as isDouble.
        const double v = word.toDouble(0.5);
        // One-word values of some regions are written signed, the rest unsigned.
        if (!word.isDouble() || v != int(v) || v < -32768 || v > 65535)
            return false;
        // Both forms map to the same word: -2 and 65534 both become 0xFFFE.
        entry.words.append(quint16(int(v)));
    }
    return true;
}

// Pads to four hex digits: 256 gives "0x0100".
QString hex(int value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

// Why an entry does not describe the drive parameter its key names; empty when it does.
QString disagreement(const ConfigFileEntry &entry)
{
    // The checks run in order (unknown key, then address or word count, then region), and the
    // first that fails is returned.
    const Parameters::Parameter *p = Parameters::byKey(entry.key);
    if (!p)
        return QCoreApplication::translate("ConfigFile", "is not a setting of the drive");
    if (p->address != entry.address || p->words != entry.words.size())
        return QCoreApplication::translate("ConfigFile",
                                           "is at %1 with %2 word(s); the drive has it at %3 with %4")
            .arg(hex(entry.address))
            .arg(entry.words.size())
            .arg(hex(p->address))
            .arg(p->words);
    const QString region = QStringLiteral("Region %1").arg(RegisterMap::regionOf(p->address));
    if (entry.region != region)
        return QCoreApplication::translate("ConfigFile", "belongs in '%1'").arg(region);
    return QString();
}

// The message reads "<name>: <why>", with entries and about left empty.
Contents refused(Problem problem, const QString &name, const QString &why)
{
    Contents contents;
    contents.problem = problem;
    contents.why = QStringLiteral("%1: %2").arg(name, why);
    return contents;
}

// For errors other than an unterminated object, array or string, the text counts as truncated when
// the error sits at or past the end of the trimmed text.
bool endsEarly(const QJsonParseError &error, const QByteArray &text)
{
    switch (error.error) {
    case QJsonParseError::UnterminatedObject:
    case QJsonParseError::UnterminatedArray:
    case QJsonParseError::UnterminatedString:
        return true;
    default:
        return error.offset >= text.trimmed().size();
    }
}

} // namespace

QString printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    // Characters below 0x20 and from 0x7F to 0x9F become \xNN, so a tab gives "\x09"; doubling
    // backslashes keeps a literal "\x09" in the text distinguishable from one.
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code == '\\')
            shown += QLatin1String("\\\\");
        else if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            shown += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString duplicateKey(const QByteArray &text)
{
    // One level per open brace or bracket; only object levels ever expect a key, right after '{'
    // and after each ','.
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
            levels.append({ c == '{', c == '{', {} });
        } else if ((c == '}' || c == ']') && !levels.isEmpty()) {
            // A closing bracket with no open level is ignored instead of popping an empty list.
            levels.removeLast();
        } else if (c == ',' && !levels.isEmpty()) {
            levels.last().expectKey = levels.last().object;
        } else if (c == '"') {
            const int start = ++i;
            // A backslash skips the byte after it, so an escaped quote does not end the string.
            while (i < text.size() && text.at(i) != '"')
                i += text.at(i) == '\\' ? 2 : 1;
            // Strings in arrays or in value position are skipped; expectKey is cleared after a key
            // so that its value string is not taken for another key.
            if (levels.isEmpty() || !levels.last().expectKey)
                continue;
            // Keys compare as the raw bytes between the quotes, so an escaped and an unescaped
            // spelling of one name count as different.
            const QByteArray key = text.mid(start, i - start);
            if (levels.last().keys.contains(key))
                return QString::fromUtf8(key);
            levels.last().keys.insert(key);
            levels.last().expectKey = false;
        }
    }
    return QString();
}

Contents parse(const QByteArray &text, const QString &name)
{
    // Whitespace-only text counts as truncated, not as a file of another kind.
    if (text.trimmed().isEmpty())
        return refused(Problem::Truncated, name,
                       QCoreApplication::translate("ConfigFile", "the file is empty"));
    // Before Qt's parser sees the text: it keeps the last of two equal keys
    // silently, and leaks the first.
    const QString twice = duplicateKey(text);
    if (!twice.isEmpty())
        return refused(Problem::Duplicate, name,
                       QCoreApplication::translate("ConfigFile", "'%1' appears twice; nothing written")
                           .arg(printable(twice)));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // The error counts as truncation only when the text also begins with '{'; other early ends
    // report as not a configuration file.
    if (error.error != QJsonParseError::NoError && endsEarly(error, text) && text.trimmed().startsWith('{'))
        return refused(
            Problem::Truncated, name,
            QCoreApplication::translate(
                "ConfigFile",
                "truncated: the text ends at byte %1 before the configuration does; nothing written")
                .arg(text.size()));
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refused(Problem::NotConfiguration, name,
                       QCoreApplication::translate("ConfigFile", "not a configuration file (%1)")
                           .arg(error.error != QJsonParseError::NoError
                                    ? error.errorString()
                                    : QCoreApplication::translate("ConfigFile", "no object at the top")));
    Contents contents;
    // keys is shared by all regions of the file.
    QSet<QString> keys;
    const QJsonObject regions = document.object();
    // QJsonObject iterates by name, so entries come out sorted by region name, then by key.
    for (auto region = regions.begin(); region != regions.end(); ++region) {
        if (region.key() == AboutMember && region.value().isObject()) {
            contents.about = region.value().toObject();
            continue;
        }
        if (!region.key().startsWith(QLatin1String("Region ")) || !region.value().isObject())
            return refused(Problem::NotConfiguration, name,
                           QCoreApplication::translate("ConfigFile", "'%1' is not a region")
                               .arg(printable(region.key())));
        const QJsonObject members = region.value().toObject();
        for (auto member = members.begin(); member != members.end(); ++member) {
            ConfigFileEntry entry;
            if (!readEntry(region.key(), member.key(), member.value(), entry))
                return refused(
                    Problem::NotConfiguration, name,
                    QCoreApplication::translate("ConfigFile", "'%1' in '%2' is not [address, [words]]")
                        .arg(printable(member.key()), printable(region.key())));
            const QString wrong = disagreement(entry);
            if (!wrong.isEmpty())
                return refused(Problem::Mismatch, name,
                               QCoreApplication::translate("ConfigFile", "'%1' in '%2' %3; nothing written")
                                   .arg(printable(member.key()), printable(region.key()), wrong));
            if (keys.contains(entry.key))
                return refused(
                    Problem::Duplicate, name,
                    QCoreApplication::translate("ConfigFile", "'%1' appears twice; nothing written")
                        .arg(printable(entry.key)));
            keys.insert(entry.key);
            contents.entries.append(entry);
        }
    }
    // A file holding only "About" or only empty regions is refused here.
    if (contents.entries.isEmpty())
        return refused(Problem::Empty, name, QCoreApplication::translate("ConfigFile", "holds no settings"));
    return contents;
}

Contents readFile(const QString &path)
{
    QFile file;
    // "-" opens standard input; any other path is opened as a file name.
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        return refused(Problem::Unreadable, path, file.errorString());
    const QByteArray text = file.readAll();
    // Catches a read error that comes after a successful open.
    if (file.error() != QFileDevice::NoError)
        return refused(Problem::Unreadable, path, file.errorString());
    return parse(text, path);
}

bool read(const QString &path, QList<ConfigFileEntry> &entries, QString &why)
{
    Contents contents = readFile(path);
    // Filled even on failure, when entries is empty and why holds the message.
    entries = contents.entries;
    why = contents.why;
    return contents.ok();
}

} // namespace ConfigFile
