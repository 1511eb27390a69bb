#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QSplashScreen>
#include <QString>

// Holds the splash screen of the GUI start, so that every start step can report on it.
// Created empty on first use and never freed; without a splash screen (batch modes, tests)
// every call does nothing.
class ETSplash
{
    Q_DECLARE_TR_FUNCTIONS(ETSplash)

public:
    static ETSplash *instance();

    // The holder keeps the screen after it has finished; it stays owned by the caller, and a
    // deleted screen is forgotten.
    void setSplashScreen(QSplashScreen *splash);
    QSplashScreen *splashScreen() const;

    // Shows the text followed by "..." at the bottom left, in black.
    void showMessage(const QString &text);
    void hide();

private:
    ETSplash() = default;

    QPointer<QSplashScreen> m_splash;
};
