/*
 * Runs the tab of calendar grids on a model of its own, fixed to the category "Calendarium" and
 * kind 256. A new page type goes through the base class into the model and then updates the page
 * buttons. A row chosen in the schema box is looked up in the shared schema list and applied to
 * the model as a recolouring.
 */
#include "ui/etphotofuntemplateselectioncontrollercalendariums.h"

#include "calendar/etcalendariumcolorschemalistmodel.h"
#include "templates/etphotofuntemplatelistmodel.h"

#include <QComboBox>

namespace {
ETPhotoFunTemplateSelectionControllerCalendariums *&selectionCalendariumsInstance()
{
    static ETPhotoFunTemplateSelectionControllerCalendariums *controller = nullptr;
    return controller;
}
} // namespace

ETPhotoFunTemplateSelectionControllerCalendariums *ETPhotoFunTemplateSelectionControllerCalendariums::instance()
{
    ETPhotoFunTemplateSelectionControllerCalendariums *&controller = selectionCalendariumsInstance();
    if (!controller)
        controller = new ETPhotoFunTemplateSelectionControllerCalendariums;
    return controller;
}

void ETPhotoFunTemplateSelectionControllerCalendariums::resetForTests()
{
    delete selectionCalendariumsInstance();
    selectionCalendariumsInstance() = nullptr;
}

ETPhotoFunTemplateSelectionControllerCalendariums::ETPhotoFunTemplateSelectionControllerCalendariums()
    : m_model(new ETPhotoFunTemplateListModel)
{
    m_model->category = QStringLiteral("Calendarium");
    m_model->kindMask = 256;
    m_model->flag = false;
    // Goes straight to the model, so productType() still answers the unknown type until
    // setProductType is called.
    m_model->setProductType(ETProductType(QStringLiteral("CAL8")), false);
}

ETPhotoFunTemplateSelectionControllerCalendariums::~ETPhotoFunTemplateSelectionControllerCalendariums()
{
    delete m_model;
}

void ETPhotoFunTemplateSelectionControllerCalendariums::setPageType(int pageType)
{
    if (pageType == m_pageType)
        return;
    ETPhotoFunTemplateSelectionController::setPageType(pageType);
    // Must follow the base call, since the buttons are worked out from the page type stored there.
    updatePageButtons();
}

void ETPhotoFunTemplateSelectionControllerCalendariums::aboutToShow(int index)
{
    // Templates are refreshed only for index 3; other indexes leave the list as it is.
    if (index == 3)
        m_model->updateTemplates();
}

void ETPhotoFunTemplateSelectionControllerCalendariums::activeSchemaChanged(int row)
{
    const ETCalendariumColorSchemaListModel *schemas = ETCalendariumColorSchemaListModel::instance();
    // The box may report -1 while it is emptied.
    if (row < 0 || row >= schemas->rowCount())
        return;
    m_model->applyColorSchema(*schemas->schemaAt(row));
}
