/*
 * Passes messages and hiding on to a splash screen, whose pointer is checked for null before each
 * use.
 */
#include "ui/etsplash.h"

ETSplash *ETSplash::instance()
{
    // Only the pointer is static, so no destructor runs at exit.
    static ETSplash *s_instance = new ETSplash;
    return s_instance;
}

void ETSplash::setSplashScreen(QSplashScreen *splash)
{
    m_splash = splash;
}

QSplashScreen *ETSplash::splashScreen() const
{
    return m_splash;
}

void ETSplash::showMessage(const QString &text)
{
    if (m_splash)
        m_splash->showMessage(text + QStringLiteral("..."), Qt::AlignLeft | Qt::AlignBottom, Qt::black);
}

void ETSplash::hide()
{
    if (m_splash)
        m_splash->hide();
}
