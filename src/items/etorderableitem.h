#pragma once

#include "items/etabstractitem.h"
#include "items/etimagecachesizedescription.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QStringList>

class ETProductAbstract;

// An item that can be ordered with a product: photos, product items, the image DVD.
// It knows its print quality for a product and writes its own order records.
class ETOrderableItem : public ETAbstractItem
{
    Q_OBJECT

public:
    explicit ETOrderableItem(const QString &visibleDescription, int id = -1);

    // A resolutionRatio of an item whose size is not known yet (being read away from the
    // window's thread); its quality class is UnknownQuality meanwhile.
    static constexpr double UnknownResolution = -1.0;
    static constexpr int UnknownQuality = -1;

    // Print-quality class 0 (poor) to 4 (enough pixels) from resolutionRatio; UnknownQuality
    // while the item's size is not known.
    virtual int quality(ETProductAbstract *product);
    virtual bool acceptsProduct(ETProductAbstract *product) = 0;
    virtual bool isValid() = 0;
    // The product the item is bound to; null when any suitable product will do.
    virtual ETProductAbstract *product() const;
    virtual bool supportsKeyAccount(int keyAccountId) = 0;
    // Appends the item's order element under the parent.
    virtual void writeOrderXml(QDomDocument &document, QDomNode parent, int quantity,
                               ETProductAbstract *product, int position) = 0;
    // The attributes every order position carries (quantity, archive, art_id,
    // discount_level, pos, ignore_image_size).
    virtual void writeOrderAttributes(QDomDocument &document, QDomElement element, int quantity,
                                      ETProductAbstract *product, int position);
    // Lines of the order text file.
    virtual QStringList orderTextLines();
    // HTML lines of the order summary's picture cell; the file is the one the item's picture
    // goes out as (the name its order text gives it), empty when it has none.
    virtual QStringList orderHtmlLines(const QString &fileName);
    // HTML table rows of surcharges.
    virtual QString surchargeRows(const QString &rowColor, int quantity);
    // Surcharge in cents.
    virtual int surchargeSum();
    // The picture's pixels relative to what the product needs; 1 or more is enough.
    virtual double resolutionRatio(ETProductAbstract *product) = 0;

    // The colour of the quality class; white while the quality is not known.
    QColor qualityColor(ETProductAbstract *product);

    static int qualityClass(double resolutionRatio);
    static QColor colorOfQualityClass(int qualityClass);

signals:
    void changed();
    void imageDataChanged(ETOrderableItem *item, ETImageCacheSizeDescription sizeClass);
};
