#pragma once

#include "ui/ettabdialog.h"

#include <QList>

class ETPreferencesTab;

// The dialog "Einstellungen": one tab per group of per-user settings and the about page.
// Each showing reads the stored settings into the tabs; only OK writes them back.
class ETPreferencesScreen : public ETTabDialog
{
    Q_OBJECT

public:
    // The one dialog, created on first use as a child of the main window.
    static ETPreferencesScreen *instance();
    // Test-only: deletes the dialog, so that the next instance() builds a new one.
    static void resetForTests();

    // The settings tabs in the order General, Editor, Network, Memory.
    QList<ETPreferencesTab *> tabs() const { return m_tabs; }
    // Callers make it current before exec() after a failed connection.
    ETPreferencesTab *networkTab() const { return m_networkTab; }

public slots:
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    explicit ETPreferencesScreen(QWidget *parent);

    QList<ETPreferencesTab *> m_tabs;
    ETPreferencesTab *m_networkTab = nullptr;
};
