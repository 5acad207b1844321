#pragma once

class QTranslator;

// The program's and the widget kit's translators, loaded for one locale of the
// locale table and installed in the application.
class AppTranslator
{
public:
    static AppTranslator *instance();

    AppTranslator();
    ~AppTranslator();
    AppTranslator(const AppTranslator &) = delete;
    AppTranslator &operator=(const AppTranslator &) = delete;

    // An index outside the locale table is refused and nothing changes. A
    // missing translation file leaves its texts in English.
    bool load(int index);

private:
    QTranslator *m_program;
    QTranslator *m_kit;
    static AppTranslator *s_instance;
};
