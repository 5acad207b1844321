/*
 * Holds two translators, one for the program's texts and one for the widget kit's, and switches
 * both to the locale at a table index. The constructor registers the compiled-in resources the
 * translation files come from; load() builds each resource path from the locale name and
 * reinstalls each translator.
 */
#include "apptranslator.h"

#include "appresources.h"
#include "appsettings.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

void reload(QTranslator *translator, const QString &pathPattern, const QString &locale)
{
    // installTranslator() does not check for duplicates: take it out first so
    // every switch leaves exactly one copy installed.
    QCoreApplication::removeTranslator(translator);
    // The load result is ignored, so a missing file leaves the translator empty yet still
    // installed.
    translator->load(pathPattern.arg(locale));
    QCoreApplication::installTranslator(translator);
}

} // namespace

AppTranslator *AppTranslator::s_instance = nullptr;

AppTranslator *AppTranslator::instance()
{
    if (!s_instance)
        new AppTranslator();
    return s_instance;
}

AppTranslator::AppTranslator()
    : m_program(new QTranslator)
    , m_kit(new QTranslator)
{
    if (!s_instance)
        s_instance = this;
    initAppResources();
}

AppTranslator::~AppTranslator()
{
    if (s_instance == this)
        s_instance = nullptr;
    QCoreApplication::removeTranslator(m_program);
    QCoreApplication::removeTranslator(m_kit);
    delete m_program;
    delete m_kit;
}

bool AppTranslator::load(int index)
{
    if (!AppSettings::localeTable().contains(index))
        return false;
    const QString locale = AppSettings::localeName(index);
    reload(m_program, QStringLiteral(":/translations/Resource/translations/%1_AXOController.qm"), locale);
    reload(m_kit, QStringLiteral(":/translations/Resource/translations/%1_Paneware.qm"), locale);
    return true;
}
