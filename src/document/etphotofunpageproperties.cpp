/*
 * Looks up what a page type allows in a fixed table and answers questions about templates,
 * pictures and areas from the copied row. The constructor does the one lookup; the methods after
 * it read the stored values and change nothing. Template questions enter through
 * canAcceptTemplate, which sorts the template into layout or background, and the layout path ends
 * in the background test unless the cover rule decides first.
 */
#include "document/etphotofunpageproperties.h"

#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "templates/etphotofuntemplate.h"

namespace {

struct PagePropertiesRow
{
    int pageType;
    int pageClass;
    int areaTypeMask;
    int imageDropRule;
    int templateRule;
    bool canMove;
    bool canResize;
};

// Per page type; any other type keeps the defaults (class 1, mask 30, drop 3, rule 7, both).
constexpr PagePropertiesRow pagePropertiesTable[] = {
    {ETPhotoFunPageProperties::Spine, 1, 31, 3, 7, true, true},
    {ETPhotoFunPageProperties::FrontCover, 1, 30, 1, 7, false, false},
    {ETPhotoFunPageProperties::BackCover, 1, 30, 0, 7, false, false},
    {ETPhotoFunPageProperties::FoilCover, 1, 30, 0, 0, false, false},
    {ETPhotoFunPageProperties::NormalPage, 0, 31, 3, 3, true, true},
    {ETPhotoFunPageProperties::EmptyPage, 2, 0, 0, 0, false, false},
    {ETPhotoFunPageProperties::FullCover, 1, 31, 3, 7, true, true},
    {ETPhotoFunPageProperties::BarcodePage, 2, 31, 0, 0, false, false},
    {ETPhotoFunPageProperties::CalendarFront, 0, 31, 3, 3, true, true},
    {ETPhotoFunPageProperties::CalendarBack, 2, 0, 0, 0, true, true},
    {ETPhotoFunPageProperties::Cromolinen, 2, 0, 0, 7, false, false},
    {ETPhotoFunPageProperties::Leather, 2, 0, 0, 7, false, false},
};

} // namespace

ETPhotoFunPageProperties::ETPhotoFunPageProperties(int pageType)
    : m_pageType(pageType)
{
    // Types are compared for equality, not as bits: a combined mask such as 3 matches no row and
    // keeps the defaults of the class, as does a listed type without a row, such as NormalPages.
    for (const PagePropertiesRow &row : pagePropertiesTable) {
        if (row.pageType != pageType)
            continue;
        m_pageClass = row.pageClass;
        m_areaTypeMask = row.areaTypeMask;
        m_imageDropRule = row.imageDropRule;
        m_templateRule = row.templateRule;
        m_canMoveAreas = row.canMove;
        m_canResizeAreas = row.canResize;
        return;
    }
}

ETPhotoFunPageProperties::~ETPhotoFunPageProperties() = default;

int ETPhotoFunPageProperties::pageType() const
{
    return m_pageType;
}

bool ETPhotoFunPageProperties::refusesTemplates() const
{
    return m_templateRule == 0;
}

bool ETPhotoFunPageProperties::canAcceptTemplate(const ETPhotoFunTemplate *photoFunTemplate, bool ignoreCoverRule) const
{
    if (!photoFunTemplate)
        return false;
    if (photoFunTemplate->totalSize().isValid() || !photoFunTemplate->areaDefinitions().isEmpty())
        return canAcceptLayout(photoFunTemplate, ignoreCoverRule);
    return canAcceptBackgroundTemplate(photoFunTemplate);
}

bool ETPhotoFunPageProperties::canAcceptBackgroundTemplate(const ETPhotoFunTemplate *photoFunTemplate) const
{
    // Rule 0 has neither of the two low bits and refuses here; rules 3 and 7 go on to the type
    // test.
    if (!photoFunTemplate || !(m_templateRule & 3))
        return false;
    // Both sides are bit masks, so one shared bit is enough: a template for 18 fits a normal page
    // (16) and a front cover (2). Page type 4095 has the twelve low bits set but shares none with
    // a template of type 0, hence the second test.
    return (m_pageType & photoFunTemplate->pageType()) != 0
        || (m_pageType == 4095 && photoFunTemplate->pageType() == 0);
}

bool ETPhotoFunPageProperties::canAcceptCalendarTemplate(const ETPhotoFunTemplate *photoFunTemplate) const
{
    return canAcceptBackgroundTemplate(photoFunTemplate);
}

bool ETPhotoFunPageProperties::canAcceptLayout(const ETPhotoFunTemplate *photoFunTemplate, bool ignoreCoverRule) const
{
    if (!photoFunTemplate)
        return false;
    // Under rule 7 the cover flag alone decides and the template's page type is not compared.
    // Ignoring the cover rule sends the layout to the page-type test instead, where rule 3 goes
    // directly.
    if ((m_templateRule & 4) && !ignoreCoverRule)
        return photoFunTemplate->isCoverTemplate();
    return canAcceptBackgroundTemplate(photoFunTemplate);
}

bool ETPhotoFunPageProperties::canAcceptImages(const QList<ETImage *> &images,
                                               const ETPhotoFunAreaList &targetAreas) const
{
    // Only the number matters: the pictures are not looked at, so a null entry counts like any
    // other.
    return canAcceptImageCount(images.size(), targetAreas);
}

bool ETPhotoFunPageProperties::canAcceptImageCount(qsizetype count, const ETPhotoFunAreaList &targetAreas) const
{
    if (count <= 0)
        return false;
    // "Hinzufügen" fills a picture frame on any page that may hold one, so a drop onto the
    // frame is taken there too, whatever the page's rule for pictures beside its frames.
    if ((m_areaTypeMask & ETPhotoFunArea::ImageType) && !targetAreas.areasOfType(ETPhotoFunArea::ImageType).isEmpty())
        return true;
    // Rule 1 shares a bit with the mask 3 and would pass it, so it is excluded by name; rule 0
    // fails the mask.
    return m_imageDropRule != 1 && (m_imageDropRule & 3) != 0;
}

bool ETPhotoFunPageProperties::acceptsImagesAnywhere() const
{
    return m_imageDropRule == 3;
}

bool ETPhotoFunPageProperties::canMoveAreas() const
{
    return m_canMoveAreas;
}

bool ETPhotoFunPageProperties::canResizeAreas() const
{
    return m_canResizeAreas;
}

int ETPhotoFunPageProperties::pageClass() const
{
    return m_pageClass;
}

int ETPhotoFunPageProperties::areaTypeMask() const
{
    return m_areaTypeMask;
}
