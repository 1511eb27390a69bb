#pragma once

#include "core/etapplicationconfig.h"

#include <QLocale>
#include <QString>

namespace LumoTest {

// The program's language while it lives. Qt's default locale is the plain C locale
// meanwhile, so that what is written must take its words and numbers from the program's
// language and not from the system.
class ApplicationLocale
{
public:
    explicit ApplicationLocale(const QString &name)
        : m_before(ETApplicationConfig::instance()->locale())
    {
        ETApplicationConfig::instance()->setLocale(QLocale(name));
        QLocale::setDefault(QLocale::c());
    }
    ~ApplicationLocale()
    {
        ETApplicationConfig::instance()->setLocale(m_before);
        QLocale::setDefault(m_systemBefore);
    }
    QLocale locale() const { return ETApplicationConfig::instance()->locale(); }
    ApplicationLocale(const ApplicationLocale &) = delete;
    ApplicationLocale &operator=(const ApplicationLocale &) = delete;

private:
    QLocale m_before;
    QLocale m_systemBefore;
};

} // namespace LumoTest
