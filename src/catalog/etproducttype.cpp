/*
 * Turns a number or a text into a type code with a name, then answers questions about that variant
 * by handing itself to the configuration its category selects. Two static tables hold the fixed
 * mapping between codes, article codes, display texts and format names. category() sorts the code
 * by range, and both templateKind() and productTypeConfig() branch on its result. Prices take
 * another path, through the photo books of the product registry. Code and name change only by
 * assignment; the one thing a const call alters is the flag that limits the unknown-type message.
 */
#include "catalog/etproducttype.h"

#include "catalog/ethumanreadable.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfig.h"
#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "catalog/etproducttypeconfiggift.h"
#include "core/etlogging.h"
#include "core/etxmlenumregistry.h"
#include "templates/etphotofuntemplate.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

// One row per known code. Gifts have no row, so toString() has to handle them before it looks
// here, and their article code comes out as "UNKNOWN".
struct TypeText
{
    int code;
    const char *articleCode;
    const char *displayText;
};

constexpr TypeText TypeTexts[] = {
    {6, "ALB6", "A4"},
    {7, "ALB7", "A5"},
    {8, "ALB8", "21x21cm"},
    {9, "ALB9", "A6"},
    {13, "ALB13", "BOOKLET"},
    {14, "ALB14", "A4SOFT"},
    {15, "ALB15", "A4HARD"},
    {16, "ALB16", "QUADSOFT"},
    {17, "ALB17", "QUADHARD"},
    {28, "ALB28", "A4BOOKLET"},
    {29, "ALB29", "QUADBOOKLET"},
    {30, "ALB30", "XL-CHROMOLINEN"},
    {31, "ALB31", "XL-LEATHER"},
    {32, "ALB32", "XL-HARD"},
    {100, "UNKNOWN", "unknown type"},
    {107, "CAL7", "TABLE_PLANER"},
    {108, "CAL8", "FAMILY_CALENDAR"},
    {109, "CAL9", "DECORATIVE_A4_CALENDAR"},
    {110, "CAL10", "PUT_UP_CALENDAR"},
    {111, "CAL11", "DECORATIVE_A3_CALENDAR"},
    {112, "CAL12", "KITCHEN_CALENDAR"},
    {113, "CAL13", "YEAR_CALENDAR"},
};

// Returns a pointer into the static table, valid for the whole run, or null for a code without a
// row such as 10 or 200; callers supply their own fallback text.
const TypeText *typeText(int code)
{
    for (const TypeText &entry : TypeTexts) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// Format names of photo books, compared exactly in this order; "21x21" is a prefix.
struct FormatName
{
    const char *name;
    int code;
};

constexpr FormatName FormatNames[] = {
    {"A4", 6},        {"A5", 7},         {"A6", 9},           {"A4SOFT", 14},      {"A4HARD", 15},
    {"QUADSOFT", 16}, {"QUADHARD", 17},  {"BOOKLET", 13},     {"A4BOOKLET", 28},   {"QUADBOOKLET", 29},
    {"XL_CHROMO", 30}, {"XL-LEATHER", 31}, {"XL-HARD", 32},
};

// Tries the article code first, then the "21x21" prefix, then the exact format names. The
// comparisons are case-sensitive, so "a4" ends as the unknown code.
int parseCode(const QString &text)
{
    // Compiled once and reused. The digits are matched greedily and the rest of the text is
    // ignored: "ALB15_24" captures "ALB15", not "ALB1", and only that part is looked up.
    static const QRegularExpression articleCode(QStringLiteral("\\A(?:((ALB|CAL)\\d+).*)\\z"),
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = articleCode.match(text);
    if (match.hasMatch())
        return ETXMLEnumRegistry::instance()->albumType(match.captured(1));
    if (text.startsWith(QLatin1String("21x21")))
        return 8;
    for (const FormatName &format : FormatNames) {
        if (text == QLatin1String(format.name))
            return format.code;
    }
    return ETProductType::UnknownCode;
}

QString codeArticleCode(int code)
{
    const TypeText *entry = typeText(code);
    return entry ? QString::fromLatin1(entry->articleCode) : QStringLiteral("UNKNOWN");
}

} // namespace

// The name follows from the code, so 6 is named "ALB6". Code 200 would be named "UNKNOWN" here,
// which is why a gift needs the constructor that takes its name.
ETProductType::ETProductType(int code)
    : m_code(code)
    , m_name(codeArticleCode(code))
{
}

// The name keeps the full text while the code keeps only what was recognised: "A4" gives name "A4"
// and code 6, whose articleCode() is "ALB6".
ETProductType::ETProductType(const QString &text)
    : m_code(parseCode(text))
    , m_name(text)
{
}

// Takes both values as given; the name is not parsed or compared with the code.
ETProductType::ETProductType(const QString &name, int code)
    : m_code(code)
    , m_name(name)
{
}

// The warning flag is deliberately left out, so a copy starts unwarned and can report an unknown
// type once itself.
ETProductType::ETProductType(const ETProductType &other)
    : m_code(other.m_code)
    , m_name(other.m_name)
{
}

// The flag is reset because the object now holds another value, which has not been reported yet.
ETProductType &ETProductType::operator=(const ETProductType &other)
{
    m_code = other.m_code;
    m_name = other.m_name;
    m_warnedUnknown = false;
    return *this;
}

// Names count for gifts only, as they all share one code. A type built from "A4" equals one built
// from 6 although their names differ. qHash() has to follow the same rule.
bool ETProductType::operator==(const ETProductType &other) const
{
    if (m_code == GiftCode)
        return other.m_code == GiftCode && m_name == other.m_name;
    return m_code == other.m_code;
}

QString ETProductType::articleCode() const
{
    return codeArticleCode(m_code);
}

QString ETProductType::toString() const
{
    if (m_code == GiftCode)
        return QStringLiteral("Geschenk: ") + m_name;
    const TypeText *entry = typeText(m_code);
    return entry ? QString::fromLatin1(entry->displayText) : QStringLiteral("ETProductType::toString(): keine Ahnung");
}

// The ranges are inclusive and have gaps: 10 to 12, 18 to 27 and the unknown code 100 fall through
// to OtherCategory. A new code must be covered here as well as in the text table, or it gets the
// wrong configuration.
ETProductType::Category ETProductType::category() const
{
    if ((m_code >= 6 && m_code <= 9) || (m_code >= 13 && m_code <= 17) || (m_code >= 28 && m_code <= 32))
        return FotoBookCategory;
    if (m_code >= 107 && m_code <= 113)
        return CalendarCategory;
    if (m_code == GiftCode)
        return GiftCategory;
    return OtherCategory;
}

// These numbers are a separate scale from the Category values and must not be mixed with them: 4
// means a photo book here but a gift in Category.
int ETProductType::templateKind() const
{
    switch (category()) {
    case FotoBookCategory:
        return 4;
    case CalendarCategory:
        return 256;
    case GiftCategory:
        return 8;
    case OtherCategory:
        break;
    }
    return 0;
}

ETProductTypeConfig *ETProductType::productTypeConfig() const
{
    // Looked up every time: a configuration that is read anew replaces the object.
    switch (category()) {
    case CalendarCategory:
        return ETProductTypeConfigCalendar::instance();
    case GiftCategory:
        return ETProductTypeConfigGift::instance();
    case FotoBookCategory:
        return ETProductTypeConfigFotoBook::instance();
    case OtherCategory:
        break;
    }
    // The flag is mutable because this const method runs for every question asked; without it an
    // unknown type would log on each call.
    if (!m_warnedUnknown) {
        qCDebug(lumoCatalog) << "ETProductType::productTypeConfig() kennt den Produkttypen nicht, wir nehmen mal die "
                                "fotobookconfig, um das zu verhindern";
        m_warnedUnknown = true;
    }
    // Unknown types get the photo book answers, so the forwarding methods below need no branch for
    // them.
    return ETProductTypeConfigFotoBook::instance();
}

QSize ETProductType::usablePrintSize() const
{
    return productTypeConfig()->usablePrintSize(*this, ETProductTypeConfig::NormalPage, -1);
}

// The configuration is chosen per category, not per variant, so the type passes itself along to
// say which variant is meant. The other forwarding methods work the same way.
ETPhotoFunPageGeometry ETProductType::pageGeometry(int pageType, int pagePosition, int pageCount) const
{
    return productTypeConfig()->pageGeometry(*this, pageType, pagePosition, pageCount);
}

int ETProductType::orientation() const
{
    return productTypeConfig()->orientation(*this);
}

int ETProductType::typeClassNumber() const
{
    return productTypeConfig()->typeClassNumber(*this);
}

int ETProductType::productionPageNumbering() const
{
    return productTypeConfig()->productionPageNumbering(*this);
}

bool ETProductType::hasBarcodeOnCover() const
{
    return productTypeConfig()->hasBarcodeOnCover(*this);
}

bool ETProductType::hasCover() const
{
    return productTypeConfig()->hasCover(*this);
}

int ETProductType::minPages() const
{
    return productTypeConfig()->minPages(*this);
}

int ETProductType::maxPages() const
{
    return productTypeConfig()->maxPages(*this);
}

int ETProductType::pageStep() const
{
    return productTypeConfig()->pageStep(*this);
}

int ETProductType::defaultSellingPages() const
{
    return productTypeConfig()->defaultSellingPages(*this);
}

QList<int> ETProductType::pageTypes(int pageCount) const
{
    return productTypeConfig()->pageTypes(*this, pageCount);
}

int ETProductType::maxFontHeight(int pageCount) const
{
    return productTypeConfig()->maxFontHeight(*this, pageCount);
}

int ETProductType::spineTextWidth(int pageCount) const
{
    return productTypeConfig()->spineTextWidth(*this, pageCount);
}

int ETProductType::binding() const
{
    return productTypeConfig()->binding(*this);
}

// The configuration yields the binding as a number, and the display text for it comes from
// ETHumanReadable.
QString ETProductType::bindingName() const
{
    return ETHumanReadable::instance()->bindingName(binding());
}

QString ETProductType::bindingDescription() const
{
    return ETHumanReadable::instance()->bindingDescription(binding());
}

ETProductType ETProductType::withBinding(int binding) const
{
    return productTypeConfig()->withBinding(*this, binding);
}

ETProductType ETProductType::withBinding(const QString &bindingName) const
{
    return withBinding(ETHumanReadable::instance()->bindingFromName(bindingName));
}

QList<ETProductType> ETProductType::relatedTypes(int bindingMask) const
{
    return productTypeConfig()->relatedTypes(*this, bindingMask);
}

QList<int> ETProductType::relatedBindings(int bindingMask) const
{
    return productTypeConfig()->relatedBindings(*this, bindingMask);
}

QStringList ETProductType::relatedBindingNames(int bindingMask) const
{
    return productTypeConfig()->relatedBindingNames(*this, bindingMask);
}

bool ETProductType::hasSpirals() const
{
    return productTypeConfig()->hasSpirals(*this);
}

int ETProductType::numOfSpirals() const
{
    return productTypeConfig()->numOfSpirals(*this);
}

bool ETProductType::hasHook() const
{
    return productTypeConfig()->hasHook(*this);
}

bool ETProductType::hasHole() const
{
    return productTypeConfig()->hasHole(*this);
}

bool ETProductType::isOnePage() const
{
    return productTypeConfig()->isOnePage(*this);
}

bool ETProductType::isSimplex() const
{
    return productTypeConfig()->isSimplex(*this);
}

QList<ETPhotoFunTemplate *> ETProductType::defaultTemplates(const QString &themeId, int pageType, int alignment) const
{
    return productTypeConfig()->defaultTemplates(*this, themeId, pageType, alignment);
}

QList<ETPhotoFunTemplate *> ETProductType::autoBookLayouts() const
{
    return productTypeConfig()->autoBookLayouts(*this);
}

QList<int> ETProductType::autoBookImageCounts() const
{
    return productTypeConfig()->autoBookImageCounts(*this);
}

// Needs an exact count, with no step to the nearest one; among equal counts the configuration's
// order decides.
ETPhotoFunTemplate *ETProductType::autoBookLayout(int imageCount) const
{
    for (ETPhotoFunTemplate *layout : autoBookLayouts()) {
        if (layout->imageAreaCount() == imageCount)
            return layout;
    }
    return nullptr;
}

// A page count selects the smallest book whose total reaches it: with totals of 26 and 50, asking
// for 30 prices the 50-page book, and asking for 60 gives an empty text.
QString ETProductType::priceText(bool withCurrency, bool starred, int pageCount) const
{
    const ETProductRegistry *registry = ETProductRegistry::instance();
    const ETProductFotoBook *book =
        pageCount != 0 ? registry->fotoBookProduct(*this, pageCount) : registry->productForType(*this);
    if (!book)
        return QString();
    return ETProductAbstract::formatPriceText(book->price(0), withCurrency, starred);
}

QString ETProductType::pageStepPriceText(bool withCurrency, bool starred) const
{
    const ETProductRegistry *registry = ETProductRegistry::instance();
    const ETProductFotoBook *smallest = registry->productForType(*this);
    if (!smallest)
        return QString();
    // The next larger offer, found by total page count as the page price text finds it:
    // asking for minPages + pageStep would find the smallest book again whenever its
    // total includes the two extra pages, and the surcharge would read 0.
    const ETProductFotoBook *next = registry->fotoBookProduct(*this, smallest->totalPages() + 1);
    if (!next)
        return QString();
    // The surcharge is the difference between two neighbouring offers: 1995 and 2495 give 500. A
    // negative price on either side yields no text, since a difference with it would mean nothing.
    const int smallestPrice = smallest->price(0);
    const int nextPrice = next->price(0);
    if (smallestPrice < 0 || nextPrice < 0)
        return QString();
    return ETProductAbstract::formatPriceText(nextPrice - smallestPrice, withCurrency, starred);
}

// The casts prevent integer division: 1000 x 3000 against this type's 2000 x 3000 gives (0.5,
// 1.0), not (0, 1).
QPointF ETProductType::sizeRatio(const ETProductType &other) const
{
    const QSize mine = usablePrintSize();
    const QSize theirs = other.usablePrintSize();
    return QPointF(double(theirs.width()) / mine.width(), double(theirs.height()) / mine.height());
}

QStringList productTypeTexts(const QList<ETProductType> &types)
{
    QStringList texts;
    texts.reserve(types.size());
    for (const ETProductType &type : types)
        texts.append(type.toString());
    return texts;
}

// Must agree with operator==, because hash containers find an equal type only if its hash is equal
// too. Hashing the name of a photo book would separate "A4" from "ALB6".
size_t qHash(const ETProductType &type, size_t seed)
{
    // Gifts are told apart by name; every other type by its code alone.
    if (type.code() == ETProductType::GiftCode)
        return qHashMulti(seed, type.code(), type.name());
    return qHashMulti(seed, type.code());
}
