/*
 * Checks the Chinese translation in two ways. First, it runs lupdate over the program's sources
 * and demands that every extracted message exists in the committed .ts file, finished and
 * non-empty. Then it loads translations through AppTranslator and checks that
 * QCoreApplication::translate returns each committed translation. readTs turns a .ts XML file into
 * Message records, and keyOf builds the context, source and comment key on which the two lists are
 * matched. The string macros LUPDATE_PATH, LUPDATE_OPTIONS, TRANSLATABLE_DIRS and ZH_CN_TS give
 * the tool, its options, the source folders and the committed file.
 */
#include "appsettings.h"
#include "apptranslator.h"
#include "startuptexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Message
{
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type; // empty when finished; "unfinished", "obsolete", "vanished"
};

// Joining with the 0x1f separator keeps 'ab' + 'c' apart from 'a' + 'bc', so different messages do
// not share a key.
QString keyOf(const Message &m)
{
    return m.context + QLatin1Char('\x1f') + m.source + QLatin1Char('\x1f') + m.comment;
}

QString describe(const Message &m)
{
    QString text = m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"');
    if (!m.comment.isEmpty())
        text += QStringLiteral(" (") + m.comment + QLatin1Char(')');
    return text;
}

// Reads the file as a stream of start elements. <context> clears the context name and <name> sets
// it, <message> starts a fresh record under that context, and <translation> completes the record
// and appends it. So source and comment must come before translation, and a message without a
// translation element is never kept. On failure it stores the file or XML error text and returns
// false.
bool readTs(const QString &path, QList<Message> &messages, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("context")) {
            context.clear();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            current = Message();
            current.context = context;
        } else if (name == QLatin1String("source")) {
            current.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            current.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            // IncludeChildElements takes the text of child elements such as numerus forms instead
            // of raising an error on them.
            current.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            messages << current;
        }
    }
    if (xml.hasError()) {
        error = xml.errorString();
        return false;
    }
    return true;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void everyProgramTextIsTranslated();
    void switchesLanguage();
    void startupTextsInChinese();
};

// Extracts the program's texts from its sources and forms the way the
// `lupdate` target does, and wants every one translated in the Chinese file.
void TestTranslations::everyProgramTextIsTranslated()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString extracted = dir.filePath(QStringLiteral("extracted.ts"));
    // Each macro holds its list separated by '|', which is split into separate arguments.
    QStringList arguments = QStringLiteral(LUPDATE_OPTIONS).split(QLatin1Char('|'));
    arguments << QStringLiteral(TRANSLATABLE_DIRS).split(QLatin1Char('|'));
    arguments << QStringLiteral("-ts") << extracted;
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE_PATH), arguments);
    QVERIFY2(lupdate.waitForFinished(240000), qPrintable(lupdate.errorString()));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAll().constData());

    QList<Message> wanted;
    QList<Message> committed;
    QString error;
    QVERIFY2(readTs(extracted, wanted, error), qPrintable(error));
    QVERIFY2(readTs(QStringLiteral(ZH_CN_TS), committed, error), qPrintable(error));
    QVERIFY(!wanted.isEmpty());

    QHash<QString, Message> byKey;
    QStringList faults;
    for (const Message &m : qAsConst(committed)) {
        byKey.insert(keyOf(m), m);
        // A committed message marked unfinished, obsolete or vanished is a fault. So is a finished
        // one whose translation is only whitespace.
        if (!m.type.isEmpty())
            faults << QStringLiteral("marked %1: %2").arg(m.type, describe(m));
        else if (m.translation.trimmed().isEmpty())
            faults << QStringLiteral("empty translation: ") + describe(m);
    }
    // Every extracted message must be in the committed file under the same key. Committed messages
    // that are no longer extracted fail only if they are marked or empty.
    for (const Message &m : qAsConst(wanted)) {
        if (!byKey.contains(keyOf(m)))
            faults << QStringLiteral("missing: ") + describe(m);
    }
    if (!faults.isEmpty()) {
        const int total = faults.size();
        // More than 40 faults are cut to the first 40 plus a count of the rest: 55 faults give 40
        // lines and '... and 15 more'.
        if (total > 40)
            faults = faults.mid(0, 40) << QStringLiteral("... and %1 more").arg(total - 40);
        QFAIL(qPrintable(QStringLiteral("%1 fault(s) in %2 (run the lupdate target, then translate):\n")
                             .arg(total)
                             .arg(QStringLiteral(ZH_CN_TS))
                         + faults.join(QLatin1Char('\n'))));
    }
}

// The compiled Chinese file is embedded where the translator looks for it and
// carries every translation of the source file.
void TestTranslations::switchesLanguage()
{
    QList<Message> committed;
    QString error;
    QVERIFY2(readTs(QStringLiteral(ZH_CN_TS), committed, error), qPrintable(error));

    {
        AppTranslator translator;
        QVERIFY(translator.load(0));
        for (const Message &m : qAsConst(committed)) {
            if (m.type.isEmpty() && !m.translation.isEmpty()) {
                // An empty comment passes nullptr, which is the same as translating without a
                // disambiguation. Only finished, non-empty messages are checked.
                QCOMPARE(QCoreApplication::translate(qPrintable(m.context), qPrintable(m.source),
                                                     m.comment.isEmpty() ? nullptr : qPrintable(m.comment)),
                         m.translation);
            }
        }

        // The kit's texts come from the kit's own file.
        QCOMPARE(QCoreApplication::translate("FramelessMessageBox", "Cancel"),
                 QStringLiteral("\u53d6\u6d88"));

        // Index 1 brings back the source texts for the program and the kit alike.
        QVERIFY(translator.load(1));
        QCOMPARE(QObject::tr(StartupTexts::warningTitle), QStringLiteral("Warning"));
        QCOMPARE(QCoreApplication::translate("FramelessMessageBox", "Cancel"), QStringLiteral("Cancel"));

        QVERIFY(translator.load(0));
        QVERIFY(translator.load(0));
        QCOMPARE(QObject::tr(StartupTexts::warningTitle), QStringLiteral("\u8b66\u544a"));

        // An index outside the locale table changes nothing.
        QVERIFY(!translator.load(2));
        QVERIFY(!translator.load(-1));
        QCOMPARE(QObject::tr(StartupTexts::warningTitle), QStringLiteral("\u8b66\u544a"));
    }
    // Repeated loads left one copy of each translator installed: the
    // destructor's single removal brings the source texts back.
    QCOMPARE(QObject::tr(StartupTexts::warningTitle), QStringLiteral("Warning"));
}

void TestTranslations::startupTextsInChinese()
{
    AppTranslator translator;
    // languageIndex turns 'zh_CN' into the index that load() takes.
    QVERIFY(translator.load(AppSettings::languageIndex(QStringLiteral("zh_CN"))));
    QCOMPARE(QObject::tr(StartupTexts::alreadyRunningText),
             QStringLiteral("\u7a0b\u5e8f\u5df2\u7ecf\u8fd0\u884c"));
    const char *const texts[] = { StartupTexts::notWritableText, StartupTexts::notWritableInformative,
                                  StartupTexts::alreadyRunningInformative };
    // The other startup texts need only differ from their source, which shows that each one has a
    // translation.
    for (const char *text : texts)
        QVERIFY2(QObject::tr(text) != QLatin1String(text), text);
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
