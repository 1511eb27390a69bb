/*
 * Drives the layouts tab, whose single combo box has two meanings: image counts on normal pages
 * and bindings on cover pages. The page type selects the purpose, and fillComboBox then rebuilds
 * the entries from the registry's matching layouts and resets the model's filters. A choice comes
 * back as the entry's text and is turned into a count or a binding for the model. Filling reads
 * the stored template type and product type, so these must be set beforehand.
 */
#include "ui/etphotofuntemplateselectioncontrollerlayouts.h"

#include "catalog/ethumanreadable.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelistmodel.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QComboBox>
#include <QSet>

namespace {
ETPhotoFunTemplateSelectionControllerLayouts *&selectionLayoutsInstance()
{
    static ETPhotoFunTemplateSelectionControllerLayouts *controller = nullptr;
    return controller;
}

// Image counts offered in the box; layouts with more pictures are only shown unnarrowed.
constexpr int selectionLayoutsMaxCount = 99;
} // namespace

ETPhotoFunTemplateSelectionControllerLayouts *ETPhotoFunTemplateSelectionControllerLayouts::instance()
{
    ETPhotoFunTemplateSelectionControllerLayouts *&controller = selectionLayoutsInstance();
    if (!controller)
        controller = new ETPhotoFunTemplateSelectionControllerLayouts;
    return controller;
}

void ETPhotoFunTemplateSelectionControllerLayouts::resetForTests()
{
    delete selectionLayoutsInstance();
    selectionLayoutsInstance() = nullptr;
}

ETPhotoFunTemplateSelectionControllerLayouts::ETPhotoFunTemplateSelectionControllerLayouts()
    : m_model(new ETPhotoFunTemplateListModel)
{
    m_model->category = QStringLiteral("Layouts");
    m_model->kindMask = 4;
    m_model->flag = false;
}

ETPhotoFunTemplateSelectionControllerLayouts::~ETPhotoFunTemplateSelectionControllerLayouts()
{
    delete m_model;
}

// The number has to stay the first word, also in translations, because updateCountImages reads it
// back from the label.
QString ETPhotoFunTemplateSelectionControllerLayouts::imageCountLabel(int count)
{
    if (count == 1)
        return tr("1 Bild pro Seite");
    static const QString pattern = tr("%1 Bilder pro Seite");
    return pattern.arg(count);
}

void ETPhotoFunTemplateSelectionControllerLayouts::setPageType(int pageType)
{
    if (pageType == m_pageType)
        return;
    ETPhotoFunTemplateSelectionController::setPageType(pageType);
    // Page type 16 has no bit in common with 3919 and selects image counts; page type 1 has one
    // and selects the covers. The call also refills the box.
    setComboBoxPurpose(pageType & CoverPageTypes ? CoverListPurpose : ImageCountPurpose);
    updatePageButtons();
}

void ETPhotoFunTemplateSelectionControllerLayouts::setComboBoxPurpose(ComboBoxPurpose purpose)
{
    m_comboPurpose = purpose;
    fillComboBox();
}

void ETPhotoFunTemplateSelectionControllerLayouts::setProductType(const ETProductType &productType)
{
    if (productType == m_productType)
        return;
    ETPhotoFunTemplateSelectionController::setProductType(productType);
    // Refilled after the base call, because the registry is queried with the product type stored
    // there.
    fillComboBox();
}

void ETPhotoFunTemplateSelectionControllerLayouts::setTheme(const ETTheme &)
{
    // The theme itself is not evaluated; its change only triggers a refill, which also lifts a
    // chosen count filter.
    fillComboBox();
}

void ETPhotoFunTemplateSelectionControllerLayouts::programModeChanged()
{
    fillComboBox();
}

void ETPhotoFunTemplateSelectionControllerLayouts::aboutToShow(int)
{
    // Every editor answers an image count of 0 when the tab is shown, so there is no count
    // to preselect.
}

void ETPhotoFunTemplateSelectionControllerLayouts::fillComboBox()
{
    switch (m_comboPurpose) {
    case ImageCountPurpose:
        fillImageCounts();
        break;
    case CoverListPurpose:
        fillCovers();
        break;
    // The remaining purposes are not handled by this tab; the box then keeps its entries.
    default:
        qWarning("ETPhotoFunTemplateSelectionControllerLayouts::fillComboBox() unbekannte purpose");
        break;
    }
}

void ETPhotoFunTemplateSelectionControllerLayouts::fillImageCounts()
{
    if (!m_subCategoryBox)
        return;
    // Clearing and adding do not emit textActivated, which reports user choices only, so a refill
    // does not run into activeSubCategoryChanged.
    m_subCategoryBox->clear();
    QSet<int> counts;
    for (const ETPhotoFunTemplate *t : ETPhotoFunTemplateRegistry::instance()->getTemplates(
             QStringLiteral("Layouts"), m_templateType, m_productType, false, 0, QString(), 16,
             ETPhotoFunTemplateConfig(-1, -1))) {
        // Layouts without image areas add no entry, and the set merges equal counts. Layouts with
        // 4, 1, 4 and 120 areas yield entries for 1 and 4, in that order, since the loop below
        // counts upwards to 99.
        if (t->imageAreaCount() > 0)
            counts.insert(t->imageAreaCount());
    }
    m_subCategoryBox->addItem(tr("Auswahl einschränken..."));
    for (int n = 1; n <= selectionLayoutsMaxCount; ++n) {
        if (counts.contains(n))
            m_subCategoryBox->addItem(imageCountLabel(n));
    }
    // 0 stands for no narrowing and fits the prompt, which is the current entry after the refill.
    m_model->setCountFilter(0);
    // The prompt is always there, so a count of 1 means there is nothing to choose.
    m_subCategoryBox->setEnabled(m_subCategoryBox->count() > 1);
    emit countFilterChanged(0);
}

void ETPhotoFunTemplateSelectionControllerLayouts::fillCovers()
{
    if (!m_subCategoryBox)
        return;
    m_subCategoryBox->clear();
    int served = 0;
    for (const ETPhotoFunTemplate *t : ETPhotoFunTemplateRegistry::instance()->getTemplates(
             QStringLiteral("Layouts"), m_templateType, m_productType, false, 0, QString(), CoverPageTypes,
             ETPhotoFunTemplateConfig(-1, -1)))
        served |= t->coverBindings();
    // Bindings are bits. If the layouts serve 1 and 4, served is 5: a related binding 2 is
    // skipped, 4 is listed. The product's own binding is preselected when it is among them;
    // otherwise the first entry stays current.
    const int own = m_productType.binding();
    for (int binding : m_productType.relatedBindings(served)) {
        if (!(binding & served))
            continue;
        const QString name = ETHumanReadable::instance()->bindingName(binding);
        m_subCategoryBox->addItem(name);
        if (binding == own)
            m_subCategoryBox->setCurrentIndex(m_subCategoryBox->count() - 1);
    }
    // The list admits every served binding, not just the product's own, and the disabled box
    // merely displays. The signal still reports the own binding, even when no entry was made for
    // it.
    m_model->setCoverFilter(served);
    m_model->setCountFilter(0);
    m_subCategoryBox->setEnabled(false);
    emit bindingTypeChanged(own);
}

void ETPhotoFunTemplateSelectionControllerLayouts::activeSubCategoryChanged(const QString &text)
{
    if (!m_subCategoryBox)
        return;
    if (m_comboPurpose == ImageCountPurpose)
        updateCountImages(text);
    else if (m_comboPurpose == CoverListPurpose)
        updateCoverlist(text);
}

void ETPhotoFunTemplateSelectionControllerLayouts::updateCountImages(const QString &text)
{
    if (m_comboPurpose != ImageCountPurpose)
        return;
    int count = 0;
    if (m_subCategoryBox) {
        bool ok = false;
        // "4 Bilder pro Seite" gives 4; the prompt starts with a word, fails to convert and gives
        // 0, which lifts the filter.
        count = text.section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (!ok)
            count = 0;
        m_subCategoryBox->setEnabled(true);
    }
    m_model->setCountFilter(count);
    emit countFilterChanged(count);
}

void ETPhotoFunTemplateSelectionControllerLayouts::updateCoverlist(const QString &text)
{
    const int binding = ETHumanReadable::instance()->bindingFromName(text);
    // A count filter would also hide covers, so it is lifted before the list is narrowed to the
    // one binding.
    m_model->setCountFilter(0);
    m_model->setCoverFilter(binding);
    emit bindingTypeChanged(binding);
}
