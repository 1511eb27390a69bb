/*
 * Ties the shared sub-category steps to the "Themeninhalt" category: the registry supplies the
 * sub-categories of a page type, and download requests go to the editor that fits the template
 * type. One controller is made on the first instance() call and handed out until resetForTests()
 * deletes it, after which pointers obtained earlier must not be used.
 */
#include "ui/etphotofuntemplateselectioncontrollerthemecontents.h"

#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplateregistry.h"

namespace {
ETPhotoFunTemplateSelectionControllerThemeContents *&selectionThemeContentsInstance()
{
    static ETPhotoFunTemplateSelectionControllerThemeContents *controller = nullptr;
    return controller;
}
} // namespace

ETPhotoFunTemplateSelectionControllerThemeContents *ETPhotoFunTemplateSelectionControllerThemeContents::instance()
{
    ETPhotoFunTemplateSelectionControllerThemeContents *&controller = selectionThemeContentsInstance();
    if (!controller)
        controller = new ETPhotoFunTemplateSelectionControllerThemeContents;
    return controller;
}

void ETPhotoFunTemplateSelectionControllerThemeContents::resetForTests()
{
    delete selectionThemeContentsInstance();
    selectionThemeContentsInstance() = nullptr;
}

ETPhotoFunTemplateSelectionControllerThemeContents::ETPhotoFunTemplateSelectionControllerThemeContents()
    : ETPhotoFunTemplateSelectionControllerSubCategories(QStringLiteral("Themeninhalt"))
{
}

QStringList ETPhotoFunTemplateSelectionControllerThemeContents::subCategories(int pageType) const
{
    return ETPhotoFunTemplateRegistry::instance()->themeContentSubCategories(pageType);
}

void ETPhotoFunTemplateSelectionControllerThemeContents::downloadMoreContent()
{
    // The editor is null for template types other than 1, 4, 8 and 256; the request then does
    // nothing.
    if (ETPhotoFunEditorTarget *editor = downloadEditor())
        editor->downloadMoreContent();
}

