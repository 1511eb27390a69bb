#pragma once

#include "wizard/etwizardabstract.h"

#include <QList>
#include <QString>

class ETWizardScreen;

// The wizard's navigation over its screens: each page belongs to a screen, which decides
// whether the page takes part, whether it may be left and what work it does when it
// appears; a screen whose work succeeds moves the wizard on by itself. The wizard owns its
// screens; their pages belong to the page stack.
class ETWizard : public ETWizardAbstract
{
    Q_OBJECT

public:
    // A child of the main window, with Back and Next and the finish button "Fertig".
    ETWizard();
    ~ETWizard() override;

    virtual void addPage(QWidget *page, const QString &name);
    // Takes the screen over; its page starts with Next disabled.
    virtual void addScreen(ETWizardScreen *screen, bool backEnabled);
    // The screen that the current screen's work chose to come next.
    virtual void setNextScreenName(const QString &name);

    void showPage(QWidget *page) override;
    bool appropriate(QWidget *page) override;

    ETWizardScreen *screenOfPage(QWidget *page) const;
    ETWizardScreen *screenByName(const QString &name) const;
    ETWizardScreen *currentScreen() const { return screenOfPage(currentPage()); }
    QList<ETWizardScreen *> screens() const { return m_screens; }

    // Accepting starts the program update check once the dialog has closed.
    void setUpdateCheck(bool check) { m_updateCheck = check; }
    bool updateCheck() const { return m_updateCheck; }
    // Whether accept() or reject() has begun; the dialog closes only once, however often
    // the customer or a screen asks while it is closing.
    bool isClosing() const { return m_closing; }

public slots:
    void next() override;
    void back() override;
    virtual void checkIntegrity();
    virtual void checkIntegrity(const QString &text);
    void accept() override;
    void reject() override;

protected:
    // Runs first when the dialog is accepted or rejected.
    virtual void beforeClose();
    void hideEvent(QHideEvent *event) override;

    // Marks the dialog as closing; false when it was already.
    bool beginClosing();
    // The close itself, once beginClosing() said yes: beforeClose(), the dialog's accept
    // and, with the update check, the check; or beforeClose() and the dialog's reject.
    void closeAccepted();
    void closeRejected();

private:
    QString m_nextScreenName;
    QList<ETWizardScreen *> m_screens;
    bool m_updateCheck = false;
    bool m_closing = false;
};
