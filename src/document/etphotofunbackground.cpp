/*
 * Keeps, for a content type, either a template or the name of a missing one, in two maps that stay
 * disjoint: storing an entry in one removes that type's entry from the other. Lookups go by one
 * exact type or by a bit mask over several, and the lock, quality and painting answers are worked
 * out from the stored templates. A memento carries both maps, so a restore replaces them together.
 */
#include "document/etphotofunbackground.h"

#include "document/etmementoarea.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagebundle.h"
#include "document/etphotofunpagelistmodel.h"
#include "templates/etphotofuntemplate.h"

ETPhotoFunBackground::ETPhotoFunBackground(ETPhotoFunPage *page)
    : ETPhotoFunArea(page, QRect(0, 0, 1, 1), 0, true)
{
}

// Does nothing, so the contentChanged() calls in the methods below have no effect of their own in
// this class.
void ETPhotoFunBackground::contentChanged()
{
}

bool ETPhotoFunBackground::isEmpty() const
{
    // True even while templates are stored; whoever needs to know about templates has to ask for
    // them by type or mask.
    return true;
}

ETMementoPtr ETPhotoFunBackground::createMemento()
{
    return std::make_shared<ETMementoBackground>(this, position(), parentPage(), isResizable(), m_templates,
                                                 m_missingTemplates);
}

void ETPhotoFunBackground::applyMemento(const ETMemento *memento)
{
    const auto *background = dynamic_cast<const ETMementoBackground *>(memento);
    // A null memento or one of another kind fails the cast and leaves the background as it was.
    if (!background)
        return;
    ETPhotoFunArea::applyMemento(memento);
    m_templates = background->templates();
    m_missingTemplates = background->missingTemplates();
    contentChanged();
}

ETPhotoFunTemplate *ETPhotoFunBackground::templateForType(int contentType) const
{
    return m_templates.value(contentType);
}

void ETPhotoFunBackground::addTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return;
    contentChanged();
    if (!photoFunTemplate->fileName().isEmpty()) {
        if (!photoFunTemplate->productTypeName().isEmpty()) {
            // Either lookup may give null, which removeTemplate() ignores. This runs before the
            // insert below, since a product template of type 1 or 2 would otherwise remove itself.
            removeTemplate(templateForType(ForegroundMask));
            removeTemplate(templateForType(ContentBackground));
            removeMissingTemplates(ForegroundMask | ContentBackground);
        }
        m_missingTemplates.remove(photoFunTemplate->backgroundType());
        m_templates.insert(photoFunTemplate->backgroundType(), photoFunTemplate);
    }
    // Checked even for a template without a file name, which is not stored but can still set the
    // position.
    if (photoFunTemplate->totalSize().isValid() || !photoFunTemplate->areaDefinitions().isEmpty())
        setPosition(QRect(QPoint(0, 0), size()));
}

void ETPhotoFunBackground::removeTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return;
    contentChanged();
    const int contentType = photoFunTemplate->backgroundType();
    // Another template may have taken this type meanwhile; it stays.
    if (m_templates.value(contentType) != photoFunTemplate)
        return;
    m_templates.remove(contentType);
}

void ETPhotoFunBackground::removeTemplateOfType(int contentType)
{
    m_templates.remove(contentType);
    m_missingTemplates.remove(contentType);
}

QList<ETPhotoFunTemplate *> ETPhotoFunBackground::templates() const
{
    return m_templates.values();
}

QList<ETPhotoFunTemplate *> ETPhotoFunBackground::templatesOfType(int mask) const
{
    QList<ETPhotoFunTemplate *> found;
    for (auto it = m_templates.cbegin(); it != m_templates.cend(); ++it) {
        // The keys are single bits, so mask 3 finds types 1 and 2. ThemeContentMask is 4 + 16 + 32
        // + 64 + 128 + 256 = 500, which leaves out the greeting card's 8.
        if (it.key() & mask)
            found.append(it.value());
    }
    return found;
}

QList<ETPhotoFunTemplate *> ETPhotoFunBackground::contentTemplates() const
{
    return templatesOfType(ThemeContentMask);
}

QString ETPhotoFunBackground::missingTemplateName(int contentType) const
{
    return m_missingTemplates.value(contentType);
}

bool ETPhotoFunBackground::hasMissingTemplate(int mask) const
{
    for (auto it = m_missingTemplates.cbegin(); it != m_missingTemplates.cend(); ++it) {
        if (it.key() & mask)
            return true;
    }
    return false;
}

void ETPhotoFunBackground::keepMissingTemplate(int contentType, const QString &name)
{
    // One bit of the content types, from the background to the background mask.
    const bool known = contentType >= ContentBackground && contentType <= BackgroundMask
        && (contentType & (contentType - 1)) == 0;
    // The lower bound also keeps out 0, which would pass the single-bit test. 512 is accepted,
    // while 768 (512 + 256) has two bits and is refused.
    if (name.isEmpty() || !known)
        return;
    contentChanged();
    m_templates.remove(contentType);
    m_missingTemplates.insert(contentType, name);
}

void ETPhotoFunBackground::removeMissingTemplates(int mask)
{
    contentChanged();
    for (auto it = m_missingTemplates.begin(); it != m_missingTemplates.end();) {
        // erase() already returns the following entry, so only the other branch advances.
        if (it.key() & mask)
            it = m_missingTemplates.erase(it);
        else
            ++it;
    }
}

bool ETPhotoFunBackground::hasLockedTemplate() const
{
    for (const ETPhotoFunTemplate *photoFunTemplate : m_templates) {
        if (photoFunTemplate->isLocked())
            return true;
    }
    return false;
}

double ETPhotoFunBackground::initialQualityFactor() const
{
    for (const ETPhotoFunTemplate *photoFunTemplate : m_templates) {
        // 0 counts as "not set", so the search goes on to the next content type.
        if (photoFunTemplate->initialQualityFactor() != 0)
            return photoFunTemplate->initialQualityFactor();
    }
    return 1.0;
}

double ETPhotoFunBackground::qualityDegression() const
{
    for (const ETPhotoFunTemplate *photoFunTemplate : m_templates) {
        if (photoFunTemplate->qualityDegression() != 0)
            return photoFunTemplate->qualityDegression();
    }
    return 2.0;
}

bool ETPhotoFunBackground::paintsTemplatePerPage(int contentType) const
{
    const ETPhotoFunTemplate *photoFunTemplate = templateForType(contentType);
    // The order decides: no template means per page, a template that must not be centred never is,
    // and otherwise it depends on whether the page's bundle shares the template.
    if (!photoFunTemplate)
        return true;
    if (photoFunTemplate->doNotCenter())
        return false;
    ETPhotoFunPage *page = parentPage();
    return !(page ? page->pageBundle() : ETPhotoFunPageBundle()).hasSameTemplate(contentType);
}

QRect ETPhotoFunBackground::templateRect(const QSize &imageSize) const
{
    const int w = imageSize.width();
    const int h = imageSize.height();
    const ETPhotoFunPage *page = parentPage();
    const int position = page ? page->pagePosition() : ETPhotoFunPageListModel::NoPosition;
    // A picture one pixel wide would have a half width of 0, so it is used whole. Past this line
    // the page exists, because a missing page gives NoPosition.
    if (position == ETPhotoFunPageListModel::NoPosition || w == 1)
        return QRect(0, 0, w, h);
    const ETPhotoFunTemplate *background = templateForType(ContentBackground);
    if (background && background->isCoverTemplate())
        return QRect(0, 0, w, h);
    // For a 2000 x 1200 picture on a right page, orientation 1 gives (1000, 0) with 1000 x 1200,
    // and orientation 4 gives 1000 x 1000 from the top, leaving out the lowest 200 rows. An odd
    // width loses its last column.
    const int half = w / 2;
    const QPoint offset = position == ETPhotoFunPageListModel::LeftPage ? QPoint(0, 0) : QPoint(half, 0);
    switch (page->orientation()) {
    case 1:
        return QRect(offset, QSize(half, h));
    case 2:
        return QRect(0, 0, w, h);
    case 4:
        return QRect(offset, QSize(half, half));
    default:
        return QRect();
    }
}

bool ETPhotoFunBackground::isDetachedFromDocument() const
{
    return false;
}

QSize ETPhotoFunBackground::size() const
{
    const ETPhotoFunPage *page = parentPage();
    return page ? page->size() : QSize();
}
