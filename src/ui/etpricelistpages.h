#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class ETDiscountInfo;
class ETProductType;

// The rich-text pages of the price list, built anew from the product registry, the key
// accounts and their transfer lists and the appearance colours: per product group a table
// of the products with the price the basket charges per discount level for its order
// way (a note names the way), and the photo-book overview of
// formats and bindings; both end with the processing fees per order way and the notes.
// Every name from the lists is escaped for HTML. Texts are translated in the context of
// the head bar, which shows the pages.
class ETPriceListPages
{
    Q_DECLARE_TR_FUNCTIONS(ETHeadlineController)

public:
    // Takes the colours of the appearance roles "pricelist-color1", "pricelist-color2",
    // "pricelist-color-text1" and "pricelist-color-text2".
    ETPriceListPages();

    // The product names a group's page lists: the registry's names of the type without
    // "[STORAGE]" products; products of other groups than prints, posters and budget prints
    // only when the start screen offers their TYPE.
    static QStringList productNames(quint32 type);
    // The page of a group with the names of productNames(); for prints the image DVD, when
    // enabled and present, is its last row.
    QString groupPage(quint32 type, const QStringList &names) const;
    // The photo-book page: "help/fotobookinfo/pricelist_fotobook.html" of the resource
    // directory when it exists, else built.
    QString photoBookPage() const;
    // The order way whose prices the pages show: the basket's, as it charges them.
    static QString orderWayNote();

private:
    struct Fees {
        int cdPickup = -1;
        int onlinePickup = -1;
        int onlineMail = -1;
        // -1 unless the edition shows the fee of CD orders by mail.
        int cdMail = -1;
    };

    static Fees feesOfType(quint32 type);
    QString feeTableAndNotes(quint32 type, const ETDiscountInfo *info, bool starred, int levelCount,
                             const Fees &fees) const;
    QString feeRow(quint32 type, const QString &label, int inputSource, int deliveryType, int levels,
                   const QString &colour, bool starred) const;
    QString bookColumnHeading(const QList<int> &codes, const QString &text) const;
    QString bookPart(const QList<int> &codes, int bindingCode, const QString &bindingPicture,
                     const QString &previewPicture, bool themeRows, bool priceStar) const;
    QString bookXlPart(bool priceStar) const;
    QString quantityDiscountPart() const;
    QString priceCell(const QString &text, bool shaded) const;

    QString m_colour1;
    QString m_colour2;
    QString m_text1;
    QString m_text2;
    QString m_pictureFolder;
};
