#pragma once

#include <QObject>
#include <QString>

class ETOrderWizard;
class QGridLayout;
class QWidget;

// One page of the order wizard: the screen builds the page in its constructor and answers
// the wizard's questions about it. The defaults describe a page that is always shown, is
// complete, may be left either way and has no work of its own, so the wizard waits for
// Next. The wizard owns its screens; the page belongs to the wizard's page stack once the
// screen is added.
class ETWizardScreen : public QObject
{
    Q_OBJECT

public:
    ETWizardScreen(const QString &name, ETOrderWizard *wizard);
    ~ETWizardScreen() override;

    QString name() const { return m_name; }
    QWidget *page() const { return m_page; }
    ETOrderWizard *wizard() const { return m_wizard; }
    QGridLayout *grid() const { return m_grid; }
    // A final screen ends the wizard: the pages after it go, only the finish button stays.
    bool isFinal() const { return m_final; }
    void setFinal(bool final) { m_final = final; }

    // Whether Next may be pressed.
    virtual bool isComplete();
    // Asked when Next (or Back) is pressed; false keeps the wizard on the page.
    virtual bool leaveForward();
    virtual bool leaveBackward();
    // Prepares the page before it appears; false keeps the page from being shown.
    virtual bool atShow();
    // Whether the page takes part in the navigation now.
    virtual bool appropriate();
    // The work that runs once the page appeared; true moves the wizard on at once.
    virtual bool doWork();
    // True while a cancel of the wizard only stops the screen's work: the work, once it
    // ends, closes the wizard itself or moves it on.
    virtual bool cancelOnlyStopsWork() const;

public slots:
    // Stops the screen's work; the wizard calls it when it is cancelled.
    virtual void cancel();

protected:
    void setPage(QWidget *page) { m_page = page; }
    void setGrid(QGridLayout *grid) { m_grid = grid; }

private:
    QString m_name;
    QWidget *m_page = nullptr;
    ETOrderWizard *m_wizard;
    QGridLayout *m_grid = nullptr;
    bool m_final = false;
};
