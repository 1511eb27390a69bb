#pragma once

#include "core/etxmltree.h"

#include <QMap>
#include <QSharedData>
#include <QSharedDataPointer>

// The price table of one product or of a transfer price model: for every combination of
// delivery type (payment code), input source and discount level the article id sent with
// the order, the maker's article id and the price in cents.
//
// Keys are deliveryType * 1000000 + inputSource * 1000 + level. A price entry without
// "discount_level" stands for all 100 levels; it is kept as one entry per delivery type
// and input source that every level reads, so a large product list stays small and loads
// fast. Lookups answer exactly as if the entry had been written for every level.
// Copies share the entries until one of them is changed.
class ETPriceList
{
public:
    struct Entry
    {
        qint32 artId = 0;
        qint32 makerArtId = 0;
        qint32 price = 0;
    };

    static constexpr int LevelCount = 100;

    static qint32 key(int deliveryType, int inputSource, int discountLevel);

    ETPriceList();

    void clear();
    bool isEmpty() const;

    // Adds the entries of a "prices" element; later entries overwrite earlier ones. A
    // "discount_level" below 0 or above 999 counts as 0 or 999.
    void readPriceList(const ETXmlElement &pricesElement);

    void setEntry(int inputSource, int deliveryType, int level, int price, int artId, int makerArtId);

    bool contains(qint32 key) const;
    // All three values 0 when absent.
    Entry entry(qint32 key) const;

    // Lookups that fall back to lower levels down to 0. Nothing found: art id 0, maker
    // art id -1, price -1.
    int artId(int inputSource, int deliveryType, int level) const;
    int makerArtId(int inputSource, int deliveryType, int level) const;
    int price(int inputSource, int deliveryType, int level) const;

    // Price by delivery class: 0 looks up 0, -1 the larger of 0 and 3, anything else 3.
    int priceForDelivery(int inputSource, int deliveryType, int level) const;

    // The highest level below 100 up to which online or CD prices stay positive.
    int maxDiscountLevel() const;

    // Whether the prices of levels 0..levelCount exist and never rise; logs the first fault.
    bool checkPricesMonotonic(int inputSource, int deliveryType, int levelCount) const;

private:
    const Entry *find(qint32 key) const;
    const Entry *findWithFallback(int inputSource, int deliveryType, int level) const;
    void setAllLevels(int inputSource, int deliveryType, const Entry &value);

    struct Data : QSharedData
    {
        // Entries of single keys.
        QMap<qint32, Entry> exact;
        // Entries of all levels 0..99 of one delivery type and input source, keyed by the
        // level-0 key. An exact entry of such a range is newer than its range entry:
        // writing a range entry removes the exact ones it covers.
        QMap<qint32, Entry> allLevels;
    };
    QSharedDataPointer<Data> d;
};
