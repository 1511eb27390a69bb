/*
 * Drives a tab whose list is fixed to gift templates: the constructor sets the model's kind, page
 * type and product type once. When the tab with index 1 is about to open, aboutToShow() refills
 * the combo box and then the list, and selectCategory() narrows the model to the chosen text. The
 * controller is created on first use and owns its model.
 */
#include "ui/etphotofuntemplateselectioncontrollerproduct.h"

#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"

#include <QComboBox>

namespace {
// Returns a reference to the pointer itself, so that instance() can fill it and resetForTests()
// can clear it.
ETPhotoFunTemplateSelectionControllerProduct *&selectionProductInstance()
{
    static ETPhotoFunTemplateSelectionControllerProduct *controller = nullptr;
    return controller;
}
} // namespace

ETPhotoFunTemplateSelectionControllerProduct *ETPhotoFunTemplateSelectionControllerProduct::instance()
{
    ETPhotoFunTemplateSelectionControllerProduct *&controller = selectionProductInstance();
    if (!controller)
        controller = new ETPhotoFunTemplateSelectionControllerProduct;
    return controller;
}

void ETPhotoFunTemplateSelectionControllerProduct::resetForTests()
{
    delete selectionProductInstance();
    selectionProductInstance() = nullptr;
}

ETPhotoFunTemplateSelectionControllerProduct::ETPhotoFunTemplateSelectionControllerProduct()
    : m_model(new ETPhotoFunTemplateListModel)
{
    m_model->kindMask = 8;
    m_model->flag = true;
    m_model->setPageType(4095);
    m_model->setProductType(ETProductType(ETProductType::GiftCode));
}

ETPhotoFunTemplateSelectionControllerProduct::~ETPhotoFunTemplateSelectionControllerProduct()
{
    delete m_model;
}

void ETPhotoFunTemplateSelectionControllerProduct::aboutToShow(int index)
{
    if (index != 1)
        return;
    fillCategories();
    m_model->updateTemplates();
}

void ETPhotoFunTemplateSelectionControllerProduct::fillCategories()
{
    if (!m_subCategoryBox)
        return;
    m_subCategoryBox->clear();
    m_subCategoryBox->addItem(tr("Auswahl einschränken..."));
    const QStringList categories =
        ETPhotoFunTemplateRegistry::instance()->categories(8, ETThemeList::instance()->theme(QStringLiteral("normal")));
    // With a single category there is nothing to narrow, so the box keeps just the prompt; two
    // categories give three entries.
    if (categories.size() > 1)
        m_subCategoryBox->addItems(categories);
}

void ETPhotoFunTemplateSelectionControllerProduct::selectCategory(const QString &text)
{
    // The prompt is no category and becomes a null string. The comparison needs the same
    // translated text that fillCategories() put into the box.
    m_model->category = text == tr("Auswahl einschränken...") ? QString() : text;
    m_model->updateTemplates();
}
