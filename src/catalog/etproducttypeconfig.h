#pragma once

#include "catalog/etproducttype.h"
#include "core/etxmlconfig.h"
#include "catalog/etphotofunpagegeometry.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class ETPhotoFunTemplate;

// The physical make-up of the product types of one kind, read once from its file in the
// resource directory. Every type entry is found by its "name" attribute (the type's
// article code) and parsed once when the file is read; a type without entry gets the
// defaults (0, false, empty lists, orientation 63, the enumerations' unknown values).
// All lengths are in tenths of a millimetre and passed on unchanged.
class ETProductTypeConfig : public ETXMLConfig
{
public:
    // Page types (bits of the page-type vocabulary).
    enum PageType {
        SpinePage = 1,
        FrontCoverPage = 2,
        BackCoverPage = 4,
        FoilCoverPage = 8,
        NormalPage = 16,
        EmptyPage = 32,
        FullCoverPage = 64,
        CromolinenPage = 1024,
        LeatherPage = 2048,
        NormalPagesPlaceholder = 16384,
        DuplexMonthCalendar = 4096,
        SimplexYearCalendar = 8192,
        SimplexMonthCalendar = 32768,
        CoverPageMask = 3919,
    };
    // Page positions of pageGeometry.
    enum PagePosition {
        LeftPage = 1,
        RightPage = 2,
        SinglePage = 8,
        TopPage = 16,
        BottomPage = 32,
    };
    static constexpr int AllOrientations = 63;

    ~ETProductTypeConfig() override;

    virtual ETPhotoFunPageGeometry pageGeometry(const ETProductType &type, int pageType, int pagePosition,
                                                int pageCount) const;
    virtual QSize usablePrintSize(const ETProductType &type, int pageType, int pageCount) const;
    virtual int safetyMargin(const ETProductType &type) const;
    virtual int bleedMargin(const ETProductType &type) const;
    virtual int bleedMarginCover(const ETProductType &type) const;
    virtual int coverExtraVertical(const ETProductType &type) const;
    virtual int coverExtraHorizontal(const ETProductType &type) const;
    virtual int normalPageHorizontalClamp(const ETProductType &type) const;
    virtual int maxFontHeight(const ETProductType &type, int pageCount) const;
    virtual int spineWidth(const ETProductType &type, int pageCount) const;
    virtual int spineTextWidth(const ETProductType &type, int pageCount) const;
    // Allowed page counts, ascending.
    virtual QList<int> pageCounts(const ETProductType &type) const = 0;
    // One page type per page of a product of that many pages.
    virtual QList<int> pageTypes(const ETProductType &type, int pageCount) const;
    virtual QList<ETProductType> relatedTypes(const ETProductType &type, int bindingMask) const = 0;
    virtual int binding(const ETProductType &type) const = 0;
    virtual ETProductType withBinding(const ETProductType &type, int binding) const = 0;
    virtual bool hasSpirals(const ETProductType &type) const;
    virtual int numOfSpirals(const ETProductType &type) const;
    virtual bool hasHook(const ETProductType &type) const;
    virtual bool hasHole(const ETProductType &type) const;
    virtual bool isOnePage(const ETProductType &type) const;
    virtual bool isSimplex(const ETProductType &type) const;
    virtual bool isDuplex(const ETProductType &type) const;
    virtual QList<ETPhotoFunTemplate *> defaultTemplates(const ETProductType &type, const QString &themeId,
                                                         int pageType, int alignment) const;

    int orientation(const ETProductType &type) const;
    int sizeClasses(const ETProductType &type) const;
    int typeClassNumber(const ETProductType &type) const;
    int productionPageNumbering(const ETProductType &type) const;
    bool hasBarcodeOnCover(const ETProductType &type) const;
    int minPages(const ETProductType &type) const;
    int maxPages(const ETProductType &type) const;
    int pageStep(const ETProductType &type) const;
    int defaultSellingPages(const ETProductType &type) const;
    bool hasCover(const ETProductType &type) const;
    QList<int> relatedBindings(const ETProductType &type, int bindingMask) const;
    QStringList relatedBindingNames(const ETProductType &type, int bindingMask) const;
    // The first type of the file sharing a bit with each mask; the unknown type when none.
    ETProductType productWith(int sizeClassMask, int bindingMask, int orientationMask) const;
    // Looked up in the template registry at every call.
    QList<ETPhotoFunTemplate *> autoBookLayouts(const ETProductType &type) const;
    QList<int> autoBookImageCounts(const ETProductType &type) const;
    // The types of the file's entries, in file order.
    QList<ETProductType> types() const { return m_types; }

protected:
    // How the file names its entries.
    enum class EntryNames {
        // By article code ("ALB6", "CAL7"; "UNKNOWN" for every other code).
        ArticleCodes,
        // Gifts, whose article code is always "UNKNOWN": an entry named after the gift itself
        // ("PCR2") serves that gift alone and keys its default templates, the "UNKNOWN"
        // entry every other gift.
        GiftNames,
    };

    // Reads the file (falling back to "default.xml") and parses it.
    explicit ETProductTypeConfig(const QString &fileName, EntryNames names = EntryNames::ArticleCodes);

    // One entry of the file, parsed once.
    struct Entry
    {
        struct Spine
        {
            int width = 0;
            int maxFontHeight = 0;
            int spineTextWidth = 0;
        };

        int safetyMargin = 0;
        int bleedMargin = 0;
        int bleedMarginCover = 0;
        int coverExtraVertical = 0;
        int coverExtraHorizontal = 0;
        int normalPageHorizontalClamp = 0;
        int defaultSellingPages = 0;
        int numOfSpirals = 0;
        bool hasHook = false;
        bool hasHole = false;
        bool hasBarcodeOnCover = false;
        // 0 when the attribute names no orientation: derived from the usable size.
        int orientation = 0;
        int sizeClasses = 0;
        int binding = 0;
        int productionPageNumbering = 0;
        QSize usableSize{0, 0};
        // Page-type values of the "pages" element (0 for unknown names); empty without it.
        QList<int> pageStructure;
        // By the "pages" text of the spine element; the first of equal texts wins.
        QHash<QString, Spine> spines;
        QStringList oneStepLayouts;
    };

    // The entry of the type, or the defaults when the file has none.
    const Entry &entry(const ETProductType &type) const;
    // The "name" of the type's entry.
    QString entryName(const ETProductType &type) const;
    bool hasEntry(const ETProductType &type) const;

    // The types matching the masks, in file order.
    QList<ETProductType> matchingTypes(int sizeClassMask, int bindingMask, int orientationMask) const;

private:
    struct DefaultKey
    {
        ETProductType type;
        QString themeId;
        int pageType = 0;
        int alignment = 0;

        bool operator==(const DefaultKey &other) const
        {
            return type == other.type && themeId == other.themeId && pageType == other.pageType
                && alignment == other.alignment;
        }
    };
    friend size_t qHash(const DefaultKey &key, size_t seed);

    void parse();
    void parseDefaults(const ETProductType &type, const QDomElement &entryElement);
    static Entry parseEntry(const QDomElement &element);
    static int orientationOfSize(const QSize &size);

    EntryNames m_entryNames;
    QHash<QString, Entry> m_entries;
    Entry m_missing;
    QList<ETProductType> m_types;
    QHash<DefaultKey, QList<ETPhotoFunTemplate *>> m_defaultTemplates;
};
