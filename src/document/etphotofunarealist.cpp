/*
 * Keeps areas in a list and finds them by type, place, photo or succession. Selections return new
 * lists of the same pointers, which lets the bulk operations take areas out of the list while they
 * loop over a selection. overwriteAreas joins most of this: it walks the old content with the
 * next... methods, hands it to the new areas, swaps the areas and renumbers z. List order and z
 * order are separate: sorting works on a copy, while walking and the handle search follow list
 * order. Only deleteAll destroys areas; removeAreasOfType and overwriteAreas detach them.
 */
#include "document/etphotofunarealist.h"

#include "calendar/etcalendariumconfig.h"
#include "document/etphotofunarea.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunimage.h"
#include "document/etphotofunpicturelayout.h"
#include "document/etphotofuntext.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateareadefinition.h"

#include <QDebug>
#include <QTransform>

#include <algorithm>

namespace {

// The old frame's photo for a new frame: turned to keep its look when the frames differ by
// about a quarter or half turn; the photo as it is when no turned copy can be made.
ETImage *areaListPhotoForFrame(const ETPhotoFunArea *oldFrame, const ETPhotoFunArea *newFrame)
{
    ETImage *photo = oldFrame->image();
    // The difference of the two rotations decides; a turn of 0 means the photo is handed on as it
    // is, without a copy.
    const int turn = ETPhotoFunPictureLayout::turnForRotation(oldFrame->rotation() - newFrame->rotation());
    ETImage *turned = turn ? ETPhotoFunPictureLayout::turnedCopy(photo, turn) : nullptr;
    return turned ? turned : photo;
}

// An empty new text takes the old text with its format. A template text has its "Ihr
// Text" marked as the placeholder, which the old text's characters replace; they are
// escaped, since they go into rich text.
void areaListTakeOverText(ETPhotoFunText *newText, const ETPhotoFunText *oldText)
{
    if (newText->text().isEmpty()) {
        newText->setText(oldText->text());
        return;
    }
    // The marking happens before the old text is looked at, so a new text whose predecessor is
    // empty still ends up with the placeholder in it.
    const QString placeholder = ETPhotoFunAbstractTextArea::layoutPlaceholder();
    QString text = newText->text();
    text.replace(QStringLiteral("Ihr Text"), placeholder, Qt::CaseInsensitive);
    // Plain text is taken so that the new layout's format applies. Escaping keeps typed characters
    // from being read as markup: R&B goes in as R&amp;B.
    const QString oldPlain = oldText->plainText();
    if (!oldPlain.isEmpty())
        text.replace(placeholder, oldPlain.toHtmlEscaped(), Qt::CaseInsensitive);
    newText->setText(text);
}

// A text the customer wrote: neither empty nor a placeholder.
bool areaListIsCustomerText(const ETPhotoFunArea *area)
{
    // The cast gives null for an area that is no text, which then counts as not written by the
    // customer, as a spine text does.
    const auto *text = qobject_cast<const ETPhotoFunText *>(area);
    if (!text || text->isSpineText())
        return false;
    // simplified() drops surrounding white space, so a text of blanks and line breaks alone counts
    // as empty.
    return !text->plainText().simplified().isEmpty() && !text->holdsPlaceholder();
}

} // namespace

ETPhotoFunAreaList::ETPhotoFunAreaList(const QList<ETPhotoFunArea *> &areas)
    : m_areas(areas)
{
}

bool ETPhotoFunAreaList::contains(const ETPhotoFunArea *area) const
{
    // The const_cast only matches the list's element type; the area is compared by pointer and not
    // changed. indexOf and removeAll do the same.
    return m_areas.contains(const_cast<ETPhotoFunArea *>(area));
}

qsizetype ETPhotoFunAreaList::indexOf(const ETPhotoFunArea *area) const
{
    return m_areas.indexOf(const_cast<ETPhotoFunArea *>(area));
}

qsizetype ETPhotoFunAreaList::removeAll(const ETPhotoFunArea *area)
{
    return m_areas.removeAll(const_cast<ETPhotoFunArea *>(area));
}

ETPhotoFunAreaList ETPhotoFunAreaList::sortedByZPosition() const
{
    QList<ETPhotoFunArea *> sorted = m_areas;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ETPhotoFunArea *a, const ETPhotoFunArea *b) {
        return a->zPosition() < b->zPosition();
    });
    return sorted;
}

void ETPhotoFunAreaList::normalizeZPositions()
{
    double text = 1000;
    double picture = 1;
    // The loop runs over a sorted copy, so changing z on the way does not disturb the order.
    // Picture z 2, text z 3 and picture z 5 become 1, 1000 and 2: two counters run side by side,
    // and each group keeps its inner order.
    for (ETPhotoFunArea *area : sortedByZPosition()) {
        if (area->isText()) {
            area->setZPosition(text, false);
            text += 1;
        } else if (area->isOfType(ETPhotoFunArea::BackgroundType | ETPhotoFunArea::ImageType
                                  | ETPhotoFunArea::DummyType)) {
            area->setZPosition(picture, false);
            picture += 1;
        } else if (area->isOfType(ETPhotoFunArea::ImageBackgroundType)) {
            area->setZPosition(0, false);
        }
    }
    // Pictures from the thousandth on reach the texts' numbers; said once for the page.
    if (picture > 1000)
        qWarning() << "Fehler bei ETPhotoFunAreaList::normalizeZPositions. Zuviele Bilder auf Seite";
}

double ETPhotoFunAreaList::maxZPosition() const
{
    // The 0 for an empty list is also the z that image backgrounds get, so a caller that must tell
    // the two apart has to ask isEmpty() first.
    if (m_areas.isEmpty())
        return 0;
    double z = m_areas.first()->zPosition();
    for (const ETPhotoFunArea *area : m_areas)
        z = std::max(z, area->zPosition());
    return z;
}

double ETPhotoFunAreaList::minZPosition() const
{
    if (m_areas.isEmpty())
        return 0;
    // Starts from a real area rather than from 0, which would otherwise win over lists whose z
    // values are all positive.
    double z = m_areas.first()->zPosition();
    for (const ETPhotoFunArea *area : m_areas)
        z = std::min(z, area->zPosition());
    return z;
}

ETPhotoFunAreaList ETPhotoFunAreaList::areasOfType(int mask) const
{
    ETPhotoFunAreaList found;
    for (ETPhotoFunArea *area : m_areas) {
        if (area->isOfType(mask))
            found.append(area);
    }
    return found;
}

ETPhotoFunAreaList ETPhotoFunAreaList::areasOnPage(const ETPhotoFunPage *page) const
{
    ETPhotoFunAreaList found;
    for (ETPhotoFunArea *area : m_areas) {
        if (area->parentPage() == page)
            found.append(area);
    }
    return found;
}

ETPhotoFunAreaList ETPhotoFunAreaList::nonEmptyAreas(bool onlyNonEmpty) const
{
    // False switches the filter off and returns the whole list, empty areas included.
    if (!onlyNonEmpty)
        return *this;
    ETPhotoFunAreaList found;
    for (ETPhotoFunArea *area : m_areas) {
        if (!area->isEmpty())
            found.append(area);
    }
    return found;
}

ETPhotoFunAreaList ETPhotoFunAreaList::areasIntersecting(const QRect &rect, int mask) const
{
    ETPhotoFunAreaList found;
    for (ETPhotoFunArea *area : m_areas) {
        if (area->isOfType(mask) && area->region().intersects(rect))
            found.append(area);
    }
    return found;
}

ETPhotoFunAreaList ETPhotoFunAreaList::areasIntersecting(const ETPhotoFunAreaGeometry &geometry, int mask) const
{
    // The geometry's page is not consulted: both regions are compared by their bare coordinates.
    // The caller has to express the geometry on the page of the areas first, for example with
    // mapToPage.
    const QRegion region = geometry.region();
    ETPhotoFunAreaList found;
    for (ETPhotoFunArea *area : m_areas) {
        if (area->isOfType(mask) && area->region().intersects(region))
            found.append(area);
    }
    return found;
}

ETPhotoFunArea *ETPhotoFunAreaList::areaAt(const QPoint &point, int mask) const
{
    const ETPhotoFunAreaList found = areasIntersecting(QRect(point, QSize(1, 1)), mask);
    // Takes the first hit in list order, not the one with the highest z;
    // ETPhotoFunAreaGeometry::topmostArea sorts by z.
    return found.size() > 0 ? found.first() : nullptr;
}

ETPhotoFunArea *ETPhotoFunAreaList::findArea(const QRect &rect, int mask) const
{
    for (ETPhotoFunArea *area : m_areas) {
        // The rectangles must be equal in position and size; being off by one unit is no match.
        // Among equal ones the first in the list is returned.
        if (area->isOfType(mask) && area->positionRect() == rect)
            return area;
    }
    return nullptr;
}

ETPhotoFunArea *ETPhotoFunAreaList::findImageArea(const ETImage *image) const
{
    // Without this check a null image would match the first image area whose image() is null, and
    // containsImage(nullptr) could be true.
    if (!image)
        return nullptr;
    for (ETPhotoFunArea *area : m_areas) {
        if (area->isOfType(ETPhotoFunArea::ImageType) && area->image() == image)
            return area;
    }
    return nullptr;
}

bool ETPhotoFunAreaList::containsImage(const ETImage *image) const
{
    return findImageArea(image) != nullptr;
}

ETPhotoFunArea *ETPhotoFunAreaList::nextAreaOfType(const ETPhotoFunArea *area, int type) const
{
    const ETPhotoFunAreaList candidates = areasOfType(type);
    // Null starts the walk. With candidates A, B, C the calls give A, then B, C and null.
    if (!area)
        return candidates.size() > 0 ? candidates.first() : nullptr;
    // The area is looked up among the candidates, so it has to be of the type itself. An index of
    // -1 must be caught, or the walk would start over at the first candidate. The walk also relies
    // on each area being listed once: indexOf finds the first occurrence, so a doubled area would
    // be returned again and again.
    const qsizetype index = candidates.indexOf(area);
    if (index < 0 || index + 1 >= candidates.size())
        return nullptr;
    return candidates.at(index + 1);
}

ETPhotoFunArea *ETPhotoFunAreaList::nextImageArea(const ETPhotoFunArea *area) const
{
    return nextAreaOfType(area, ETPhotoFunArea::ImageType);
}

ETPhotoFunArea *ETPhotoFunAreaList::nextNonEmptyImageArea(const ETPhotoFunArea *area) const
{
    ETPhotoFunArea *next = nextImageArea(area);
    // Each step continues from the empty frame just skipped, so the search ends at the next filled
    // frame or with null.
    while (next && next->isEmpty())
        next = nextImageArea(next);
    return next;
}

ETPhotoFunArea *ETPhotoFunAreaList::nextTextArea(const ETPhotoFunArea *area) const
{
    return nextAreaOfType(area, ETPhotoFunArea::TextType);
}

ETPhotoFunArea *ETPhotoFunAreaList::nextCalendarium(const ETPhotoFunArea *area) const
{
    // The search runs over the whole list instead of a selection by type, so it can start behind a
    // listed area of any type.
    for (qsizetype i = area ? indexOf(area) + 1 : 0; i < m_areas.size(); ++i) {
        if (m_areas.at(i)->isOfType(ETPhotoFunArea::CalendariumType))
            return m_areas.at(i);
    }
    return nullptr;
}

bool ETPhotoFunAreaList::hasNoContent() const
{
    return nonEmptyAreas(true).size() == 0;
}

int ETPhotoFunAreaList::countImageAreas(const ETPhotoFunArea *from, bool onlyEmpty) const
{
    int count = 0;
    // An area that is not in the list gives index -1; the test i >= 0 then ends the loop at once
    // and the count is 0.
    for (qsizetype i = from ? indexOf(from) : 0; i >= 0 && i < m_areas.size(); ++i) {
        const ETPhotoFunArea *area = m_areas.at(i);
        if (!area->isOfType(ETPhotoFunArea::ImageType))
            continue;
        if (!onlyEmpty || area->isEmptyImageFrame())
            ++count;
    }
    return count;
}

int ETPhotoFunAreaList::countEmptyImageAreas(int mask) const
{
    int count = 0;
    for (const ETPhotoFunArea *area : areasOfType(mask)) {
        // An area has to fit both the mask and the image type, so a wider mask does not add other
        // kinds of areas.
        if (area->isOfType(ETPhotoFunArea::ImageType) && area->isEmpty())
            ++count;
    }
    return count;
}

void ETPhotoFunAreaList::deleteAll()
{
    // The area is taken out before it is deleted, so the list holds no dangling pointer while the
    // destructor runs. Other lists with the same pointers are not told; only the list that owns
    // the areas may call this.
    while (!m_areas.isEmpty())
        delete m_areas.takeFirst();
}

ETMementoList ETPhotoFunAreaList::createMementos() const
{
    ETMementoList mementos;
    mementos.reserve(m_areas.size());
    for (ETPhotoFunArea *area : m_areas)
        mementos.append(area->createMemento());
    return mementos;
}

void ETPhotoFunAreaList::removeAreasOfType(int mask)
{
    // The selection is a list of its own, so removing from m_areas does not upset the loop. The
    // test for a removal keeps an area that was listed twice from being detached twice. The caller
    // needs its own pointers to the areas if it still wants them.
    for (ETPhotoFunArea *area : areasOfType(mask)) {
        if (m_areas.removeAll(area) > 0)
            area->detachFromPage();
    }
}

void ETPhotoFunAreaList::clearContents()
{
    for (ETPhotoFunArea *area : m_areas)
        area->clearContent();
}

void ETPhotoFunAreaList::scaleAll(const QPointF &factors)
{
    for (ETPhotoFunArea *area : m_areas)
        area->scaleBy(factors);
}

void ETPhotoFunAreaList::applyCalendariumTemplate(const ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return;
    const ETPhotoFunTemplateAreaDefinition slot =
        photoFunTemplate->areaDefinitionOfKind(ETPhotoFunTemplateAreaDefinition::CalendarType);
    // The definition comes back by value, so a template without a calendar slot can be recognised
    // only by the type.
    if (slot.type() != ETPhotoFunTemplateAreaDefinition::CalendarType)
        return;
    const ETCalendariumParameters parameters = slot.calendariumParameters();
    for (ETPhotoFunArea *area : areasOfType(ETPhotoFunArea::CalendariumType)) {
        auto *grid = qobject_cast<ETPhotoFunCalendarium *>(area);
        // Only the layout group is compared, so a grid may change to another layout within its
        // group but not across groups.
        if (grid
            && ETCalendariumConfig::instance()->sameLayoutGroup(grid->parameters().layoutType(),
                                                                parameters.layoutType()))
            grid->setParameters(parameters, true);
    }
}

void ETPhotoFunAreaList::overwriteAreas(const ETPhotoFunAreaList &newAreas)
{
    // One cursor per kind of content walks the old areas, which are still untouched in the list at
    // this point. Null means used up and has to be tested before each use, since passing null to a
    // next... method starts again at the first area.
    const ETPhotoFunArea *oldImage = nextNonEmptyImageArea(nullptr);
    const ETPhotoFunArea *oldText = nextTextArea(nullptr);
    const ETPhotoFunArea *oldCalendar = nextCalendarium(nullptr);
    for (ETPhotoFunArea *area : newAreas) {
        if (area->isOfType(ETPhotoFunArea::ImageType) && oldImage) {
            if (auto *frame = qobject_cast<ETPhotoFunImage *>(area))
                frame->setETImage(areaListPhotoForFrame(oldImage, area), false, true);
            // Empty old frames are skipped: old frames P1, empty, P2 put P1 into the first new
            // frame and P2 into the second; a third new frame stays as the layout made it.
            oldImage = nextNonEmptyImageArea(oldImage);
        } else if (area->isOfType(ETPhotoFunArea::TextType) && oldText) {
            auto *newText = qobject_cast<ETPhotoFunText *>(area);
            const auto *previous = qobject_cast<const ETPhotoFunText *>(oldText);
            if (newText && previous)
                areaListTakeOverText(newText, previous);
            oldText = nextTextArea(oldText);
        } else if (area->isOfType(ETPhotoFunArea::CalendariumType) && oldCalendar) {
            // The new grid keeps the template's settings.
            oldCalendar = nextCalendarium(oldCalendar);
        }
    }
    // A text of the customer that the new layout has no frame for keeps its own: a layout
    // never throws written words away.
    QList<ETPhotoFunArea *> keptTexts;
    // Starts at the first old text that was not handed over. With three old texts and one new text
    // area, the second and third are examined; a placeholder among them goes, a written text
    // stays.
    for (const ETPhotoFunArea *text = oldText; text; text = nextTextArea(text)) {
        if (areaListIsCustomerText(text))
            keptTexts.append(const_cast<ETPhotoFunArea *>(text));
    }
    // The old areas must go before the new ones are appended, or this loop would take out the new
    // ones as well. The mask spares the image backgrounds, which keep their place at the front.
    for (ETPhotoFunArea *area : areasOfType(ETPhotoFunArea::AllTypes & ~ETPhotoFunArea::ImageBackgroundType)) {
        if (!keptTexts.contains(area) && m_areas.removeAll(area) > 0)
            area->detachFromPage();
    }
    // Kept texts are taken out without being detached and come back behind the new areas. The
    // final order is image backgrounds, new areas, kept texts, and handleAt, which starts at the
    // end, meets the kept texts first.
    for (ETPhotoFunArea *text : std::as_const(keptTexts))
        m_areas.removeAll(text);
    append(newAreas);
    m_areas.append(keptTexts);
    // Comes last, since old and new z values are mixed until then; on equal z the new texts are
    // numbered before the kept ones.
    normalizeZPositions();
}

QPoint ETPhotoFunAreaList::convertTemplatePoint2AreaTemplatePoint(const QPoint &point, const ETPhotoFunArea *area) const
{
    if (!contains(area)) {
        qWarning() << "Fehler bei QPoint ETPhotoFunAreaList::convertTemplatePoint2AreaTemplatePoint !";
        return QPoint(0, 0);
    }
    const ETPhotoFunAreaGeometry placement = area->position();
    const QRect rect = placement.rect();
    const QPointF offset(point.x() - rect.left(), point.y() - rect.top());
    const int cx = rect.width() / 2;
    const int cy = rect.height() / 2;
    // QTransform applies the step added last first: the centre moves to the origin, the area's
    // rotation is undone, and the centre moves back. For a 40 x 20 area at (100, 50) turned by 90
    // degrees, page point (120, 50) has the offset (20, 0) and becomes local (10, 10).
    QTransform turn;
    turn.translate(cx, cy);
    turn.rotate(-placement.rotation());
    turn.translate(-cx, -cy);
    const QPointF local = turn.map(offset);
    // The cast truncates towards zero: 10.7 becomes 10 and -0.4 becomes 0.
    return QPoint(int(local.x()), int(local.y()));
}

ETPhotoFunAreaHandle ETPhotoFunAreaList::handleAt(const QPoint &point, double scale) const
{
    // The index is signed, so counting down past 0 ends the loop.
    for (qsizetype i = m_areas.size() - 1; i >= 0; --i) {
        const ETPhotoFunArea *area = m_areas.at(i);
        const ETPhotoFunAreaHandle handle =
            area->handleAtLocal(scale, convertTemplatePoint2AreaTemplatePoint(point, area));
        // The handle is tried before the area's own surface; otherwise a handle inside the area
        // could never be found. An area that holds the point without a handle there ends the walk
        // with an invalid handle, even if an earlier area has one at that place.
        if (handle.isValid())
            return handle;
        if (area->contains(point))
            return {};
    }
    return {};
}
