#include "appsettings.h"
#include "framelessmessagebox.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

#ifndef CLAMPDESK_DEFAULT_ADMIN_PASSWORD
#error "CLAMPDESK_DEFAULT_ADMIN_PASSWORD comes from the build (CMake cache variable)"
#endif

namespace {

const QString defaultTitle = QStringLiteral("AXO Controller");
const QString defaultFooter
    = QStringLiteral("AXO Controller - electric gripper commissioning and monitoring");

const QString hashScheme = QStringLiteral("pbkdf2-sha256");
constexpr int saltLength = 16;
constexpr int keyLength = 32;

// Runs over the whole length whatever the content, so the time spent does not
// tell how many leading bytes matched.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QByteArray deriveKey(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              keyLength);
}

} // namespace

AppSettings *AppSettings::s_instance = nullptr;

AppSettings *AppSettings::instance()
{
    if (!s_instance)
        new AppSettings();
    return s_instance;
}

AppSettings::AppSettings(const QString &fileName)
    : m_settings(new QSettings(fileName, QSettings::IniFormat))
{
    if (!s_instance)
        s_instance = this;
}

AppSettings::~AppSettings()
{
    if (s_instance == this)
        s_instance = nullptr;
    delete m_settings;
}

QVariant AppSettings::valueOrDefault(const QString &group, const QString &key,
                                     const QVariant &defaultValue) const
{
    const QString fullKey = group + QLatin1Char('/') + key;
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
    return valueOrDefault(QStringLiteral("AppSettings"), QStringLiteral("RuntimeMode"), 0u).toInt();
}

void AppSettings::setRuntimeMode(unsigned mode)
{
    store(QStringLiteral("AppSettings"), QStringLiteral("RuntimeMode"), mode);
}

bool AppSettings::bootMode() const
{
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
    return languageIndex(stored.toString());
}

bool AppSettings::setLanguage(int index)
{
    if (!localeTable().contains(index))
        return false;
    store(QStringLiteral("AppSettings"), QStringLiteral("Language"), localeName(index));
    return true;
}

QString AppSettings::password() const
{
    const QString fullKey = QStringLiteral("Permission/Password");
    QString stored = m_settings->value(fullKey).toString();
    if (!m_settings->contains(fullKey) || stored.isEmpty()) {
        stored = hashPassword(QStringLiteral(CLAMPDESK_DEFAULT_ADMIN_PASSWORD));
        store(QStringLiteral("Permission"), QStringLiteral("Password"), stored);
    }
    return stored;
}

bool AppSettings::checkAdminPassword(const QString &entry) const
{
    return verifyPassword(entry, password());
}

QString AppSettings::title() const
{
    const QString stored
        = valueOrDefault(QStringLiteral("AppWindow"), QStringLiteral("Title"), defaultTitle).toString();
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
    return localeTable().value(index);
}

int AppSettings::languageIndex(const QString &name)
{
    const QMap<int, QString> &table = localeTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return 0;
}

QString AppSettings::hashPassword(const QString &password, int iterations)
{
    QByteArray salt(saltLength, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), saltLength / 4);
    const QByteArray key = deriveKey(password, salt, iterations);
    return QStringList { hashScheme, QString::number(iterations), QString::fromLatin1(salt.toHex()),
                         QString::fromLatin1(key.toHex()) }
        .join(QLatin1Char('$'));
}

bool AppSettings::isPasswordHash(const QString &stored)
{
    return stored.startsWith(hashScheme + QLatin1Char('$'));
}

bool AppSettings::verifyPassword(const QString &entry, const QString &stored)
{
    if (!isPasswordHash(stored)) {
        // A plain value written by hand.
        return Paneware::secureEquals(entry, stored);
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    if (!ok || iterations <= 0 || iterations > 10000000 || salt.isEmpty() || expected.isEmpty())
        return false;
    const QByteArray actual = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, entry.toUtf8(), salt, iterations, static_cast<quint64>(expected.size()));
    return constantTimeEquals(actual, expected);
}
