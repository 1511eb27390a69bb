#pragma once

#include "catalog/etphotofunpagegeometry.h"

#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

class ETPhotoFunTemplate;
class ETProductTypeConfig;

// A size and binding variant of a designed product (an A4 hardcover photo book, a kitchen
// calendar, a gift) named by its type code. It turns the article codes and names of
// product lists, templates and project files into the code and answers every question
// about the variant by asking the configuration of its kind ("fotobook.xml",
// "calendar.xml", "gift.xml"). A small value, passed by value everywhere.
//
// Codes: photo books 6-9, 13-17, 28-32 ("ALB6" ...), calendars 107-113 ("CAL7" ...),
// gifts 200 (told apart by name), 100 for anything unknown.
class ETProductType
{
public:
    static constexpr int UnknownCode = 100;
    static constexpr int GiftCode = 200;

    enum Category {
        FotoBookCategory = 1,
        CalendarCategory = 2,
        GiftCategory = 4,
        OtherCategory = 8,
    };

    // Named after the code's article code ("ALB6", "CAL7", "UNKNOWN").
    explicit ETProductType(int code = UnknownCode);
    // Parses an article code ("ALB15", "ALB15_24", "CAL7") or a format name ("A4",
    // "21x21cm", "QUADHARD"); anything else is the unknown type. The name is the text.
    explicit ETProductType(const QString &text);
    // Gifts (code 200 with the gift's own name) and the project readers.
    ETProductType(const QString &name, int code);
    // The copy binds its configuration again on first use.
    ETProductType(const ETProductType &other);
    ETProductType &operator=(const ETProductType &other);

    int code() const { return m_code; }
    // Equal codes; gifts also need equal names.
    bool operator==(const ETProductType &other) const;
    bool operator!=(const ETProductType &other) const { return !(*this == other); }

    QString name() const { return m_name; }
    // The article code of the code, whatever the name.
    QString articleCode() const;
    // Display text: "A4", "KITCHEN_CALENDAR", "Geschenk: <name>", ...
    QString toString() const;
    Category category() const;
    // Template product kind: 4 "fotobook", 256 "calendar", 8 "gift", else 0.
    int templateKind() const;
    // The configuration of the type's kind, bound on first use.
    ETProductTypeConfig *productTypeConfig() const;

    // Questions answered by the configuration.
    QSize usablePrintSize() const;
    ETPhotoFunPageGeometry pageGeometry(int pageType, int pagePosition, int pageCount) const;
    int orientation() const;
    int typeClassNumber() const;
    int productionPageNumbering() const;
    bool hasBarcodeOnCover() const;
    bool hasCover() const;
    int minPages() const;
    int maxPages() const;
    int pageStep() const;
    int defaultSellingPages() const;
    QList<int> pageTypes(int pageCount) const;
    int maxFontHeight(int pageCount) const;
    int spineTextWidth(int pageCount) const;
    int binding() const;
    QString bindingName() const;
    QString bindingDescription() const;
    ETProductType withBinding(int binding) const;
    // The binding's display name turned into binding bits first.
    ETProductType withBinding(const QString &bindingName) const;
    QList<ETProductType> relatedTypes(int bindingMask) const;
    QList<int> relatedBindings(int bindingMask) const;
    QStringList relatedBindingNames(int bindingMask) const;
    bool hasSpirals() const;
    int numOfSpirals() const;
    bool hasHook() const;
    bool hasHole() const;
    bool isOnePage() const;
    bool isSimplex() const;
    QList<ETPhotoFunTemplate *> defaultTemplates(const QString &themeId, int pageType, int alignment) const;
    QList<ETPhotoFunTemplate *> autoBookLayouts() const;
    QList<int> autoBookImageCounts() const;

    // The first automatic-book layout with that many image areas; null when none has it.
    ETPhotoFunTemplate *autoBookLayout(int imageCount) const;
    // Other's usable size divided by this type's, per axis.
    QPointF sizeRatio(const ETProductType &other) const;
    // The basket's price of the photo book of this type with that many pages (0: the
    // smallest offer); empty when the catalogue has no such book.
    QString priceText(bool withCurrency, bool starred, int pageCount) const;
    // Surcharge of one page step; empty when either book is missing.
    QString pageStepPriceText(bool withCurrency, bool starred) const;

private:
    int m_code;
    QString m_name;
    // The unknown type is reported once per value.
    mutable bool m_warnedUnknown = false;
};

// Display texts of the types, in list order.
QStringList productTypeTexts(const QList<ETProductType> &types);

size_t qHash(const ETProductType &type, size_t seed = 0);
