/*
 * Loads the price model of a key account and derives transfer levels, discount levels and
 * processing fees from it. storeLevelValue() fills two arrays indexed by level, in which 0 marks a
 * missing level; levelFor() and the counting and consistency checks walk them upwards from level
 * 1. Fee questions are passed on to the price list read from the same file. The static functions
 * combine the models of all key accounts through forEachModel().
 */
#include "catalog/etdiscountinfo.h"

#include "catalog/etkeyaccount.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etpricecheck.h"
#include "core/etapplicationconfig.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etxmlconfig.h"

#include <QDebug>
#include <QFileInfo>

namespace {

// Thresholds above this are no transfer levels the price page counts (but still reached).
constexpr int ThresholdCountLimit = 10000;

QString transferListName(int keyAccountId)
{
    return QStringLiteral("transferlist.%1.xml").arg(keyAccountId);
}

// Visits the models in the order of the manager's list and skips accounts that have none, so
// visitors get a non-null pointer.
template <typename Visitor>
void forEachModel(Visitor visit)
{
    const QList<ETKeyAccount *> accounts = ETKeyAccountManager::instance()->keyAccounts();
    for (ETKeyAccount *account : accounts) {
        if (account->discountInfo)
            visit(account->discountInfo.get());
    }
}

} // namespace

ETDiscountInfo::ETDiscountInfo(int keyAccountId)
    : m_keyAccountId(keyAccountId)
{
    read();
}

void ETDiscountInfo::reload()
{
    // Everything is reset before reading, because read() returns early without a file and
    // readRoot() only sets what the file contains; old levels would otherwise survive.
    m_transferPrices.clear();
    m_quantityCounted = false;
    m_thresholds.fill(0);
    m_minimumQuantities.fill(0);
    read();
}

void ETDiscountInfo::read()
{
    const QString path = ETPlatformIndependent::instance()->resolvePath(transferListName(m_keyAccountId), true);
    if (path.isEmpty())
        return;
    readRoot(readXmlTreeFile(QFileInfo(path)));
}

void ETDiscountInfo::readRoot(const ETXmlElement &root)
{
    if (root.isNull())
        return;
    const QString timestamp = root.attribute(QStringLiteral("timestamp"));
    if (!timestamp.isEmpty())
        m_timestamp = timestamp;

    // The elements may come in any order, as each level value names its own index; when a level is
    // given twice, the later element wins.
    for (ETXmlElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("threshold")) {
            storeLevelValue(m_thresholds, child);
        } else if (tag == QLatin1String("homog_min")) {
            storeLevelValue(m_minimumQuantities, child);
        } else if (tag == QLatin1String("transfers")) {
            // Only the exact text "yes" switches to counting pieces; a missing attribute counts as
            // "no".
            m_quantityCounted = child.attribute(QStringLiteral("discounted"), QStringLiteral("no")) == QLatin1String("yes");
            m_transferPrices.readPriceList(child);
        }
    }
}

void ETDiscountInfo::storeLevelValue(LevelValues &values, const ETXmlElement &element)
{
    const QString levelText = element.attribute(QStringLiteral("level"));
    // A missing level means 1. Text that is no number becomes 0, an index that can be stored but
    // that levelFor() does not look at, since it starts at 1.
    const int level = levelText.isEmpty() ? 1 : levelText.toInt();
    if (level < 0 || level >= LevelCount)
        return;
    const int value = element.text().toInt();
    // Text that is no number also ends up as Unreachable. The difference from a missing level
    // shows in levelCount(), which counts an unreachable level but stops at a 0.
    values[level] = value == 0 ? Unreachable : value;
}

int ETDiscountInfo::levelFor(const LevelValues &values, qint64 amount, int maxLevel)
{
    // With values 1000, 2000 and 3000 an amount of 2500 gives level 2, and 999 gives 0. The walk
    // ends at the first value that is missing or too high, so a lower value behind it is not
    // found. maxLevel must be below LevelCount, because the index is not checked.
    int level = 0;
    for (int i = 1; i <= maxLevel; ++i) {
        if (values[i] == 0 || values[i] > amount)
            break;
        level = i;
    }
    return level;
}

int ETDiscountInfo::bestTransferLevel(qint64 spentMoney, int countPrints) const
{
    // The model decides which of the two arguments counts; the other is ignored.
    if (m_quantityCounted)
        return levelFor(m_minimumQuantities, countPrints, LevelCount - 1);
    return levelFor(m_thresholds, spentMoney, LevelCount - 1);
}

int ETDiscountInfo::bestTransferLevel(qint64 spentMoney) const
{
    qCDebug(lumoCatalog) << "Deprecated: do not use bestTransferLevel(int spentMoney) anymore. Please use "
                            "ETDiscountInfo::bestTransferLevel(int spentMoney, int countPrints) )";
    return levelFor(m_thresholds, spentMoney, LevelCount - 1);
}

int ETDiscountInfo::discountLevel(int quantity, const ETPriceList &productPrices) const
{
    // The product's own highest level caps the result: with minimums 10, 25 and 50, a quantity of
    // 60 reaches level 3, but a price list ending at level 2 gives 2.
    return levelFor(m_minimumQuantities, quantity, productPrices.maxDiscountLevel());
}

int ETDiscountInfo::transferPrice(int inputSource, int deliveryType, int transferLevel) const
{
    return m_transferPrices.priceForDelivery(inputSource, deliveryType, transferLevel);
}

int ETDiscountInfo::transferArtId(int inputSource, int deliveryType, int transferLevel) const
{
    return m_transferPrices.artId(inputSource, deliveryType, transferLevel);
}

int ETDiscountInfo::threshold(int level) const
{
    if (level < 0 || level >= LevelCount) {
        qWarning() << "Ein myThreshold Level kann nicht größer gleich 100 bzw kleiner 0 sein";
        return 0;
    }
    return m_thresholds[level];
}

int ETDiscountInfo::level(int level) const
{
    if (level < 0 || level >= LevelCount) {
        qWarning() << "Ein DiscountInfo Level kann nicht größer gleich 100 bzw kleiner 0 sein";
        return 0;
    }
    return m_minimumQuantities[level];
}

int ETDiscountInfo::thresholdCount() const
{
    int count = 0;
    for (int i = 1; i < LevelCount; ++i) {
        // A threshold of exactly 10000 still counts. Thresholds 500, 2000 and 15000 give a count
        // of 2, although bestTransferLevel() answers 3 for a value of 15000 when the model goes by
        // order value.
        if (m_thresholds[i] == 0 || m_thresholds[i] > ThresholdCountLimit)
            break;
        ++count;
    }
    return count;
}

int ETDiscountInfo::levelCount() const
{
    int count = 0;
    for (int i = 1; i < LevelCount && m_minimumQuantities[i] != 0; ++i)
        ++count;
    return count;
}

bool ETDiscountInfo::valuesConsistent(const LevelValues &values)
{
    // The values must rise strictly from level 1 up to the first 0, and only zeros may follow. So
    // 100, 200, 0 passes, 100, 100 fails for not rising, and 100, 0, 300 fails for the gap. A list
    // without levels passes; starting from 0 also rejects a negative first value.
    int previous = 0;
    bool ended = false;
    for (int i = 1; i < LevelCount; ++i) {
        if (ended) {
            if (values[i] != 0)
                return false;
            continue;
        }
        if (values[i] == 0) {
            ended = true;
            continue;
        }
        if (values[i] <= previous)
            return false;
        previous = values[i];
    }
    return true;
}

bool ETDiscountInfo::thresholdsConsistent() const
{
    return valuesConsistent(m_thresholds);
}

bool ETDiscountInfo::levelsConsistent() const
{
    return valuesConsistent(m_minimumQuantities);
}

bool ETDiscountInfo::transferPricesConsistent(int inputSource, int deliveryType) const
{
    return m_transferPrices.checkPricesMonotonic(inputSource, deliveryType, thresholdCount());
}

int ETDiscountInfo::transferWays() const
{
    // An article id of 0 is taken as no fee article for that way.
    const auto hasArticle = [this](int inputSource, int paymentCode) {
        return m_transferPrices.artId(inputSource, paymentCode, 0) != 0;
    };
    int ways = 0;
    if (hasArticle(0, 0))
        ways |= OnlineOutlet;
    // Codes 2 and 12 set the same debit bit, so one of them is enough.
    if (hasArticle(0, 2) || hasArticle(0, 12))
        ways |= OnlineDebit;
    if (hasArticle(1, 0))
        ways |= CdOutlet;
    if (hasArticle(1, 2) || hasArticle(1, 12))
        ways |= CdDebit;
    return ways;
}

void ETDiscountInfo::priceModelReport() const
{
    const auto verdict = [](bool ok) { return ok ? QStringLiteral("ok") : QStringLiteral("Fail"); };
    qCDebug(lumoCatalog).noquote() << "==================";
    qCDebug(lumoCatalog).noquote() << "Price Model Report";
    qCDebug(lumoCatalog).noquote() << "==================";
    qCDebug(lumoCatalog).noquote() << QStringLiteral("%1 Transferlevels. Konsistenzcheck: ").arg(thresholdCount())
                                          + verdict(thresholdsConsistent());
    qCDebug(lumoCatalog).noquote() << QStringLiteral("%1 Discountlevels. Konsistenzcheck: ").arg(levelCount())
                                          + verdict(levelsConsistent());
    qCDebug(lumoCatalog).noquote() << "Prüfung der Transferpreise:";
    forEachAllowedPayment([this](int inputSource, int code, const QString &label) {
        // Computed outside the log statement, so the check runs even when the debug category is
        // switched off.
        const bool ok = transferPricesConsistent(inputSource, code);
        qCDebug(lumoCatalog).noquote() << label + QLatin1Char(' ') + (ok ? QStringLiteral("ok") : QStringLiteral("fail"));
    });
}

void ETDiscountInfo::reloadAll()
{
    forEachModel([](ETDiscountInfo *model) { model->reload(); });
}

void ETDiscountInfo::reportAll()
{
    forEachModel([](ETDiscountInfo *model) { model->priceModelReport(); });
}

int ETDiscountInfo::allTransferWays()
{
    int ways = 0;
    // The bits are joined with OR, so a way is reported as soon as one key account offers it.
    forEachModel([&ways](ETDiscountInfo *model) { ways |= model->transferWays(); });
    return ways;
}

bool ETDiscountInfo::transferPossible(int onlineWay, int cdWay)
{
    const int ways = allTransferWays();
    const int orderWays = ETApplicationConfig::instance()->orderWays();
    // An orderWays() of 0 rules out the online ways and 1 rules out the CD ways; any other value
    // admits both. If the models offer only CdOutlet, outletTransferPossible() is true for 0 and
    // false for 1.
    return (orderWays != 0 && (ways & onlineWay)) || (orderWays != 1 && (ways & cdWay));
}

bool ETDiscountInfo::outletTransferPossible()
{
    return transferPossible(OnlineOutlet, CdOutlet);
}

bool ETDiscountInfo::debitTransferPossible()
{
    return transferPossible(OnlineDebit, CdDebit);
}
