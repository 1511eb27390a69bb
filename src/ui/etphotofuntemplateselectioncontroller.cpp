/*
 * Holds the filter state common to the template tabs and passes it to the model that a subclass
 * supplies. The setters store a value before forwarding it, so it is kept even while there is no
 * model. Selecting a template in the view runs through currentChanged, which remembers it for the
 * page slots; these send it with a strategy number to the current editor. updatePageButtons works
 * from the stored page type, so it has to run after setPageType.
 */
#include "ui/etphotofuntemplateselectioncontroller.h"

#include "templates/etphotofuneditortarget.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "ui/etmodeswitchboard.h"

#include <QComboBox>

ETPhotoFunTemplateSelectionController::ETPhotoFunTemplateSelectionController()
{
    // Bound to the board that answers during construction; a lookup installed later does not move
    // the connection. The slot is virtual, so a subclass override receives the signal.
    connect(ETModeSwitchboard::instance(), &ETModeSwitchboard::programModeChanged, this,
            &ETPhotoFunTemplateSelectionController::programModeChanged);
}

void ETPhotoFunTemplateSelectionController::setSubCategoryBox(QComboBox *box)
{
    // Without this, choices in the previous box would still reach activeSubCategoryChanged.
    if (m_subCategoryBox)
        disconnect(m_subCategoryBox, nullptr, this, nullptr);
    m_subCategoryBox = box;
    if (box)
        connect(box, &QComboBox::textActivated, this, &ETPhotoFunTemplateSelectionController::activeSubCategoryChanged);
}

void ETPhotoFunTemplateSelectionController::setComboBoxPurpose(ComboBoxPurpose purpose)
{
    m_comboPurpose = purpose;
}

void ETPhotoFunTemplateSelectionController::setProductType(const ETProductType &productType)
{
    m_productType = productType;
    if (ETPhotoFunTemplateListModel *m = model())
        m->setProductType(productType, true);
}

void ETPhotoFunTemplateSelectionController::setPageType(int pageType)
{
    m_pageType = pageType;
    if (ETPhotoFunTemplateListModel *m = model())
        m->setPageType(pageType);
}

void ETPhotoFunTemplateSelectionController::setTemplateType(int templateType)
{
    if (templateType == m_templateType)
        return;
    m_templateType = templateType;
    if (ETPhotoFunTemplateListModel *m = model())
        m->kindMask = templateType;
}

void ETPhotoFunTemplateSelectionController::activeSubCategoryChanged(const QString &)
{
}

void ETPhotoFunTemplateSelectionController::setTheme(const ETTheme &)
{
}

void ETPhotoFunTemplateSelectionController::programModeChanged()
{
}

void ETPhotoFunTemplateSelectionController::activated(const QModelIndex &index)
{
    // Receivers must expect null, which is sent when there is no model.
    emit templateSelected(model() ? model()->templateAt(index) : nullptr);
}

void ETPhotoFunTemplateSelectionController::currentChanged(const QModelIndex &current, const QModelIndex &)
{
    // Kept until the next change of the current index and not owned here; applyToPages uses this
    // pointer later.
    m_currentTemplate = model() ? model()->templateAt(current) : nullptr;
    emit templatesForPagesDisabled(m_currentTemplate != nullptr);
}

void ETPhotoFunTemplateSelectionController::applyToPages(int strategy)
{
    if (!m_currentTemplate)
        return;
    if (ETPhotoFunEditorTarget *editor = ETPhotoFunEditorTarget::current())
        editor->setTemplateOnAllPages(m_currentTemplate, false, strategy);
}

void ETPhotoFunTemplateSelectionController::setTemplateOnTopPages()
{
    // The strategy numbers match those in the list view's context menu: 3 all inner pages, 4 left,
    // 5 right, 6 top, 7 bottom.
    applyToPages(6);
}

void ETPhotoFunTemplateSelectionController::setTemplateOnBottomPages()
{
    applyToPages(7);
}

void ETPhotoFunTemplateSelectionController::setTemplateOnLeftPages()
{
    applyToPages(4);
}

void ETPhotoFunTemplateSelectionController::setTemplateOnRightPages()
{
    applyToPages(5);
}

void ETPhotoFunTemplateSelectionController::setTemplateOnAllPages()
{
    applyToPages(3);
}

void ETPhotoFunTemplateSelectionController::updatePageButtons()
{
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    bool all = false;
    const ETPhotoFunEditorTarget *editor = ETPhotoFunEditorTarget::current();
    // Page type 16 shares no bit with 3919 and gets buttons, while a cover type such as 1 leaves
    // all of them hidden. A simplex product has no opposite pages, so it shows only the button for
    // all pages; otherwise the orientation picks one pair.
    if (!(m_pageType & CoverPageTypes) && editor && !editor->isOnePage()) {
        if (editor->isSimplex()) {
            all = true;
        } else {
            left = right = editor->isHorizontal();
            top = bottom = !editor->isHorizontal();
        }
    }
    // Every state is sent each time, false ones too, so that buttons shown for an earlier page or
    // editor disappear.
    emit templatesForLeftPages(left);
    emit templatesForTopPages(top);
    emit templatesForRightPages(right);
    emit templatesForBottomPages(bottom);
    emit templatesForAllPages(all);
}
