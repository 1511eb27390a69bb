/*
 * Turns one XML file of product entries into lookup tables and answers questions about sizes,
 * margins, page sequences and templates from them. The constructor does all the parsing: entries
 * go into a hash by name, types into a list in file order, default templates into a hash with a
 * four-part key. Later queries go through entry(), which falls back to one shared entry of
 * defaults, so a getter needs no check for a missing type. Composite answers such as
 * pageGeometry() call the virtual getters, so a subclass override changes them too.
 */
#include "catalog/etproducttypeconfig.h"

#include "catalog/ethumanreadable.h"
#include "core/etxmlenumregistry.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"

#include <QDebug>
#include <QDomElement>

#include <algorithm>
#include <cmath>

namespace {

// A missing attribute and text that is no whole number both give 0, so callers can't tell them
// from a written "0".
int entryInt(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toInt();
}

// Upper and lower case are equal, but "true" is the one accepted word: "1" or "yes" counts as
// false.
bool entryFlag(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toLower() == QLatin1String("true");
}

// Empty parts are dropped before the trimming, so "a,,b" gives two parts, while a part made of
// blanks stays in the list as an empty string.
QStringList splitTrimmed(const QString &text)
{
    QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

// The page types whose printed sheet grows by the cover extras in both directions. The spine is
// handled apart, since its width comes from the page count.
bool isCoverExtendedPage(int pageType)
{
    return pageType == ETProductTypeConfig::FullCoverPage || pageType == ETProductTypeConfig::CromolinenPage
        || pageType == ETProductTypeConfig::LeatherPage;
}

} // namespace

// Has to use the same fields as DefaultKey::operator==. A field hashed here but not compared there
// could put equal keys in different buckets, and lookups would miss.
size_t qHash(const ETProductTypeConfig::DefaultKey &key, size_t seed)
{
    return qHashMulti(seed, key.type, key.themeId, key.pageType, key.alignment);
}

// m_missing is parsed from a null element, so the defaults pass through the same conversions as a
// real entry, including the enumeration lookups for an empty text.
ETProductTypeConfig::ETProductTypeConfig(const QString &fileName, EntryNames names)
    : ETXMLConfig(fileName, true)
    , m_entryNames(names)
    , m_missing(parseEntry(QDomElement()))
{
    // Runs while the subclass is not yet constructed, so nothing called from parse() may rely on a
    // subclass override.
    parse();
}

ETProductTypeConfig::~ETProductTypeConfig() = default;

ETProductTypeConfig::Entry ETProductTypeConfig::parseEntry(const QDomElement &element)
{
    const ETXMLEnumRegistry *names = ETXMLEnumRegistry::instance();
    Entry entry;
    entry.safetyMargin = entryInt(element, QStringLiteral("safetymargin"));
    entry.bleedMargin = entryInt(element, QStringLiteral("bleedmargin"));
    entry.bleedMarginCover = entryInt(element, QStringLiteral("bleedmargincover"));
    entry.coverExtraVertical = entryInt(element, QStringLiteral("coverextravertical"));
    entry.coverExtraHorizontal = entryInt(element, QStringLiteral("coverextrahorizontal"));
    entry.normalPageHorizontalClamp = entryInt(element, QStringLiteral("normalpagehorizontalclamp"));
    entry.defaultSellingPages = entryInt(element, QStringLiteral("defaultSellingPages"));
    entry.numOfSpirals = entryInt(element, QStringLiteral("numOfSpirals"));
    entry.hasHook = entryFlag(element, QStringLiteral("hasHook"));
    entry.hasHole = entryFlag(element, QStringLiteral("hasHole"));
    entry.hasBarcodeOnCover = entryFlag(element, QStringLiteral("hasBarcodeOnCover"));
    entry.orientation = names->orientation(element.attribute(QStringLiteral("orientation")));
    entry.sizeClasses = names->spaceClasses(element.attribute(QStringLiteral("space")));
    entry.binding = names->bindings(element.attribute(QStringLiteral("binding")));
    entry.productionPageNumbering = names->coverMode(element.attribute(QStringLiteral("productionPageNumbering")));

    const QDomElement usable = element.firstChildElement(QStringLiteral("usablesize"));
    entry.usableSize = QSize(entryInt(usable, QStringLiteral("width")), entryInt(usable, QStringLiteral("height")));

    const QDomElement pages = element.firstChildElement(QStringLiteral("pages"));
    // Without the element the list stays empty. Only an existing element is passed to the
    // registry, even if its text is empty.
    if (!pages.isNull())
        entry.pageStructure = names->pageTypes(pages.text());

    const QDomElement spines = element.firstChildElement(QStringLiteral("spines"));
    for (QDomElement spine = spines.firstChildElement(); !spine.isNull(); spine = spine.nextSiblingElement()) {
        const QString pagesText = spine.attribute(QStringLiteral("pages"));
        // QHash::insert() would replace an earlier spine of the same key, so this check is what
        // lets the first one win.
        if (entry.spines.contains(pagesText))
            continue;
        // The key is the raw attribute text, while lookups use QString::number(). A spine for 26
        // pages must therefore be written "26"; "026" would not be found.
        entry.spines.insert(pagesText, Entry::Spine{entryInt(spine, QStringLiteral("width")),
                                                    entryInt(spine, QStringLiteral("maxfontheight")),
                                                    entryInt(spine, QStringLiteral("spinetextwidth"))});
    }

    const QDomElement layouts = element.firstChildElement(QStringLiteral("onesteplayouts"));
    for (QDomElement layout = layouts.firstChildElement(); !layout.isNull(); layout = layout.nextSiblingElement())
        entry.oneStepLayouts.append(layout.text());
    return entry;
}

void ETProductTypeConfig::parse()
{
    const QDomElement root = documentElement();
    // With no document, the entries and the type list stay empty, and each query is answered from
    // m_missing.
    if (root.isNull())
        return;

    // Entries are looked up by name among all children of the root; the first one wins.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.attribute(QStringLiteral("name"));
        if (!m_entries.contains(name))
            m_entries.insert(name, parseEntry(child));
    }

    // The type list starts at the first "album" and takes every node after it; a node that
    // is no element (a comment) has no name and so stands for the unknown type.
    for (QDomNode node = root.firstChildElement(QStringLiteral("album")); !node.isNull(); node = node.nextSibling()) {
        const QDomElement entryElement = node.toElement();
        const QString name = entryElement.attribute(QStringLiteral("name"));
        const ETProductType type(name);
        m_types.append(type);
        // A gift's default templates are keyed by a type built with the gift code, whereas m_types
        // holds the type built from the name alone.
        parseDefaults(m_entryNames == EntryNames::GiftNames ? ETProductType(name, ETProductType::GiftCode) : type,
                      entryElement);
    }
}

// Expands each "default" item into one hash key per combination of theme, page type and alignment,
// all with the same template list. An item with one theme, two page types and no alignment
// attribute gives up to 1 * 2 * 6 = 12 keys.
void ETProductTypeConfig::parseDefaults(const ETProductType &type, const QDomElement &entryElement)
{
    const ETXMLEnumRegistry *names = ETXMLEnumRegistry::instance();
    for (QDomElement group = entryElement.firstChildElement(QStringLiteral("defaults")); !group.isNull();
         group = group.nextSiblingElement()) {
        for (QDomElement item = group.firstChildElement(QStringLiteral("default")); !item.isNull();
             item = item.nextSiblingElement()) {
            // The fallback "normal" applies only when the attribute is absent. An attribute that
            // is present but empty gives no themes, and the item then adds nothing.
            const QStringList themes = splitTrimmed(item.attribute(QStringLiteral("theme"), QStringLiteral("normal")));
            const QStringList pageTypes = splitTrimmed(item.attribute(QStringLiteral("pageType")));
            const QStringList alignments = splitTrimmed(
                item.attribute(QStringLiteral("alignment"), QStringLiteral("left,right,top,bottom,center,middle")));
            const QStringList templateNames = splitTrimmed(item.attribute(QStringLiteral("templates")));
            if (pageTypes.isEmpty())
                continue;

            // Names the registry doesn't know are left out and the others keep their order. The
            // list may end up empty and is still stored.
            QList<ETPhotoFunTemplate *> templates;
            for (const QString &templateName : templateNames) {
                if (ETPhotoFunTemplate *found = ETPhotoFunTemplateRegistry::instance()->findTemplate(templateName))
                    templates.append(found);
            }
            for (const QString &themeName : themes) {
                if (!ETThemeList::instance()->contains(themeName))
                    continue;
                const QString themeId = ETThemeList::instance()->theme(themeName).id();
                for (const QString &pageTypeName : pageTypes) {
                    const int pageType = names->pageType(pageTypeName);
                    // insert() replaces the list of an equal key, so here the last item of the
                    // file wins, unlike the entries, where the first one does.
                    for (const QString &alignmentName : alignments)
                        m_defaultTemplates.insert(DefaultKey{type, themeId, pageType, names->placements(alignmentName)},
                                                  templates);
                }
            }
        }
    }
}

// A gift uses its own name only if the file has an entry of that name. Otherwise, and for other
// kinds of type, the article code is the key.
QString ETProductTypeConfig::entryName(const ETProductType &type) const
{
    if (m_entryNames == EntryNames::GiftNames && type.code() == ETProductType::GiftCode
        && m_entries.contains(type.name()))
        return type.name();
    return type.articleCode();
}

// The reference points into m_entries or to m_missing. Both are filled during construction and not
// changed later, so it stays valid as long as this object lives.
const ETProductTypeConfig::Entry &ETProductTypeConfig::entry(const ETProductType &type) const
{
    const auto found = m_entries.constFind(entryName(type));
    return found == m_entries.constEnd() ? m_missing : found.value();
}

bool ETProductTypeConfig::hasEntry(const ETProductType &type) const
{
    return m_entries.contains(entryName(type));
}

// Example: with a usable size of 2100 x 2970, extras of 50 horizontally and 30 vertically and a
// spine width of 80, a full cover is 2150 x 3000, the spine 80 x 3000, and a normal page stays
// 2100 x 2970.
QSize ETProductTypeConfig::usablePrintSize(const ETProductType &type, int pageType, int pageCount) const
{
    QSize size = entry(type).usableSize;
    if (pageType == SpinePage) {
        // Only warns and goes on: the spine is then looked up under "-1", which gives width 0
        // unless the file has such a key.
        if (pageCount == -1)
            qWarning() << "Fehler ETProductTypeConfig::usablePrintSize wurde mit einem Covertype aufgerufen. Ohne "
                          "das eine Seitenanzahl ausgegeben wurde!";
        size.setHeight(size.height() + coverExtraVertical(type));
        size.setWidth(spineWidth(type, pageCount));
    } else if (isCoverExtendedPage(pageType)) {
        size.setHeight(size.height() + coverExtraVertical(type));
        size.setWidth(size.width() + coverExtraHorizontal(type));
    }
    return size;
}

ETPhotoFunPageGeometry ETProductTypeConfig::pageGeometry(const ETProductType &type, int pageType, int pagePosition,
                                                         int pageCount) const
{
    const QSize size = usablePrintSize(type, pageType, pageCount);
    const int bleed = bleedMargin(type);
    // Stays in force for a position that no case below names: the ordinary bleed in all four
    // values, even on a cover page.
    ETPhotoFunPageGeometry::Margins bleedMargins{bleed, bleed, bleed, bleed};
    if (pageType == SpinePage) {
        const int cover = bleedMarginCover(type);
        bleedMargins = {cover, cover, 0, 0};
    } else {
        // Tests for equality with the whole mask, not for a shared bit. FrontCoverPage (2) thus
        // takes the ordinary bleed, and the value 3919 itself the cover bleed.
        const int b = (isCoverExtendedPage(pageType) || pageType == CoverPageMask) ? bleedMarginCover(type) : bleed;
        switch (pagePosition) {
        case LeftPage:
            // Left and right pages mirror each other in the last two values. With b = 30 a left
            // page gets 30, 30, 30, 0 and a right page 30, 30, 0, 30.
            bleedMargins = {b, b, b, 0};
            break;
        case RightPage:
            bleedMargins = {b, b, 0, b};
            break;
        case SinglePage:
        case TopPage:
        case BottomPage:
            bleedMargins = {b, b, b, b};
            break;
        default:
            break;
        }
    }
    const int safety = safetyMargin(type);
    const ETPhotoFunPageGeometry::Margins safetyMargins{safety, safety, safety, safety};
    // The clamp is meant for inner pages alone; 0 is passed for covers, spines and empty pages.
    const int clamp = pageType == NormalPage ? normalPageHorizontalClamp(type) : 0;
    return ETPhotoFunPageGeometry(size, bleedMargins, safetyMargins, orientation(type), clamp);
}

int ETProductTypeConfig::safetyMargin(const ETProductType &type) const
{
    return entry(type).safetyMargin;
}

int ETProductTypeConfig::bleedMargin(const ETProductType &type) const
{
    return entry(type).bleedMargin;
}

int ETProductTypeConfig::bleedMarginCover(const ETProductType &type) const
{
    return entry(type).bleedMarginCover;
}

int ETProductTypeConfig::coverExtraVertical(const ETProductType &type) const
{
    return entry(type).coverExtraVertical;
}

int ETProductTypeConfig::coverExtraHorizontal(const ETProductType &type) const
{
    return entry(type).coverExtraHorizontal;
}

int ETProductTypeConfig::normalPageHorizontalClamp(const ETProductType &type) const
{
    return entry(type).normalPageHorizontalClamp;
}

// Needs a spine entry for exactly this page count. There is no interpolation: with spines for 26
// and 34 pages, 30 pages give the zeros of a default Spine. spineWidth() and spineTextWidth() work
// the same way.
int ETProductTypeConfig::maxFontHeight(const ETProductType &type, int pageCount) const
{
    return entry(type).spines.value(QString::number(pageCount)).maxFontHeight;
}

int ETProductTypeConfig::spineWidth(const ETProductType &type, int pageCount) const
{
    return entry(type).spines.value(QString::number(pageCount)).width;
}

int ETProductTypeConfig::spineTextWidth(const ETProductType &type, int pageCount) const
{
    return entry(type).spines.value(QString::number(pageCount)).spineTextWidth;
}

// Walks the page structure of the entry, replaces placeholders by as many pages as pageCount asks
// for and copies other values as they are. A full cover followed by NormalPagesPlaceholder gives
// 27 values for 26 pages.
QList<int> ETProductTypeConfig::pageTypes(const ETProductType &type, int pageCount) const
{
    QList<int> result;
    for (int value : entry(type).pageStructure) {
        switch (value) {
        // 0 marks a page-type name that was not recognised. It is reported and adds no page.
        case 0:
            qWarning() << "Illegaler Seitentyp in fotobook.xml";
            break;
        case NormalPagesPlaceholder:
        case DuplexMonthCalendar:
        case SimplexYearCalendar:
            for (int i = 0; i < pageCount; ++i)
                result.append(NormalPage);
            break;
        case SimplexMonthCalendar:
            // Needed because integer division rounds towards zero: for 0 pages, (0 - 1) / 2 + 1 is
            // 1 and would add a pair.
            if (pageCount < 1)
                break;
            // Pages are added in pairs of an empty and a normal one, so 24 pages give 23 / 2 + 1 =
            // 12 pairs. An odd count is rounded up: 3 pages give 2 pairs, or 4 values.
            for (int i = 0; i < (pageCount - 1) / 2 + 1; ++i)
                result << EmptyPage << NormalPage;
            break;
        default:
            result.append(value);
            break;
        }
    }
    return result;
}

// Goes through the virtual numOfSpirals(), so a subclass overrides that method alone to change
// both answers.
bool ETProductTypeConfig::hasSpirals(const ETProductType &type) const
{
    return numOfSpirals(type) > 0;
}

// The base answer ignores the value parsed into the entry; a subclass whose products can have
// spirals reads it from there. hasHook() and hasHole() follow the same pattern.
int ETProductTypeConfig::numOfSpirals(const ETProductType &) const
{
    return 0;
}

bool ETProductTypeConfig::hasHook(const ETProductType &) const
{
    return false;
}

bool ETProductTypeConfig::hasHole(const ETProductType &) const
{
    return false;
}

bool ETProductTypeConfig::isOnePage(const ETProductType &) const
{
    return false;
}

bool ETProductTypeConfig::isSimplex(const ETProductType &) const
{
    return false;
}

bool ETProductTypeConfig::isDuplex(const ETProductType &type) const
{
    return !isSimplex(type);
}

// All four parts must match exactly. The alignment is compared as a whole value, not as a mask,
// and an unknown combination gives an empty list.
QList<ETPhotoFunTemplate *> ETProductTypeConfig::defaultTemplates(const ETProductType &type, const QString &themeId,
                                                                  int pageType, int alignment) const
{
    return m_defaultTemplates.value(DefaultKey{type, themeId, pageType, alignment});
}

// Sorts by width divided by height. 2100 x 2970 is about 0.71 and gives 1, a square gives 4, and
// 2970 x 2100 is about 1.41 and gives 2. The limits 0.5 and 2 themselves belong to the inner
// ranges, giving 1 and 2.
int ETProductTypeConfig::orientationOfSize(const QSize &size)
{
    // Kept apart to avoid a division by zero.
    if (size.height() == 0)
        return size.width() == 0 ? 2 : 16;
    const double ratio = std::abs(double(size.width()) / size.height());
    if (ratio > 2)
        return 16;
    if (ratio < 0.5)
        return 8;
    if (ratio < 0.95)
        return 1;
    if (ratio < 1.05)
        return 4;
    return 2;
}

int ETProductTypeConfig::orientation(const ETProductType &type) const
{
    // Must come before the size is used: the default entry has a 0 x 0 size, which
    // orientationOfSize() would turn into 2 instead of all orientations.
    if (!hasEntry(type))
        return AllOrientations;
    const int named = entry(type).orientation;
    if (named != 0)
        return named;
    // The -1 does no harm here, because the page count matters only for a spine.
    return orientationOfSize(usablePrintSize(type, NormalPage, -1));
}

int ETProductTypeConfig::sizeClasses(const ETProductType &type) const
{
    return entry(type).sizeClasses;
}

// Expects exactly one size-class bit. A combination such as 1 | 2 = 3 falls to the default, as
// does 0.
int ETProductTypeConfig::typeClassNumber(const ETProductType &type) const
{
    switch (sizeClasses(type)) {
    case 1:
        return 4;
    case 2:
        return 5;
    case 4:
        return 6;
    case 8:
        return 8;
    case 16:
        return 12;
    case 32:
        return 14;
    default:
        return 1;
    }
}

int ETProductTypeConfig::productionPageNumbering(const ETProductType &type) const
{
    return entry(type).productionPageNumbering;
}

bool ETProductTypeConfig::hasBarcodeOnCover(const ETProductType &type) const
{
    return entry(type).hasBarcodeOnCover;
}

// Takes the first count, and maxPages() the last, so both depend on pageCounts() being ascending.
int ETProductTypeConfig::minPages(const ETProductType &type) const
{
    const QList<int> counts = pageCounts(type);
    return counts.isEmpty() ? 0 : counts.first();
}

int ETProductTypeConfig::maxPages(const ETProductType &type) const
{
    const QList<int> counts = pageCounts(type);
    return counts.isEmpty() ? 0 : counts.last();
}

// Looks at the first two counts only: 26, 34, 42 gives 8. With fewer than two counts there is no
// step, and the result is 0.
int ETProductTypeConfig::pageStep(const ETProductType &type) const
{
    const QList<int> counts = pageCounts(type);
    return counts.size() < 2 ? 0 : counts.at(1) - counts.at(0);
}

int ETProductTypeConfig::defaultSellingPages(const ETProductType &type) const
{
    const int pages = entry(type).defaultSellingPages;
    return pages != 0 ? pages : minPages(type);
}

// Decides by the first page type alone, at the smallest page count. A structure that opens with a
// spine, an empty page or normal pages counts as having no cover.
bool ETProductTypeConfig::hasCover(const ETProductType &type) const
{
    const QList<int> types = pageTypes(type, minPages(type));
    if (types.isEmpty())
        return false;
    switch (types.first()) {
    case FrontCoverPage:
    case BackCoverPage:
    case FoilCoverPage:
    case FullCoverPage:
    case CromolinenPage:
    case LeatherPage:
        return true;
    default:
        return false;
    }
}

// One value per related type, in the order of relatedTypes(). Types with equal bindings give
// repeated values, and relatedBindingNames() runs parallel to this list.
QList<int> ETProductTypeConfig::relatedBindings(const ETProductType &type, int bindingMask) const
{
    QList<int> bindings;
    for (const ETProductType &related : relatedTypes(type, bindingMask))
        bindings.append(related.binding());
    return bindings;
}

QStringList ETProductTypeConfig::relatedBindingNames(const ETProductType &type, int bindingMask) const
{
    QStringList names;
    for (const ETProductType &related : relatedTypes(type, bindingMask))
        names.append(ETHumanReadable::instance()->bindingName(related.binding()));
    return names;
}

// One common bit per mask is enough: size mask 12 accepts classes 4 and 8. A mask of 0, or a type
// whose value is 0, matches nothing.
QList<ETProductType> ETProductTypeConfig::matchingTypes(int sizeClassMask, int bindingMask, int orientationMask) const
{
    QList<ETProductType> matches;
    for (const ETProductType &type : m_types) {
        if ((sizeClasses(type) & sizeClassMask) && (binding(type) & bindingMask)
            && (orientation(type) & orientationMask))
            matches.append(type);
    }
    return matches;
}

ETProductType ETProductTypeConfig::productWith(int sizeClassMask, int bindingMask, int orientationMask) const
{
    const QList<ETProductType> matches = matchingTypes(sizeClassMask, bindingMask, orientationMask);
    if (matches.isEmpty())
        return ETProductType(ETProductType::UnknownCode);
    if (matches.size() > 1)
        qWarning() << "ETProductTypeConfig::productWith has more than one result... taking the first one.";
    return matches.first();
}

// Layout names without a template in the registry are skipped, so the result can be shorter than
// the list in the entry.
QList<ETPhotoFunTemplate *> ETProductTypeConfig::autoBookLayouts(const ETProductType &type) const
{
    QList<ETPhotoFunTemplate *> layouts;
    for (const QString &name : entry(type).oneStepLayouts) {
        if (ETPhotoFunTemplate *found = ETPhotoFunTemplateRegistry::instance()->findTemplate(name))
            layouts.append(found);
    }
    return layouts;
}

QList<int> ETProductTypeConfig::autoBookImageCounts(const ETProductType &type) const
{
    QList<int> counts;
    for (const ETPhotoFunTemplate *layout : autoBookLayouts(type))
        counts.append(layout->imageAreaCount());
    // After sorting, a position in this list no longer corresponds to the same position in
    // autoBookLayouts(). Equal counts are kept.
    std::sort(counts.begin(), counts.end());
    return counts;
}
