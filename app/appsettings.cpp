/*
 * Wraps one INI-format QSettings file with named getters and setters for the program's
 * preferences. Getters go through valueOrDefault(), which writes a missing key's default and
 * returns it, and setters through store(), which syncs after each write; connection fields and
 * named profiles read and write whole groups directly. A file that fails to parse is copied aside
 * at construction, before any default overwrites it. Static tables map language and product model
 * indices to names, and the first object constructed serves as the instance.
 */
#include "appsettings.h"

#include "applogging.h"
#include "apppaths.h"
#include "defaultadminpassword.h"
#include "passwordrecord.h"

#include <QFile>
#include <QSettings>

namespace {

const QString defaultTitle = QStringLiteral("AXO Controller");
const QString defaultFooter
    = QStringLiteral("AXO Controller - electric gripper commissioning and monitoring");
const QString connectionGroup = QStringLiteral("Connection");
const QString profilesGroup = QStringLiteral("ConnectionProfiles");

} // namespace

AppSettings *AppSettings::s_instance = nullptr;

AppSettings *AppSettings::instance()
{
    if (!s_instance)
        new AppSettings(AppPaths::settingsFile());
    return s_instance;
}

AppSettings::AppSettings(const QString &fileName)
    : m_settings(new QSettings(fileName, QSettings::IniFormat))
{
    if (!s_instance)
        s_instance = this;
    // Only a parse failure is kept; a missing file reads as empty and simply fills with defaults.
    if (m_settings->status() == QSettings::FormatError)
        keepUnreadableFile(fileName);
}

// The getters are about to write defaults over whatever the file held; an
// engineer may still want what was in it.
void AppSettings::keepUnreadableFile(const QString &fileName)
{
    // The copy sits beside the file with ".bad" appended, e.g. Settings.ini.bad; an older copy is
    // removed first because QFile::copy does not overwrite.
    const QString copy = fileName + QStringLiteral(".bad");
    QFile::remove(copy);
    if (QFile::copy(fileName, copy)) {
        m_unreadableCopy = copy;
        qCWarning(lcSettings).noquote()
            << fileName << "could not be read; kept as" << copy << "and defaults apply";
    } else {
        qCWarning(lcSettings).noquote() << fileName << "could not be read and no copy could be kept;"
                                        << "defaults apply";
    }
}

AppSettings::~AppSettings()
{
    if (s_instance == this)
        s_instance = nullptr;
    // The QSettings is owned through a raw pointer and freed here; copying is deleted, so it is
    // never freed twice.
    delete m_settings;
}

QVariant AppSettings::valueOrDefault(const QString &group, const QString &key,
                                     const QVariant &defaultValue) const
{
    // A key inside a group is addressed by QSettings as "Group/Key".
    const QString fullKey = group + QLatin1Char('/') + key;
    // A missing key is written at once with its default; a key present with an empty value is
    // returned as stored.
    if (!m_settings->contains(fullKey)) {
        store(group, key, defaultValue);
        return defaultValue;
    }
    return m_settings->value(fullKey);
}

void AppSettings::store(const QString &group, const QString &key, const QVariant &value) const
{
    m_settings->beginGroup(group);
    m_settings->setValue(key, value);
    m_settings->endGroup();
    m_settings->sync();
}

int AppSettings::runtimeMode() const
{
    // Stored unsigned, read back as int.
    return valueOrDefault(QStringLiteral("AppSettings"), QStringLiteral("RuntimeMode"), 0u).toInt();
}

void AppSettings::setRuntimeMode(unsigned mode)
{
    store(QStringLiteral("AppSettings"), QStringLiteral("RuntimeMode"), mode);
}

bool AppSettings::bootMode() const
{
    // Any non-zero number counts as on; text that is not a number reads as 0, off.
    return valueOrDefault(QStringLiteral("AppSettings"), QStringLiteral("BootMode"), 1u).toInt() != 0;
}

void AppSettings::setBootMode(bool on)
{
    store(QStringLiteral("AppSettings"), QStringLiteral("BootMode"), on ? 1u : 0u);
}

int AppSettings::language() const
{
    // The default is the integer 0, not a locale name; it reads back as index 0.
    const QVariant stored = valueOrDefault(QStringLiteral("AppSettings"), QStringLiteral("Language"), 0);
    // Matched by name, so an unknown name such as "fr_FR" also gives 0.
    return languageIndex(stored.toString());
}

bool AppSettings::configManagerShown() const
{
    // Only exactly 1 shows the group; 2 or any other value hides it.
    return valueOrDefault(QStringLiteral("AppSettings"), QStringLiteral("ConfigManager"), 1u).toInt() == 1;
}

bool AppSettings::setLanguage(int index)
{
    if (!localeTable().contains(index))
        return false;
    // The locale name is stored, e.g. index 1 as "en_GB", not the number.
    store(QStringLiteral("AppSettings"), QStringLiteral("Language"), localeName(index));
    return true;
}

QString AppSettings::adminPasswordRecord() const
{
    const QString fullKey = QStringLiteral("Permission/Password");
    // Read directly rather than through valueOrDefault(), so an empty value is replaced by the
    // built-in record as well as a missing key.
    QString stored = m_settings->value(fullKey).toString();
    if (!m_settings->contains(fullKey) || stored.isEmpty()) {
        stored = QStringLiteral(CLAMPDESK_DEFAULT_ADMIN_PASSWORD_RECORD);
        store(QStringLiteral("Permission"), QStringLiteral("Password"), stored);
    }
    return stored;
}

bool AppSettings::checkAdminPassword(const QString &entry) const
{
    return Paneware::verifyPassword(entry, adminPasswordRecord());
}

QString AppSettings::title() const
{
    const QString stored
        = valueOrDefault(QStringLiteral("AppWindow"), QStringLiteral("Title"), defaultTitle).toString();
    // An empty title falls back to the default; the footer has no such fallback, so an empty
    // footer stays empty.
    return stored.isEmpty() ? defaultTitle : stored;
}

QString AppSettings::footer() const
{
    return valueOrDefault(QStringLiteral("AppWindow"), QStringLiteral("Footer"), defaultFooter).toString();
}

QString AppSettings::theme() const
{
    return valueOrDefault(QStringLiteral("AppWindow"), QStringLiteral("Theme"), QString()).toString();
}

QByteArray AppSettings::windowGeometry() const
{
    return m_settings->value(QStringLiteral("AppWindow/Geometry")).toByteArray();
}

void AppSettings::setWindowGeometry(const QByteArray &geometry)
{
    store(QStringLiteral("AppWindow"), QStringLiteral("Geometry"), geometry);
}

QString AppSettings::recordFolder() const
{
    return m_settings->value(QStringLiteral("AppWindow/RecordFolder")).toString();
}

void AppSettings::setRecordFolder(const QString &folder)
{
    store(QStringLiteral("AppWindow"), QStringLiteral("RecordFolder"), folder);
}

QStringList AppSettings::connectionProfileNames() const
{
    m_settings->beginGroup(profilesGroup);
    // One subgroup per profile, sorted case-insensitively for display.
    QStringList names = m_settings->childGroups();
    m_settings->endGroup();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QVariantMap AppSettings::connectionProfile(const QString &name) const
{
    QVariantMap fields;
    // An empty name returns no fields rather than reading the profiles group itself.
    if (name.isEmpty())
        return fields;
    m_settings->beginGroup(profilesGroup + QLatin1Char('/') + name);
    for (const QString &key : m_settings->childKeys())
        fields.insert(key, m_settings->value(key));
    m_settings->endGroup();
    return fields;
}

bool AppSettings::setConnectionProfile(const QString &name, const QVariantMap &fields)
{
    // A slash would nest the profile a level deeper, so names with a separator are refused along
    // with blank ones.
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    m_settings->beginGroup(profilesGroup + QLatin1Char('/') + name);
    // remove() of an empty key clears the whole current group, so keys absent from fields do not
    // survive from an earlier save.
    m_settings->remove(QString());
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_settings->endGroup();
    m_settings->sync();
    // False when the sync could not write the file, e.g. in a read-only folder.
    return m_settings->status() == QSettings::NoError;
}

void AppSettings::removeConnectionProfile(const QString &name)
{
    if (name.isEmpty())
        return;
    // Removes the subgroup with every key in it.
    m_settings->remove(profilesGroup + QLatin1Char('/') + name);
    m_settings->sync();
}

QVariantMap AppSettings::connectionFields() const
{
    QVariantMap fields;
    m_settings->beginGroup(connectionGroup);
    for (const QString &key : m_settings->childKeys())
        fields.insert(key, m_settings->value(key));
    m_settings->endGroup();
    return fields;
}

void AppSettings::setConnectionFields(const QVariantMap &fields)
{
    m_settings->beginGroup(connectionGroup);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_settings->endGroup();
    m_settings->sync();
}

const QMap<int, QString> &AppSettings::localeTable()
{
    static const QMap<int, QString> table {
        { 0, QStringLiteral("zh_CN") },
        { 1, QStringLiteral("en_GB") },
    };
    return table;
}

const QMap<int, QString> &AppSettings::productModelTable()
{
    static const QMap<int, QString> table {
        { 0, QStringLiteral("Empty") }, { 1, QStringLiteral("MA-1") }, { 2, QStringLiteral("MA-2") },
        { 3, QStringLiteral("MA-3") },  { 4, QStringLiteral("MA-4") }, { 5, QStringLiteral("MA-5") },
    };
    return table;
}

QString AppSettings::localeName(int index)
{
    // An index not in the table gives an empty name.
    return localeTable().value(index);
}

int AppSettings::languageIndex(const QString &name)
{
    const QMap<int, QString> &table = localeTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    // Unknown names fall back to index 0, the first locale.
    return 0;
}
