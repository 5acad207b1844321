#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

// The program's preferences in "Settings.ini". Every getter writes its default
// into the file when the key is missing, so the file lists every key read so
// far. Changes are synced at once: a crash must not lose a saved choice.
class AppSettings
{
public:
    static AppSettings *instance();

    // The first object constructed becomes the instance; tests construct
    // their own on a file in a temporary folder.
    explicit AppSettings(const QString &fileName = QStringLiteral("Settings.ini"));
    ~AppSettings();
    AppSettings(const AppSettings &) = delete;
    AppSettings &operator=(const AppSettings &) = delete;

    QSettings *settings() const { return m_settings; }
    // Where an unreadable file was copied before defaults replaced it, empty otherwise.
    QString unreadableCopy() const { return m_unreadableCopy; }

    int runtimeMode() const;
    void setRuntimeMode(unsigned mode);
    bool bootMode() const;
    void setBootMode(bool on);
    int language() const;
    // An index outside the locale table is refused; returns whether it was stored.
    bool setLanguage(int index);

    // The stored record of the administrator password (Permission/Password): a
    // salted hash, or a plain value an administrator wrote into the file by hand.
    // It is never the password itself: hand it to a password box as its
    // reference, or check an entry with checkAdminPassword(). Never show or log it.
    QString adminPasswordRecord() const;
    bool checkAdminPassword(const QString &entry) const;

    QString title() const;
    // Whether the control window shows its "Config Manager" group (AppSettings/ConfigManager, default 1).
    bool configManagerShown() const;
    QString footer() const;
    QString theme() const;

    // What the control window kept at its last close: its geometry
    // (AppWindow/Geometry, as QWidget::saveGeometry gives it) and the fields
    // of its connection panel (group Connection, one key a field). Empty when
    // nothing was kept; nothing is written for them until the window closes.
    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray &geometry);
    // The folder of the last recording started (AppWindow/RecordFolder); empty
    // until one was, and nothing is written for it until then.
    QString recordFolder() const;
    void setRecordFolder(const QString &folder);
    QVariantMap connectionFields() const;
    // Writes the given keys only; other keys of the group stay as they are.
    void setConnectionFields(const QVariantMap &fields);

    // Saved connections (group ConnectionProfiles, one subgroup a name, its
    // keys those of the Connection group). A name with a slash or backslash
    // cannot be a group and is refused.
    QStringList connectionProfileNames() const;
    QVariantMap connectionProfile(const QString &name) const;
    bool setConnectionProfile(const QString &name, const QVariantMap &fields);
    void removeConnectionProfile(const QString &name);

    static const QMap<int, QString> &localeTable();
    static const QMap<int, QString> &productModelTable();
    static QString localeName(int index);
    static int languageIndex(const QString &localeName);

private:
    QVariant valueOrDefault(const QString &group, const QString &key, const QVariant &defaultValue) const;
    void store(const QString &group, const QString &key, const QVariant &value) const;

    void keepUnreadableFile(const QString &fileName);

    QSettings *m_settings;
    QString m_unreadableCopy;
    static AppSettings *s_instance;
};

// Program-wide file names.
namespace AppFiles {
inline const QString settingsFile = QStringLiteral("Settings.ini");
inline const QString databaseDir = QStringLiteral("./database");
inline const QString databaseFile = QStringLiteral("database.db");
inline const QString twinProgram = QStringLiteral("Unity/") + QStringLiteral("AXOModel.exe");
} // namespace AppFiles
