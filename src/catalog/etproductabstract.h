#pragma once

#include "catalog/etpricelist.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class ETPhotoFunTemplate;
class ETProductDownloadInfo;
class ETXmlElement;

// Everything the customer can order: an entry of one key account's product list with a
// visible name, a format id, the order-text lines that describe it in the order text file
// and its price list. Base of every product kind, of the content products and of coupons.
// Products live as long as the product registry that owns them, that is until the end.
class ETProductAbstract
{
public:
    enum Flag {
        // Prices follow the discount level (article ids then stay at level 0).
        PricesFollowLevel = 1,
        // Offered in product name lists and the product list model.
        OfferedInLists = 2,
        // Counted when the basket looks for the one product all items of an order share.
        CommonProductCandidate = 4,
    };
    static constexpr int ListProductFlags = PricesFollowLevel | OfferedInLists | CommonProductCandidate;

    // A product made in code: format id -1, no order text, no prices, flags 0.
    ETProductAbstract(int keyAccountId, const QString &visibleName);
    // A product of a product list: "visible_name", "prices", "order_txt_lines", "download"
    // and "format_id" (-1 when absent or no number); flags ListProductFlags.
    ETProductAbstract(int keyAccountId, const ETXmlElement &productElement);
    // Copies share the prices; download info is not copied (only coupons are copied).
    ETProductAbstract(const ETProductAbstract &other);
    ETProductAbstract &operator=(const ETProductAbstract &other);
    virtual ~ETProductAbstract();

    virtual bool isValid() const;
    // Price at the level (level 0 unless prices follow the level) by delivery class; -1
    // when there is none.
    virtual int price(int level, int inputSource, int deliveryType) const;
    // With the basket's current input source and delivery type.
    virtual int price(int level) const;
    // The largest price of online and CD orders at the store and by post.
    virtual int maxPrice(int level) const;
    // Article id at the level when prices do not follow the level, else at level 0.
    virtual int artId(int level, int inputSource, int deliveryType) const;
    // Article id with the basket's input source and delivery type at the level as given.
    virtual int artId(int level) const;
    // Article id at the discount level the basket applies to this key account's order.
    virtual int artIdAtOrderLevel() const;
    virtual int formatId() const;
    virtual QString visibleName() const;
    // The head, the order-text lines and "DESCRIPTION=" with the visible name.
    virtual QStringList orderTxtLines() const;
    virtual bool isPrintFun() const;
    // Type bit of the product's key account (foto 1, fun 2, printfun 4, book 8, ...).
    virtual quint32 keyAccountType() const;
    // The basket's price at level 0, with the currency symbol or as the amount alone; "*"
    // appended when starred. Empty when the product has no price.
    virtual QString priceText(bool withCurrency, bool starred) const;
    virtual QSize printSize() const;

    int keyAccountId() const { return m_keyAccountId; }
    int flags() const { return m_flags; }
    // A copy sharing the entries.
    ETPriceList priceList() const { return m_prices; }
    const ETProductDownloadInfo *downloadInfo() const { return m_downloadInfo.get(); }

    // Reads the "prices" child of another element of the same product (a product list
    // repeating the format id); existing keys are overwritten.
    void addPrices(const ETXmlElement &productElement);
    // Replaces all prices by those of the element (a reloaded product list).
    void replacePrices(const ETXmlElement &productElement);
    // Whether an element of that key account's list with that format id describes this
    // product. Prices of different key accounts are kept apart even when their format ids
    // agree.
    bool hasFormat(int keyAccountId, int formatId) const;

    // Rest of the first order-text line "<key>=..." (key compared without case); empty
    // when none matches.
    QString orderTxtValue(const QString &key) const;
    QString orderTxtType() const { return orderTxtValue(QStringLiteral("TYPE")); }
    QString orderTxtScale() const { return orderTxtValue(QStringLiteral("SCALE")); }
    QString orderTxtHead() const { return m_orderTxtHead; }
    // orderTxtLines() joined with "-".
    QString orderTxtKey() const;
    // The visible name escaped for HTML, as the one line of the basket's summary rows.
    QStringList htmlTextLines() const;
    // Whether an article id exists at level 0 for order-CD or online orders at the store.
    bool isOrderable() const;
    ETPhotoFunTemplate *photoFunTemplate() const;

    // The program-wide placeholder for "no product", of the default key account; never deleted.
    static ETProductAbstract *nullProduct();
    bool isNullProduct() const;

    // Logs whether the prices of every allowed payment way fall with the discount level.
    void checkPrices() const;

    // An amount as price texts show it: with the currency symbol or alone, "*" appended
    // when starred; empty for a negative amount (no price).
    static QString formatPriceText(int amount, bool withCurrency, bool starred);

protected:
    void setFlags(int flags) { m_flags = flags; }
    void setFormatId(int formatId) { m_formatId = formatId; }

private:
    void readOrderTxtLines(const ETXmlElement &linesElement);

    QString m_visibleName;
    int m_keyAccountId;
    int m_formatId = -1;
    QStringList m_orderTxtLines;
    QString m_orderTxtHead;
    ETPriceList m_prices;
    std::unique_ptr<ETProductDownloadInfo> m_downloadInfo;
    int m_flags = 0;
};
