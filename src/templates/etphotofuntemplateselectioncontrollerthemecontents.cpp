/*
 * Supplies the theme content category to the shared sub-category controller: the names come from
 * the template registry, and requests for more content go to the editor that fits the template
 * type. One instance is created on first use and kept.
 */
#include "templates/etphotofuntemplateselectioncontrollerthemecontents.h"

#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplateregistry.h"

namespace {
// Returns a reference to the pointer, so instance() and resetForTests() change the same variable.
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
    // Cards and gifts share the card editor.
    int kind = 0;
    // Types 4 and 256 are passed on as they are, and 8 becomes 1. Other types leave kind at 0, so
    // no editor is looked up and the call does nothing.
    if (m_templateType == 4 || m_templateType == 256)
        kind = m_templateType;
    else if (m_templateType == 1 || m_templateType == 8)
        kind = 1;
    if (ETPhotoFunEditorTarget *editor = kind ? ETPhotoFunEditorTarget::forKind(kind) : nullptr)
        editor->downloadMoreContent();
}

