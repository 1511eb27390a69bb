/*
 * Creates the settings dialog once and moves values between its tabs and the settings objects. The
 * constructor keeps the settings tabs in m_tabs; showEvent and save walk that list through the
 * common tab interface, so a new settings tab needs no further code there.
 */
#include "ui/etpreferencesscreen.h"

#include "core/etappearancefactory.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etpreferenceseditor.h"
#include "ui/etpreferencesgeneral.h"
#include "ui/etpreferencesmemory.h"
#include "ui/etpreferencesproxy.h"
#include "ui/etrequestercontroller.h"

#include <QMainWindow>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPointer<ETPreferencesScreen> &preferencesScreenSingleton()
{
    static QPointer<ETPreferencesScreen> screen;
    return screen;
}

} // namespace

ETPreferencesScreen *ETPreferencesScreen::instance()
{
    // The QPointer turns null when the main window deletes its child, so a later call builds a new
    // dialog and returns no dangling pointer.
    if (!preferencesScreenSingleton())
        preferencesScreenSingleton() = new ETPreferencesScreen(ETModeSwitchboard::instance()->mainWindow());
    return preferencesScreenSingleton();
}

void ETPreferencesScreen::resetForTests()
{
    delete preferencesScreenSingleton();
}

ETPreferencesScreen::ETPreferencesScreen(QWidget *parent)
    : ETTabDialog(parent, QString(), tr("OK"), 0)
{
    setWindowTitle(tr("Einstellungen"));
    const auto add = [this](ETPreferencesTab *tab, const QString &label) {
        addTab(tab, label);
        m_tabs.append(tab);
        return tab;
    };
    add(new ETPreferencesGeneral, tr("Allgemein"));
    add(new ETPreferencesEditor, tr("Editor"));
    m_networkTab = add(new ETPreferencesProxy, tr("Netzwerk"));
    add(new ETPreferencesMemory, tr("Speicher"));

    // The dialog's size is fixed and the about text longer than its page: the page scrolls.
    auto *aboutPage = new QWidget;
    auto *aboutLayout = new QVBoxLayout(aboutPage);
    aboutLayout->addWidget(ETRequesterController::instance()->about(aboutPage));
    aboutLayout->addStretch();
    auto *about = new QScrollArea;
    about->setFrameShape(QFrame::NoFrame);
    about->setWidgetResizable(true);
    about->setWidget(aboutPage);
    // The about page bypasses the lambda: it is a plain scroll area and must stay out of m_tabs,
    // whose entries have to be ETPreferencesTab objects.
    addTab(about, tr("Über..."));

    applyDialogColors(this);
    connect(this, &ETTabDialog::applyButtonPressed, this, &ETPreferencesScreen::save);
    fixDialogSize(this, 550, 500);
}

void ETPreferencesScreen::save()
{
    for (ETPreferencesTab *tab : std::as_const(m_tabs))
        tab->applySettings(true);
}

void ETPreferencesScreen::showEvent(QShowEvent *event)
{
    ETTabDialog::showEvent(event);
    // Reading again on each showing overwrites edits left in the widgets by a dialog closed
    // without OK.
    for (ETPreferencesTab *tab : std::as_const(m_tabs))
        tab->readSettings();
}
