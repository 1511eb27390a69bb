/*
 * Holds one page's background templates and its areas, decides what may be dropped on it and
 * carries out the change. A drop is first put to the canAccept and canApply methods, which combine
 * the page's locks with the rules in m_properties; setTemplates() or insertImages() then alter
 * m_background and m_areas. Geometry, position, bundle and dates come from the page list model and
 * its document, so a page without a model gives neutral answers. Stacking is shared by the whole
 * bundle, hence changes to areas often end in normalizeBundleZOrder(), and views learn of a change
 * through notifyChanged(). Areas taken off the page stay alive while an undo step remembers them.
 */
#include "document/etphotofunpage.h"

#include "document/etcommandpage.h"
#include "document/etmementoarea.h"
#include "document/etmementopage.h"
#include "document/etpageeditor.h"
#include "document/etphotofunabstracttextarea.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunimagebackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofunpicturelayout.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "items/etimage.h"
#include "templates/etcurrenteditor.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// The content types of page backgrounds; greeting cards (8) are not among them.
bool pageIsBackgroundContentType(int contentType)
{
    // The value is compared as a whole, not bit by bit: a combination such as 3 (1 and 2 together)
    // is no background type here.
    switch (contentType) {
    case 1:
    case 2:
    case 4:
    case 16:
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
        return true;
    default:
        return false;
    }
}

// A valid total size is enough. A template with a size but no area definitions is still treated as
// a layout, so setTemplate() runs its area step for it.
bool pageTemplateHasLayout(const ETPhotoFunTemplate *photoFunTemplate)
{
    return photoFunTemplate->totalSize().isValid() || !photoFunTemplate->areaDefinitions().isEmpty();
}

// One bit of the theme content mask is enough, whatever other bits the type has.
bool pageTemplateIsThemeContent(const ETPhotoFunTemplate *photoFunTemplate)
{
    return (photoFunTemplate->backgroundType() & ETPhotoFunBackground::ThemeContentMask) != 0;
}

} // namespace

ETPhotoFunPage::ETPhotoFunPage(ETPhotoFunPageListModel *model, int pageType)
    : m_background(this)
    , m_model(model)
    , m_properties(pageType)
{
}

// Null templates are passed over by setTemplate(). The page is in no page list while it is being
// built, so templates that the second one displaces are taken from this page's own background and
// linked pages are left alone.
ETPhotoFunPage::ETPhotoFunPage(ETPhotoFunPageListModel *model, int pageType, ETPhotoFunTemplate *firstTemplate,
                               ETPhotoFunTemplate *secondTemplate, int pageNumber)
    : ETPhotoFunPage(model, pageType)
{
    // The order counts: if both are theme content of different chains, the second displaces the
    // first.
    setTemplate(firstTemplate, 0);
    setTemplate(secondTemplate, 0);
    m_pageNumber = pageNumber;
}

// Deletes the areas still listed here. Areas that deleteArea() took out for the undo history are
// no longer in the list and outlive the page.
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
    // The spine text goes too, unlike in setTemplate(), which spares it when theme content empties
    // the page.
    removeAllAreas();
}

// Asked of the model anew at every call; without a model the default geometry is returned, and
// size(), outerSize() and margins() follow from that.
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

// One shared bit is enough, so a mask can ask for several page types at once; isSpine() and
// isNormalPage() compare the whole type instead.
bool ETPhotoFunPage::isPageType(int mask) const
{
    return (mask & pageType()) != 0;
}

// Front and back share the cover mask, so the position in the bundle tells them apart: right or
// bottom is the front, left or top the back. A page's answer can therefore change when its
// position does.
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

bool ETPhotoFunPage::carriesBarcode() const
{
    return isBackCover() && m_model && m_model->productType().hasBarcodeOnCover();
}

QRect ETPhotoFunPage::barcodeRect() const
{
    if (!carriesBarcode())
        return QRect();
    const QSize pageSize = size();
    // Centred across the page, with its middle 100 units above the lower edge. On a page of 2000
    // by 3000 the rectangle starts at x 810 and y 2820 and ends 20 units above the edge.
    return QRect(pageSize.width() / 2 - 190, pageSize.height() - 100 - 80, 380, 160);
}

int ETPhotoFunPage::pageClass() const
{
    return m_properties.pageClass();
}

int ETPhotoFunPage::areaTypeMask() const
{
    return m_properties.areaTypeMask();
}

// Pictures are looked for before templates, so data that carries both is judged as pictures alone.
// Missing data and data of neither kind are refused.
bool ETPhotoFunPage::canAcceptDrop(const QMimeData *data, const ETPhotoFunAreaList &targetAreas) const
{
    if (!data)
        return false;
    // The names alone: pictures or folders among them are drag data of pictures.
    if (const ETDroppedPictures::Names names = ETDroppedPictures::names(data); !names.isEmpty())
        return canAcceptDroppedPictures(names, targetAreas);
    if (ETPhotoFunTemplateList::canDecode(data))
        return canAcceptTemplates(ETPhotoFunTemplateList::fromMimeData(data));
    return false;
}

// One refused template refuses the whole list; an empty list is accepted.
bool ETPhotoFunPage::canAcceptTemplates(const ETPhotoFunTemplateList &templates) const
{
    return std::all_of(templates.begin(), templates.end(),
                       [this](const ETPhotoFunTemplate *t) { return canAcceptTemplate(t, 0); });
}

// The category chooses the rule that applies. Flags matter for layouts alone, where any value but
// 0 waives the cover rule; a template of no known category passes if it names a product type.
bool ETPhotoFunPage::canAcceptTemplate(const ETPhotoFunTemplate *photoFunTemplate, int flags) const
{
    if (!photoFunTemplate)
        return false;
    const QString category = photoFunTemplate->category().toLower();
    if (category == QLatin1String("hintergrund") || category == QLatin1String("themeninhalt"))
        return canAcceptBackgroundTemplate(photoFunTemplate);
    if (category == QLatin1String("layouts"))
        return canAcceptLayout(photoFunTemplate, flags != 0);
    if (category == QLatin1String("calendarium"))
        return canAcceptCalendarTemplate(photoFunTemplate);
    // A product preview.
    return !photoFunTemplate->productTypeName().isEmpty();
}

bool ETPhotoFunPage::canAcceptBackgroundTemplate(const ETPhotoFunTemplate *photoFunTemplate) const
{
    return m_properties.canAcceptBackgroundTemplate(photoFunTemplate);
}

bool ETPhotoFunPage::canAcceptCalendarTemplate(const ETPhotoFunTemplate *photoFunTemplate) const
{
    return m_properties.canAcceptCalendarTemplate(photoFunTemplate);
}

// Theme content already on the page rules out a picture as background, even where the page type
// would take one.
bool ETPhotoFunPage::canTakeImageBackground() const
{
    return m_properties.acceptsImagesAnywhere() && !hasTemplateOfType(ETPhotoFunBackground::ThemeContentMask);
}

bool ETPhotoFunPage::canAcceptLayout(const ETPhotoFunTemplate *photoFunTemplate, bool ignoreCoverRule) const
{
    if (!photoFunTemplate)
        return false;
    // A locked page still lets the listed background types through to the page's own rules. A
    // layout of type 4 gets that far, one of type 8 is refused here.
    if (!pageIsBackgroundContentType(photoFunTemplate->backgroundType()) && isLocked())
        return false;
    return m_properties.canAcceptLayout(photoFunTemplate, ignoreCoverRule);
}

// On an unlocked page the pictures themselves are judged; on a locked one their number and the
// target frames decide.
bool ETPhotoFunPage::canAcceptImages(const QList<ETImage *> &images, const ETPhotoFunAreaList &targetAreas) const
{
    if (!isLocked())
        return m_properties.canAcceptImages(images, targetAreas);
    return canAcceptImageCountOnLockedPage(images.size(), targetAreas);
}

bool ETPhotoFunPage::canAcceptDroppedPictures(const ETDroppedPictures::Names &names,
                                              const ETPhotoFunAreaList &targetAreas) const
{
    const qsizetype least = names.pictures + names.folders;
    if (!isLocked())
        return m_properties.canAcceptImageCount(least, targetAreas);
    if (names.folders == 0)
        return canAcceptImageCountOnLockedPage(least, targetAreas);
    // A locked design takes exactly one picture per frame, and how many a folder holds is
    // known only once it is read. Each folder counts as one picture at least, so the drag is
    // taken while it may still fit; the drop refuses what does not.
    if (least > targetAreas.size())
        return false;
    // Passing the number of frames makes the equality test succeed, which leaves the frame types
    // and the page's rules to decide. Two pictures and one folder over five frames are at least 3,
    // so the question becomes whether 5 pictures fit; over two frames they were refused above.
    return canAcceptImageCountOnLockedPage(targetAreas.size(), targetAreas);
}

bool ETPhotoFunPage::canAcceptImageCountOnLockedPage(qsizetype count, const ETPhotoFunAreaList &targetAreas) const
{
    // A locked design takes pictures only into its frames, one frame for each.
    if (count != targetAreas.size())
        return false;
    for (const ETPhotoFunArea *area : targetAreas) {
        if (!area->isOfType(ETPhotoFunArea::ImageType))
            return false;
    }
    // No pictures and no target areas pass both tests above, so the page's own rules settle that
    // case.
    return m_properties.canAcceptImageCount(count, targetAreas);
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

// Goes by where areas lie, not by who holds them: the result can contain areas of other pages in
// the bundle. Code that removes or moves such an area has to go through its parentPage().
ETPhotoFunAreaList ETPhotoFunPage::visibleAreas(int flags) const
{
    return ETPhotoFunAreaGeometry(const_cast<ETPhotoFunPage *>(this)).overlappingAreas(ETPhotoFunArea::AllTypes,
                                                                                        flags);
}

// All or nothing: the first template that does not fit refuses the whole list, and an empty list
// passes. Nothing is changed here; setTemplates() does the applying.
bool ETPhotoFunPage::canApplyTemplates(const ETPhotoFunTemplateList &templates, int flags) const
{
    for (const ETPhotoFunTemplate *photoFunTemplate : templates) {
        if (!photoFunTemplate)
            return false;
        // The alignment says where a template belongs: 1 left page, 2 right page, 3 normal page, 4
        // cover. A 0 fits nowhere, and other values set no condition.
        switch (photoFunTemplate->align()) {
        case 0:
            return false;
        case 1:
            if (pagePosition() != ETPhotoFunPageListModel::LeftPage)
                return false;
            break;
        case 2:
            if (pagePosition() != ETPhotoFunPageListModel::RightPage)
                return false;
            break;
        case 3:
            if (!isNormalPage())
                return false;
            break;
        case 4:
            if (!isCover())
                return false;
            break;
        default:
            break;
        }

        // Inner pages are asked with flag 1, which waives the cover rule for layouts, just as
        // setTemplates() does before it applies one.
        if (!isCover()) {
            if (!canAcceptTemplate(photoFunTemplate, 1))
                return false;
            continue;
        }
        if (!photoFunTemplate->fileName().isEmpty()) {
            if (!canAcceptBackgroundTemplate(photoFunTemplate))
                return false;
            if (isCalendarCover())
                continue;
            // A design with a file goes onto the whole cover bundle, so the other covers must be
            // able to take it as well. The spine is left out of the question, and a calendar cover
            // answers for itself alone.
            for (const ETPhotoFunPage *page : pageBundle().pages()) {
                if (!page->isSpine() && !page->canApplyTemplate(photoFunTemplate, flags))
                    return false;
            }
            continue;
        }
        // Without a file or a layout there is nothing to put on a cover; the template is passed
        // over here as in setTemplates() and does not spoil the rest of the list.
        if (!pageTemplateHasLayout(photoFunTemplate))
            continue;
        if (!canAcceptLayout(photoFunTemplate, true))
            return false;
    }
    return true;
}

// The question for a single page, with the cover rule in force for layouts. Force lifts the page's
// own template lock, but not the lock that a design in the background sets, which
// canAcceptLayout() still looks at.
bool ETPhotoFunPage::canApplyTemplate(const ETPhotoFunTemplate *photoFunTemplate, int flags) const
{
    if (!photoFunTemplate || (m_templateLocked && !(flags & Force)))
        return false;
    if (!canAcceptBackgroundTemplate(photoFunTemplate))
        return false;
    return !pageTemplateHasLayout(photoFunTemplate) || canAcceptLayout(photoFunTemplate, false);
}

// The stack holds the overlapping areas of the same type, lowest first. In a stack of three the
// area at index 1 can rise (2 < 3) and the one at index 2 cannot; an area missing from the stack
// has index -1 and cannot either.
bool ETPhotoFunPage::canBringForward(const ETPhotoFunArea *area) const
{
    const ETPhotoFunAreaList stack = area->position().overlappingAreas(area->areaType(), 7).sortedByZPosition();
    const qsizetype index = stack.indexOf(area);
    return index >= 0 && index + 1 < stack.size();
}

// Index 0 is the lowest area and -1 one that is not in the stack; neither can go down.
bool ETPhotoFunPage::canSendBackward(const ETPhotoFunArea *area) const
{
    const ETPhotoFunAreaList stack = area->position().overlappingAreas(area->areaType(), 7).sortedByZPosition();
    return stack.indexOf(area) > 0;
}

void ETPhotoFunPage::setImageBackground(ETImage *image, bool onSpread, bool autoCorrection)
{
    // The old backgrounds have to go before the new one is added: removeImageBackgrounds() takes
    // every image background that meets the page and would take the new one with it.
    removeImageBackgrounds();
    if (onSpread) {
        // A picture across the spread also covers the neighbouring pages, so their backgrounds
        // make way too.
        for (ETPhotoFunPage *page : pageBundle().pages())
            page->removeImageBackgrounds();
    }
    auto *background = new ETPhotoFunImageBackground(this, onSpread, autoCorrection);
    addArea(background, false);
    background->setImage(image);
    normalizeBundleZOrder();
}

// The area keeps its picture. An empty or missing area changes nothing, and neither does a failed
// turn, because both are found out before the old background is removed.
void ETPhotoFunPage::setImageBackgroundFromArea(ETPhotoFunArea *area, bool onSpread)
{
    ETImage *picture = area ? area->image() : nullptr;
    if (!picture)
        return;
    // The background shows the picture as the turned frame showed it.
    if (const int turn = ETPhotoFunPictureLayout::turnForRotation(area->rotation())) {
        picture = ETPhotoFunPictureLayout::turnedCopy(picture, turn);
        if (!picture)
            return;
    }
    const auto *frame = qobject_cast<const ETPhotoFunImage *>(area);
    setImageBackground(picture, onSpread, frame && frame->autoCorrection());
}

// This lock comes from a template in the background. It is separate from m_templateLocked, the
// page's own flag, which makes setTemplate() refuse unless Force is given.
bool ETPhotoFunPage::isLocked() const
{
    return m_background.hasLockedTemplate();
}

bool ETPhotoFunPage::hasTemplateOfType(int mask) const
{
    // Tests the mask bit by bit: for mask 6 it skips 1, asks for 2 and 4, and stops at 8. The test
    // for bit > 0 ends the loop when the shift runs into the sign bit.
    for (int bit = 1; bit > 0 && bit <= mask; bit <<= 1) {
        if ((mask & bit) && m_background.templateForType(bit))
            return true;
    }
    return false;
}

bool ETPhotoFunPage::hasBackgroundMask() const
{
    return hasTemplateOfType(ETPhotoFunBackground::BackgroundMask);
}

bool ETPhotoFunPage::hasForegroundMask() const
{
    return hasTemplateOfType(ETPhotoFunBackground::ForegroundMask);
}

void ETPhotoFunPage::removeTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    m_background.removeTemplate(photoFunTemplate);
    notifyChanged();
}

void ETPhotoFunPage::removeMissingTemplates(int mask)
{
    // Without this test a page that has no such template would be announced as changed.
    if (!m_background.hasMissingTemplate(mask))
        return;
    m_background.removeMissingTemplates(mask);
    notifyChanged();
}

// Goes through the model so that the pages linked by the same template lose it too. A page without
// a model keeps its templates.
void ETPhotoFunPage::removeBackgroundAndContent()
{
    if (!m_model)
        return;
    m_model->removeLinkedTemplates(this, ETPhotoFunBackground::ThemeContentMask);
    m_model->removeLinkedTemplates(this, ETPhotoFunBackground::ContentBackground);
}

// A background that another page of the spread holds counts as well, as long as it reaches onto
// this page.
bool ETPhotoFunPage::hasImageBackground() const
{
    return visibleAreas(7).areasOfType(ETPhotoFunArea::ImageBackgroundType).size() > 0;
}

int ETPhotoFunPage::countImageAreas(const ETPhotoFunArea *from, bool onlyEmpty) const
{
    return m_areas.countImageAreas(from, onlyEmpty);
}

// Without a model the page's own areas stand in for those of the document.
ETPhotoFunAreaList ETPhotoFunPage::documentAreasOfType(int mask) const
{
    return m_model ? m_model->areas(mask) : m_areas.areasOfType(mask);
}

bool ETPhotoFunPage::contains(const QPoint &point) const
{
    return m_background.positionRect().contains(point);
}

// Looks among the areas this page holds; one that reaches in from a neighbouring page is not found
// here.
ETPhotoFunArea *ETPhotoFunPage::areaAt(const QPoint &point) const
{
    return m_areas.areaAt(point, ETPhotoFunArea::AllTypes);
}

// Books, calendars and gifts answer the stored number, other products 0. mayAdjustFrameToImage()
// relies on this, as it wants a number above 0.
int ETPhotoFunPage::pageNumber() const
{
    switch (productCategory()) {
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

// A copy, and an empty one when the page has no document or belongs to no bundle. Code that has to
// reach at least this page uses bundlePagesOrSelf().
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

int ETPhotoFunPage::productCategory() const
{
    return m_model ? m_model->productType().category() : 0;
}

QDate ETPhotoFunPage::startDate() const
{
    return m_model && m_model->document() ? m_model->document()->startDate() : QDate();
}

QDate ETPhotoFunPage::secondDate() const
{
    return m_model && m_model->document() ? m_model->document()->secondDate() : QDate();
}

QDate ETPhotoFunPage::calendarDate() const
{
    if (isFrontCover())
        return startDate();
    const int row = m_model ? m_model->indexOf(this) : -1;
    // Two rows make a month, counted from row 2: rows 2 and 3 give the start month, 4 and 5 the
    // next. Rounding down matters for row 1, where -0.5 becomes -1, the month before; integer
    // division would give 0. Binding 64 moves everything one month back, so there rows 4 and 5
    // show the start month.
    int offset = int(std::floor((row - 2) / 2.0));
    if (m_model && m_model->productType().binding() == 64)
        --offset;
    return startDate().addMonths(offset);
}

// The second date moves on by a month every two rows: rows 2 and 3 show it unchanged, rows 4 and 5
// one month later. The front cover shows it as it is.
QDate ETPhotoFunPage::secondCalendarDate() const
{
    if (isFrontCover())
        return secondDate();
    const int row = m_model ? m_model->indexOf(this) : -1;
    return secondDate().addMonths(int(std::floor((row - 2) / 2.0)));
}

// Empty frames are no content. Theme content counts even when its template is not installed, so a
// page whose design is merely missing is not taken for an empty one.
bool ETPhotoFunPage::hasContent() const
{
    for (const ETPhotoFunArea *area : m_areas.areasOfType(ETPhotoFunArea::ImageType | ETPhotoFunArea::TextType)) {
        if (!area->isEmpty())
            return true;
    }
    return hasImageBackground() || hasTemplateOfType(ETPhotoFunBackground::ThemeContentMask)
        || m_background.hasMissingTemplate(ETPhotoFunBackground::ThemeContentMask);
}

// Compares the upper edges of the first picture and the first text in the bundle's list. Without
// one of the two the answer is true; with equal edges it is false.
bool ETPhotoFunPage::isImageAboveText() const
{
    const ETPhotoFunAreaList images = pageBundle().areasOfType(ETPhotoFunArea::ImageType);
    const ETPhotoFunAreaList texts = pageBundle().areasOfType(ETPhotoFunArea::TextType);
    if (images.size() == 0 || texts.size() == 0)
        return true;
    return images.first()->positionRect().top() < texts.first()->positionRect().top();
}

QList<ETPhotoFunTemplate *> ETPhotoFunPage::backgroundTemplates() const
{
    return m_background.templates();
}

QList<ETPhotoFunTemplate *> ETPhotoFunPage::backgroundTemplates(int mask) const
{
    return m_background.templatesOfType(mask);
}

bool ETPhotoFunPage::backgroundPaintsToFront() const
{
    const ETPhotoFunTemplate *photoFunTemplate = m_background.templateForType(ETPhotoFunBackground::ContentBackground);
    return photoFunTemplate && photoFunTemplate->paintToFront();
}

// Without a content background the colour is invalid, which isValid() reveals, whereas
// frameColor() falls back to yellow.
QColor ETPhotoFunPage::frameHighlightColor() const
{
    const ETPhotoFunTemplate *photoFunTemplate = m_background.templateForType(ETPhotoFunBackground::ContentBackground);
    return photoFunTemplate ? photoFunTemplate->frameColorHighlight() : QColor();
}

QColor ETPhotoFunPage::frameColor() const
{
    const ETPhotoFunTemplate *photoFunTemplate = m_background.templateForType(ETPhotoFunBackground::ContentBackground);
    return photoFunTemplate ? photoFunTemplate->frameColor() : QColor(Qt::yellow);
}

bool ETPhotoFunPage::sharesTemplateWithPreviousPage(int contentType) const
{
    ETPhotoFunTemplate *own = m_background.templateForType(contentType);
    if (!own || !m_model)
        return false;
    const ETPhotoFunPage *previous = m_model->pageAt(m_model->indexOf(this) - 1);
    ETPhotoFunTemplate *before = previous ? previous->background()->templateForType(contentType) : nullptr;
    // The starts of the two chains are compared, so two different templates of one chain count as
    // shared. The first page has no predecessor and shares nothing.
    return before && before->firstTemplate() == own->firstTemplate();
}

bool ETPhotoFunPage::mayAdjustFrameToImage() const
{
    const ETCurrentEditor *editor = ETCurrentEditor::current();
    return editor && editor->isInnerPageActive() && pageNumber() > 0;
}

// The fraction is cut off: an area at 2.5, halfway between two others, answers 2.
int ETPhotoFunPage::zOrderOf(const ETPhotoFunArea *area) const
{
    return int(area->zPosition());
}

// The snapshot refers to this page and its areas rather than standing apart from them. That is why
// areas leaving the page are deleted only when isKeptByMementos() denies that a snapshot needs
// them.
ETMementoPtr ETPhotoFunPage::createMemento()
{
    return std::make_shared<ETMementoPage>(this, pageType(), m_background.createMemento(), m_areas.createMementos());
}

QString ETPhotoFunPage::numberedPageName(const ETPhotoFunPage *page)
{
    return QCoreApplication::translate("ETPhotoFunPage", "Seite %1").arg(page ? page->pageNumber() : 0);
}

// The model builds the name from the row; a page outside the list has an empty one.
QString ETPhotoFunPage::displayName() const
{
    const int row = m_model ? m_model->indexOf(this) : -1;
    return row >= 0 ? m_model->data(m_model->index(row), Qt::DisplayRole).toString() : QString();
}

bool ETPhotoFunPage::pageNumbersVisible() const
{
    return m_model && m_model->document() && m_model->document()->pageNumbersVisible();
}

void ETPhotoFunPage::addArea(ETPhotoFunArea *area, bool onTop)
{
    if (onTop) {
        // The highest position is looked up across the bundle among areas of the same type. Texts
        // start no lower than 1000: the first gets max(999, highest) + 1 = 1000, and one added
        // above a text at 1003 gets 1004. A picture above one at 4 gets 5.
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

// Takes the area off the list and leaves it alive and not detached, with the stacking as it was.
// moveAreasToThisPage() needs this to hand an area over; to get rid of one, use deleteArea().
void ETPhotoFunPage::removeArea(ETPhotoFunArea *area)
{
    m_areas.removeAll(area);
    notifyChanged();
}

// An area this page does not hold is left alone. With destroy set it is deleted at once, even if
// an undo step remembers it; otherwise it is detached and lives on as long as a snapshot keeps it.
void ETPhotoFunPage::deleteArea(ETPhotoFunArea *area, bool destroy)
{
    if (!m_areas.contains(area))
        return;
    // The pages have to be asked for first, as the area may be deleted or detached a few lines
    // further on.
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
    // The pages in the list were told of the change by normalizeBundleZOrder(). This page needs
    // its own notice when the area's bundle did not include it.
    if (!pages.contains(this))
        notifyChanged();
}

void ETPhotoFunPage::removeAreasOfType(int mask, bool destroy, bool includeSpineText)
{
    // The loop runs over a filtered list of its own, because deleteArea() takes areas out of
    // m_areas meanwhile.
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

void ETPhotoFunPage::removeAllAreasExceptSpineText()
{
    removeAreasOfType(ETPhotoFunArea::AllTypes, false, false);
}

void ETPhotoFunPage::clearContent()
{
    m_areas.clearContents();
}

// Milder than clear(): apart from image backgrounds no area is taken off the page, and of the
// templates just the theme content goes, installed or missing.
void ETPhotoFunPage::clearDesign()
{
    clearContent();
    removeImageBackgrounds();
    const bool themeContent = hasTemplateOfType(ETPhotoFunBackground::ThemeContentMask)
        || m_background.hasMissingTemplate(ETPhotoFunBackground::ThemeContentMask);
    if (themeContent && m_model)
        m_model->removeLinkedTemplates(this, ETPhotoFunBackground::ThemeContentMask);
}

void ETPhotoFunPage::removeImageBackgrounds()
{
    for (ETPhotoFunArea *area : visibleAreas(7).areasOfType(ETPhotoFunArea::ImageBackgroundType)) {
        auto *background = qobject_cast<ETPhotoFunImageBackground *>(area);
        if (!background || !background->intersects(this))
            continue;
        // A background across a spread can belong to a neighbouring page, and deleteArea() ignores
        // areas its page does not hold. So the owner has to delete it, and keeps it for undo.
        if (ETPhotoFunPage *owner = background->parentPage())
            owner->deleteArea(background, false);
    }
}

// Areas already here or on no page are passed over, and those from outside the bundle stay where
// they are with a warning.
void ETPhotoFunPage::moveAreasToThisPage(const ETPhotoFunAreaList &areas)
{
    const QList<ETPhotoFunPage *> bundle = pageBundle().pages();
    for (ETPhotoFunArea *area : areas) {
        ETPhotoFunPage *from = area->parentPage();
        if (!from || from == this)
            continue;
        if (!bundle.contains(from)) {
            qWarning() << "ETPhotoFunPage::moveAreasToThisPage kann noch keine Areas umhängen die nicht im gleichen "
                          "Bundle sind! Sorry";
            continue;
        }
        // The new geometry is worked out while the area still belongs to its old page. The
        // stacking position is carried over by hand, and addArea() is told not to put the area on
        // top, so the order survives the move.
        ETPhotoFunAreaGeometry moved = area->position().mapToPage(this);
        moved.setZPosition(area->zPosition());
        from->removeArea(area);
        area->setGeometry(moved);
        addArea(area, false);
    }
}

void ETPhotoFunPage::collectOverlappingAreas()
{
    moveAreasToThisPage(visibleAreas(6).areasOfType(31));
}

ETPhotoFunArea *ETPhotoFunPage::insertImage(ETAbstractItem *item, ETPhotoFunArea *area)
{
    auto *image = qobject_cast<ETImage *>(item);
    if (!image)
        return nullptr;
    // Without a given area the first image area of the page is used, whether or not it already
    // shows a picture.
    ETPhotoFunArea *target = area ? area : m_areas.nextImageArea(nullptr);
    if (!target) {
        qWarning() << "Kein Bereich für Bilder gefunden";
        return nullptr;
    }
    auto *frame = qobject_cast<ETPhotoFunImage *>(target);
    if (!frame)
        return nullptr;
    frame->setETImage(image, mayAdjustFrameToImage(), true);
    // Only a photo the frame took goes into the pool (the job thread copies it; the frame
    // shows the photo meanwhile): a pool copy of a damaged file would stand for the photo
    // from then on, also once the file is made whole.
    if (frame->image() == image)
        image->copyToPool(true);
    return frame;
}

// Fills image frames in list order from startArea, or from the first one, and answers how many
// entries of the list were used, so a caller can go on at startIndex + result. Snapshots,
// selection and the undo step come with a controller; without one, recording the change is left to
// the caller.
int ETPhotoFunPage::insertImages(ETPageEditor *controller, const QList<ETImage *> &images,
                                 ETPhotoFunArea *startArea, bool withTexts, int startIndex, bool onlyEmpty)
{
    const ETMementoPtr before = controller ? createMemento() : ETMementoPtr();
    ETPhotoFunArea *target = m_areas.nextImageArea(nullptr);
    // A start area that is no image frame leaves no target, so nothing is placed and the answer is
    // 0.
    if (startArea)
        target = startArea->isOfType(ETPhotoFunArea::ImageType) ? startArea : nullptr;
    ETPhotoFunArea *textTarget = withTexts ? m_areas.nextTextArea(nullptr) : nullptr;
    qsizetype next = std::max(startIndex, 0);
    int placed = 0;
    ETPhotoFunArea *lastFilled = nullptr;
    while (next < images.size() && target) {
        // A filled frame is passed over without using up a picture. With three pictures,
        // startIndex 1 and frames of which the first is filled, picture 1 goes to the second
        // frame, picture 2 to the third, and the result is 2.
        if (!onlyEmpty || target->isEmpty()) {
            ETImage *image = images.at(next++);
            insertImage(image, target);
            ++placed;
            lastFilled = target;
            if (auto *text = qobject_cast<ETPhotoFunText *>(textTarget)) {
                // The name is escaped because a file name may contain characters such as & or <
                // that would be read as markup.
                text->setText(image ? image->customerFileName().toHtmlEscaped() : QString());
                textTarget = m_areas.nextTextArea(textTarget);
            }
        }
        target = m_areas.nextImageArea(target);
    }
    if (!controller)
        return placed;
    if (lastFilled)
        controller->setActivePageAndArea(this, lastFilled, true);
    // If nothing was placed, no empty step enters the undo history.
    if (placed > 0) {
        ETUndoManager::instance()->push(new ETCommandModifyPage(
            QCoreApplication::translate("ETPhotoFunPage", "Bilder einfügen"), before, createMemento()));
    }
    return placed;
}

// Puts a template on the page in a fixed order: what it displaces goes first, then it joins the
// background, then its areas replace the page's. The result is the page's first area after a
// layout, so null does not mean refusal: a template applied without areas gives null too.
ETPhotoFunArea *ETPhotoFunPage::setTemplate(ETPhotoFunTemplate *photoFunTemplate, int flags)
{
    if (!photoFunTemplate || (m_templateLocked && !(flags & Force)))
        return nullptr;

    const bool themeContent = pageTemplateIsThemeContent(photoFunTemplate);
    if (themeContent) {
        ETPhotoFunTemplate *chain = photoFunTemplate->firstTemplate();
        for (ETPhotoFunTemplate *held : m_background.templates()) {
            // Templates that share the chain's first template stay, so several parts of one theme
            // can lie on the page together; theme content of another chain replaces them.
            if (held->firstTemplate() != chain)
                removeLinkedTemplatesOfType(held->backgroundType());
        }
    }
    if (photoFunTemplate->category() == QLatin1String("Hintergrund")) {
        // A plain background clears out every template held, including those of its own chain.
        for (ETPhotoFunTemplate *held : m_background.templates())
            removeLinkedTemplatesOfType(held->backgroundType());
    }
    // A template that is not installed belongs to no chain this one could continue: a new
    // theme content or background replaces it as it replaces the other chains.
    if (themeContent || photoFunTemplate->category() == QLatin1String("Hintergrund"))
        m_background.removeMissingTemplates(ETPhotoFunBackground::AllContentTypes);

    m_background.addTemplate(photoFunTemplate);

    // A template with a file would compete with a picture as background, so the picture goes. A
    // pure foreground mask leaves it in place, as does the flag.
    if (!photoFunTemplate->fileName().isEmpty() && !(flags & KeepImageBackgrounds)
        && photoFunTemplate->backgroundType() != ETPhotoFunBackground::ForegroundMask)
        removeImageBackgrounds();

    const bool hasLayout = pageTemplateHasLayout(photoFunTemplate);
    // Theme content without a layout of its own brings no frames, so the old ones are cleared
    // unless the caller keeps them. The spine text stays.
    if (themeContent && !hasLayout && !(flags & KeepAreas))
        removeAllAreasExceptSpineText();

    ETPhotoFunArea *result = nullptr;
    if (hasLayout && !(flags & WithoutAreas)) {
        // An area may lie on this page though a neighbour holds it. Each page first gathers what
        // overlaps it, so that the layout meets those areas in m_areas as well.
        for (ETPhotoFunPage *page : bundlePagesOrSelf())
            page->collectOverlappingAreas();

        // Theme content brings its texts even when the caller asked for none.
        const int typeMask = (flags & WithoutTexts) && !themeContent
            ? ETPhotoFunArea::AllTypes & ~ETPhotoFunArea::TextType
            : ETPhotoFunArea::AllTypes;
        ETPhotoFunAreaList created;
        for (ETPhotoFunArea *area : photoFunTemplate->createAreas(this)) {
            if (area->isOfType(typeMask))
                created.append(area);
            else
                delete area;
        }

        // The old list is kept because overwriteAreas() decides which areas survive; comparing
        // both lists afterwards shows which ones left.
        const ETPhotoFunAreaList previous = m_areas;
        m_areas.overwriteAreas(created);
        // The areas that left keep living in the undo steps that remember them; the others
        // are gone for good.
        for (ETPhotoFunArea *area : previous) {
            if (!m_areas.contains(area) && !area->isKeptByMementos())
                delete area;
        }
        result = m_areas.size() > 0 ? m_areas.first() : nullptr;
    }
    notifyChanged();
    return result;
}

// Applies what fits and passes over the rest, unlike canApplyTemplates(), which wants the whole
// list to fit. True means at least one template was applied, and calendar grids do not count
// towards it.
bool ETPhotoFunPage::setTemplates(const ETPhotoFunTemplateList &templates, int flags)
{
    bool applied = false;
    for (ETPhotoFunTemplate *photoFunTemplate : templates) {
        if (!photoFunTemplate)
            continue;
        // Calendar grids take a calendar template's settings; that applies no template.
        if (photoFunTemplate->category().toLower() == QLatin1String("calendarium")) {
            // On a locked page the grids keep their settings unless Force is given.
            if (canAcceptTemplate(photoFunTemplate, 1) && (!isLocked() || (flags & Force)))
                m_areas.applyCalendariumTemplate(photoFunTemplate);
            continue;
        }

        if (!isCover()) {
            if (canAcceptTemplate(photoFunTemplate, 1)) {
                setTemplate(photoFunTemplate, flags);
                applied = true;
            }
            continue;
        }

        if (!photoFunTemplate->fileName().isEmpty() && canAcceptBackgroundTemplate(photoFunTemplate)) {
            // A design with a file dresses the whole cover bundle, this page included. Calendar
            // backs are left out.
            for (ETPhotoFunPage *page : bundlePagesOrSelf()) {
                if (page->pageType() != ETPhotoFunPageProperties::CalendarBack)
                    page->setTemplate(photoFunTemplate, flags);
            }
            applied = true;
            continue;
        }
        if (!pageTemplateHasLayout(photoFunTemplate))
            continue;
        if (canAcceptLayout(photoFunTemplate, true)) {
            setTemplate(photoFunTemplate, flags);
            applied = true;
            continue;
        }
        // The pointer is copied because the conversion may delete this page; after the call
        // neither m_model nor any other member may be touched.
        ETPhotoFunPageListModel *model = m_model;
        if (!model || !model->convertForTemplate(photoFunTemplate))
            continue;
        // The conversion may have replaced this page: the covers lead the new page list.
        const ETPhotoFunPage *first = model->pageAt(0);
        const QList<ETPhotoFunPage *> covers = first ? first->pageBundle().pages() : QList<ETPhotoFunPage *>();
        for (ETPhotoFunPage *page : covers) {
            if (page->canAcceptLayout(photoFunTemplate, true))
                page->setTemplate(photoFunTemplate, flags);
        }
        // Ends here even if templates remain, since going round the loop again would use this
        // page, which may be gone.
        return true;
    }
    return applied;
}

void ETPhotoFunPage::bringForward(ETPhotoFunArea *area)
{
    moveInZOrder(area, true);
}

void ETPhotoFunPage::sendBackward(ETPhotoFunArea *area)
{
    moveInZOrder(area, false);
}

void ETPhotoFunPage::moveInZOrder(ETPhotoFunArea *area, bool up)
{
    if (!area)
        return;
    // Renumbering first gives the neighbours orderly positions, so that a value halfway between
    // two of them has room.
    normalizeBundleZOrder();
    const ETPhotoFunAreaList full = pageBundle().areasOfType(ETPhotoFunArea::AllTypes).sortedByZPosition();
    const ETPhotoFunAreaList overlapping =
        area->position().overlappingAreas(ETPhotoFunArea::AllTypes, 7).sortedByZPosition();
    const qsizetype index = overlapping.indexOf(area);
    // The step goes past the next area that overlaps this one; areas lying elsewhere are jumped
    // over, as passing them would change nothing to see.
    const qsizetype neighbourIndex = up ? index + 1 : index - 1;
    if (index >= 0 && neighbourIndex >= 0 && neighbourIndex < overlapping.size()) {
        const ETPhotoFunArea *neighbour = overlapping.at(neighbourIndex);
        const double z = neighbour->zPosition();
        // Just past the neighbour: halfway to the next area of the whole bundle beyond it.
        const qsizetype beyond = full.indexOf(neighbour) + (up ? 1 : -1);
        // With positions 1 to 4, raising the area at 1 past its neighbour at 2 gives (2 + 3) / 2 =
        // 2.5. If the neighbour is the top one at 4 the result is 5, and going below the lowest at
        // 1 gives 0. The closing normalization then renumbers the bundle.
        const double newZ = beyond >= 0 && beyond < full.size() ? (z + full.at(beyond)->zPosition()) / 2
                                                                 : (up ? z + 1 : z - 1);
        area->setZPosition(newZ, true);
    }
    normalizeBundleZOrder();
}

// Exchanges the rules of the page and nothing else: areas and templates stay as they are, and no
// change is announced.
void ETPhotoFunPage::setPageType(int pageType)
{
    m_properties = ETPhotoFunPageProperties(pageType);
}

// Brings list order and stacking back to those of a snapshot. Entries for areas no longer on the
// page, repeated ones and snapshots of another kind are skipped, so the areas have to be back on
// the page before this is called.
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
    // Areas the snapshot does not know follow at the end in their present order; otherwise they
    // would drop out of the list without being deleted.
    for (ETPhotoFunArea *area : m_areas) {
        if (!ordered.contains(area))
            ordered.append(area);
    }
    m_areas = ordered;
    notifyChanged();
}

// Which area changed does not matter, as the stacking of the whole bundle is renumbered.
void ETPhotoFunPage::areaChanged(ETPhotoFunArea *)
{
    if (!isDocumentLoading())
        pageBundle().areasOfType(ETPhotoFunArea::AllTypes).normalizeZPositions();
    notifyChanged();
}

// A page in no bundle has nothing to renumber here and merely announces the change.
void ETPhotoFunPage::normalizeBundleZOrder()
{
    if (!isDocumentLoading())
        pageBundle().areasOfType(ETPhotoFunArea::AllTypes).normalizeZPositions();
    notifyChanged();
}

bool ETPhotoFunPage::isDocumentLoading() const
{
    // A document reading its file renumbers the stacking once, when all is read.
    return m_model && m_model->document() && m_model->document()->isLoading();
}

void ETPhotoFunPage::notifyChanged()
{
    // The flag is set before the test so that a change made while updates are off is remembered.
    // Three such changes lead to one notice when updates are switched on again.
    m_changePending = true;
    if (!m_updatesEnabled)
        return;
    if (m_model)
        m_model->pageChanged(this);
    m_changePending = false;
}

// Does not nest: a single call with true ends any number of calls with false. A change held back
// meanwhile is announced at once.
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

// An area that deleteArea() detached can come back through undo. Every way of adding an area
// passes through here, so it no longer counts as detached once a page holds it.
void ETPhotoFunPage::takeArea(ETPhotoFunArea *area)
{
    area->m_detached = false;
}

// For a page in the list the model removes the template from linked pages too. One outside it,
// such as a page still being constructed, clears its own background, missing templates included.
void ETPhotoFunPage::removeLinkedTemplatesOfType(int contentType)
{
    if (m_model && m_model->containsPage(this)) {
        m_model->removeLinkedTemplates(this, contentType);
        return;
    }
    m_background.removeTemplate(m_background.templateForType(contentType));
    m_background.removeMissingTemplates(contentType);
}

// Has at least one entry, so loops that dress a cover or gather areas reach this page even before
// bundles exist.
QList<ETPhotoFunPage *> ETPhotoFunPage::bundlePagesOrSelf() const
{
    const QList<ETPhotoFunPage *> pages = pageBundle().pages();
    return pages.isEmpty() ? QList<ETPhotoFunPage *>{const_cast<ETPhotoFunPage *>(this)} : pages;
}
