/*
 * Adds to the shared sub-category tab what is particular to backgrounds: the category name, the
 * sub-categories from the template registry, the tab title and the request for more backgrounds. A
 * single controller is created on first request and lives behind a pointer that instance() and
 * resetForTests() share.
 */
#include "ui/etphotofuntemplateselectioncontrollerbackgrounds.h"

#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QTabWidget>

namespace {
// Returned by reference so that callers can fill and clear the pointer itself.
ETPhotoFunTemplateSelectionControllerBackgrounds *&selectionBackgroundsInstance()
{
    static ETPhotoFunTemplateSelectionControllerBackgrounds *controller = nullptr;
    return controller;
}
} // namespace

ETPhotoFunTemplateSelectionControllerBackgrounds *ETPhotoFunTemplateSelectionControllerBackgrounds::instance()
{
    ETPhotoFunTemplateSelectionControllerBackgrounds *&controller = selectionBackgroundsInstance();
    if (!controller)
        controller = new ETPhotoFunTemplateSelectionControllerBackgrounds;
    return controller;
}

void ETPhotoFunTemplateSelectionControllerBackgrounds::resetForTests()
{
    delete selectionBackgroundsInstance();
    // Cleared so that the next instance() builds a new controller; pointers fetched earlier are
    // dangling from here on.
    selectionBackgroundsInstance() = nullptr;
}

ETPhotoFunTemplateSelectionControllerBackgrounds::ETPhotoFunTemplateSelectionControllerBackgrounds()
    : ETPhotoFunTemplateSelectionControllerSubCategories(QStringLiteral("Hintergrund"))
{
}

QStringList ETPhotoFunTemplateSelectionControllerBackgrounds::subCategories(int pageType) const
{
    return ETPhotoFunTemplateRegistry::instance()->backgroundSubCategories(pageType);
}

void ETPhotoFunTemplateSelectionControllerBackgrounds::downloadMoreBackgrounds()
{
    if (ETPhotoFunEditorTarget *editor = downloadEditor())
        editor->downloadMoreBackgrounds();
}

void ETPhotoFunTemplateSelectionControllerBackgrounds::setTabWidget(QTabWidget *tabs)
{
    m_tabs = tabs;
}

void ETPhotoFunTemplateSelectionControllerBackgrounds::setTabTitle(const QString &title)
{
    // The title is kept even while no tab widget is set; setTabWidget itself does not write it to
    // the tab.
    m_tabTitle = title;
    if (m_tabs)
        m_tabs->setTabText(2, title);
}
