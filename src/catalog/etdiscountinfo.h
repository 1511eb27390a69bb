#pragma once

#include "catalog/etpricelist.h"

#include <QString>

#include <array>

class ETXmlElement;

// The price model of one key account beside its product prices, read from
// "transferlist.<id>.xml": the order values (thresholds) from which each transfer level
// applies, the quantities ("homog_min") from which each discount level applies, and the
// processing fee per payment type, input source and transfer level.
class ETDiscountInfo
{
public:
    static constexpr int LevelCount = 100;
    // A level given as 0 in the file: stored as a value that is never reached, so that
    // only a missing level ends a list.
    static constexpr int Unreachable = 2000000000;

    // Order ways of transferWays().
    enum TransferWay {
        OnlineOutlet = 1,
        OnlineDebit = 2,
        CdOutlet = 4,
        CdDebit = 8,
    };

    // Reads "transferlist.<keyAccountId>.xml"; a missing or broken file leaves the model empty.
    explicit ETDiscountInfo(int keyAccountId);

    ETDiscountInfo(const ETDiscountInfo &) = delete;
    ETDiscountInfo &operator=(const ETDiscountInfo &) = delete;

    // Empties the model and reads the file again; the timestamp is only replaced when the
    // new file has one.
    void reload();

    int keyAccountId() const { return m_keyAccountId; }
    QString timestamp() const { return m_timestamp; }
    // The transfer levels follow the quantity instead of the order value.
    bool isQuantityCounted() const { return m_quantityCounted; }

    // Transfer level of an order of that value (cents) and number of pieces.
    int bestTransferLevel(qint64 spentMoney, int countPrints) const;
    // Older form: counts thresholds against the value whatever the model counts.
    int bestTransferLevel(qint64 spentMoney) const;
    // Quantity-discount level of an order whose items share one product.
    int discountLevel(int quantity, const ETPriceList &productPrices) const;

    // Processing fee by delivery class (-1 when there is none) and its article id.
    int transferPrice(int inputSource, int deliveryType, int transferLevel) const;
    int transferArtId(int inputSource, int deliveryType, int transferLevel) const;

    // Threshold and minimum quantity of a level 0..99; other levels warn and answer 0.
    int threshold(int level) const;
    int level(int level) const;
    int thresholdCount() const;
    int levelCount() const;
    bool thresholdsConsistent() const;
    bool levelsConsistent() const;
    bool transferPricesConsistent(int inputSource, int deliveryType) const;

    // TransferWay bits of the order ways for which a fee article exists at level 0.
    int transferWays() const;
    // Writes the consistency report of the model to the debug log.
    void priceModelReport() const;

    // Over the models of all key accounts, in the key-account manager's order.
    static void reloadAll();
    static void reportAll();
    static int allTransferWays();
    static bool outletTransferPossible();
    static bool debitTransferPossible();

private:
    using LevelValues = std::array<int, LevelCount>;

    void read();
    void readRoot(const ETXmlElement &root);
    static void storeLevelValue(LevelValues &values, const ETXmlElement &element);
    static int levelFor(const LevelValues &values, qint64 amount, int maxLevel);
    static bool valuesConsistent(const LevelValues &values);
    static bool transferPossible(int onlineWay, int cdWay);

    LevelValues m_thresholds{};
    LevelValues m_minimumQuantities{};
    ETPriceList m_transferPrices;
    int m_keyAccountId;
    QString m_timestamp;
    bool m_quantityCounted = false;
};
