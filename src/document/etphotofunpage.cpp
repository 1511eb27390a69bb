#include "document/etphotofunpage.h"

#include "document/etmementoarea.h"
#include "document/etmementopage.h"
#include "document/etphotofunabstracttextarea.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagebundle.h"
#include "editor/etphotofunpagelistmodel.h"

#include <QDebug>

#include <algorithm>

ETPhotoFunPage::ETPhotoFunPage(ETPhotoFunPageListModel *model, int pageType)
    : m_background(this)
    , m_model(model)
    , m_properties(pageType)
{
}

ETPhotoFunPage::~ETPhotoFunPage()
{
    m_areas.deleteAll();
}

ETPhotoFunPageListModel *ETPhotoFunPage::model() const
{
    return m_model.data();
}

void ETPhotoFunPage::clear()
{
    // The templates go first: the undo steps their removal records then hold the page's
    // areas as they were, and undoing the whole clearing brings back their stacking.
    removeBackgroundAndContent();
    removeAllAreas();
}

ETPhotoFunPageGeometry ETPhotoFunPage::geometry() const
{
    return m_model ? m_model->pageGeometry(this) : ETPhotoFunPageGeometry();
}

int ETPhotoFunPage::pageType() const
{
    return m_properties.pageType();
}

bool ETPhotoFunPage::isSpine() const
{
    return pageType() == ETPhotoFunPageProperties::Spine;
}

bool ETPhotoFunPage::isCover() const
{
    return isFrontCover() || isBackCover() || isSpine();
}

bool ETPhotoFunPage::isCalendarCover() const
{
    return isPageType(ETPhotoFunPageProperties::CalendarFront | ETPhotoFunPageProperties::CalendarBack);
}

bool ETPhotoFunPage::isPageType(int mask) const
{
    return (mask & pageType()) != 0;
}

bool ETPhotoFunPage::isFrontCover() const
{
    return (pagePosition() & (ETPhotoFunPageListModel::RightPage | ETPhotoFunPageListModel::BottomPage))
        && isPageType(ETPhotoFunPageProperties::CoverMask);
}

bool ETPhotoFunPage::isBackCover() const
{
    return (pagePosition() & (ETPhotoFunPageListModel::LeftPage | ETPhotoFunPageListModel::TopPage))
        && isPageType(ETPhotoFunPageProperties::CoverMask);
}

bool ETPhotoFunPage::isNormalPage() const
{
    return pageType() == ETPhotoFunPageProperties::NormalPage;
}

int ETPhotoFunPage::pageClass() const
{
    return m_properties.pageClass();
}

int ETPhotoFunPage::areaTypeMask() const
{
    return m_properties.areaTypeMask();
}

bool ETPhotoFunPage::canMoveAreas() const
{
    return m_properties.canMoveAreas();
}

bool ETPhotoFunPage::canResizeAreas() const
{
    return m_properties.canResizeAreas();
}

QSize ETPhotoFunPage::outerSize() const
{
    return geometry().outerSize();
}

QSize ETPhotoFunPage::size() const
{
    return geometry().size();
}

ETPhotoFunPageGeometry::Margins ETPhotoFunPage::margins() const
{
    return geometry().bleedMargins();
}

bool ETPhotoFunPage::canBringForward(const ETPhotoFunArea *area) const
{
    const ETPhotoFunAreaList stack = area->position().overlappingAreas(area->areaType(), 7).sortedByZPosition();
    const qsizetype index = stack.indexOf(area);
    return index >= 0 && index + 1 < stack.size();
}

bool ETPhotoFunPage::canSendBackward(const ETPhotoFunArea *area) const
{
    const ETPhotoFunAreaList stack = area->position().overlappingAreas(area->areaType(), 7).sortedByZPosition();
    return stack.indexOf(area) > 0;
}

bool ETPhotoFunPage::isLocked() const
{
    return m_background.hasLockedTemplate();
}

bool ETPhotoFunPage::hasTemplateOfType(int mask) const
{
    for (int bit = 1; bit > 0 && bit <= mask; bit <<= 1) {
        if ((mask & bit) && m_background.templateForType(bit))
            return true;
    }
    return false;
}

void ETPhotoFunPage::removeTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    m_background.removeTemplate(photoFunTemplate);
    notifyChanged();
}

void ETPhotoFunPage::removeBackgroundAndContent()
{
    if (!m_model)
        return;
    m_model->removeLinkedTemplates(this, ETPhotoFunBackground::ThemeContentMask);
    m_model->removeLinkedTemplates(this, ETPhotoFunBackground::ContentBackground);
}

int ETPhotoFunPage::pageNumber() const
{
    if (!m_model)
        return 0;
    switch (m_model->productType().category()) {
    case ETProductType::FotoBookCategory:
    case ETProductType::CalendarCategory:
    case ETProductType::GiftCategory:
        return m_pageNumber;
    default:
        return 0;
    }
}

int ETPhotoFunPage::pagePosition() const
{
    return m_model ? m_model->pagePosition(this) : ETPhotoFunPageListModel::NoPosition;
}

ETPhotoFunPageBundle ETPhotoFunPage::pageBundle() const
{
    if (!m_model || !m_model->document())
        return ETPhotoFunPageBundle();
    return m_model->document()->pageBundleFor(this);
}

int ETPhotoFunPage::orientation() const
{
    return m_model ? m_model->orientation() : 0;
}

ETMementoPtr ETPhotoFunPage::createMemento()
{
    return std::make_shared<ETMementoPage>(this, pageType(), m_background.createMemento(), m_areas.createMementos());
}

void ETPhotoFunPage::addArea(ETPhotoFunArea *area, bool onTop)
{
    if (onTop) {
        const double highest = pageBundle().areasOfType(area->areaType()).maxZPosition();
        area->setZPosition(area->isText() ? std::max(999.0, highest) + 1 : highest + 1, true);
    }
    takeArea(area);
    m_areas.append(area);
    notifyChanged();
}

void ETPhotoFunPage::insertArea(ETPhotoFunArea *area, qsizetype index)
{
    qWarning() << "Fehler: ETPhotoFunPage::insertArea. Geht nicht richtig!";
    takeArea(area);
    m_areas.insert(index < 0 ? 0 : std::min(index, m_areas.size()), area);
    notifyChanged();
}

void ETPhotoFunPage::removeArea(ETPhotoFunArea *area)
{
    m_areas.removeAll(area);
    notifyChanged();
}

void ETPhotoFunPage::deleteArea(ETPhotoFunArea *area, bool destroy)
{
    if (!m_areas.contains(area))
        return;
    const QList<ETPhotoFunPage *> pages = area->bundlePages();
    m_areas.removeAll(area);
    if (destroy) {
        delete area;
    } else {
        area->detachFromPage();
        // Nothing can bring back an area that no undo step remembers.
        if (!area->isKeptByMementos())
            delete area;
    }
    for (ETPhotoFunPage *page : pages)
        page->normalizeBundleZOrder();
    if (!pages.contains(this))
        notifyChanged();
}

void ETPhotoFunPage::removeAreasOfType(int mask, bool destroy, bool includeSpineText)
{
    for (ETPhotoFunArea *area : m_areas.areasOfType(mask)) {
        const auto *text = qobject_cast<const ETPhotoFunAbstractTextArea *>(area);
        if (!includeSpineText && text && text->isSpineText())
            continue;
        deleteArea(area, destroy);
    }
}

void ETPhotoFunPage::removeAllAreas()
{
    removeAreasOfType(ETPhotoFunArea::AllTypes, false, true);
}

void ETPhotoFunPage::setPageType(int pageType)
{
    m_properties = ETPhotoFunPageProperties(pageType);
}

void ETPhotoFunPage::restoreAreaOrder(const ETMementoList &areaMementos)
{
    ETPhotoFunAreaList ordered;
    for (const ETMementoPtr &memento : areaMementos) {
        const auto *areaMemento = dynamic_cast<const ETMementoArea *>(memento.get());
        ETPhotoFunArea *area = areaMemento ? areaMemento->area() : nullptr;
        if (!area || !m_areas.contains(area) || ordered.contains(area))
            continue;
        area->setZPosition(areaMemento->position().zPosition(), false);
        ordered.append(area);
    }
    for (ETPhotoFunArea *area : m_areas) {
        if (!ordered.contains(area))
            ordered.append(area);
    }
    m_areas = ordered;
    notifyChanged();
}

void ETPhotoFunPage::areaChanged(ETPhotoFunArea *)
{
    pageBundle().areasOfType(ETPhotoFunArea::AllTypes).normalizeZPositions();
    notifyChanged();
}

void ETPhotoFunPage::normalizeBundleZOrder()
{
    pageBundle().areasOfType(ETPhotoFunArea::AllTypes).normalizeZPositions();
    notifyChanged();
}

void ETPhotoFunPage::notifyChanged()
{
    m_changePending = true;
    if (!m_updatesEnabled)
        return;
    if (m_model)
        m_model->pageChanged(this);
    m_changePending = false;
}

void ETPhotoFunPage::setUpdatesEnabled(bool enabled)
{
    m_updatesEnabled = enabled;
    if (enabled && m_changePending)
        notifyChanged();
}

bool ETPhotoFunPage::isDetachedFromDocument() const
{
    return m_detached;
}

void ETPhotoFunPage::takeArea(ETPhotoFunArea *area)
{
    area->m_detached = false;
}
