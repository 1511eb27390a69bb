#include "catalog/etpricelist.h"

#include "catalog/ettransferconfig.h"

#include <QDebug>

#include <array>
#include <span>

namespace {

constexpr int LastLevel = ETPriceList::LevelCount - 1;
// Keys of one delivery type and input source lie 1000 apart; a higher level would reach
// into the keys of the next input source. Levels read from a list are kept within it too.
constexpr int LevelWalkLimit = 999;

constexpr std::array<int, 4> AllInputSources = {0, 2, -1, 1};
constexpr std::array<int, 3> OnlineInputSources = {0, 2, -1};
constexpr std::array<int, 1> CdInputSources = {1};
constexpr std::array<int, 5> AllDeliveryTypes = {0, 3, 1, 2, 12};
constexpr std::array<int, 1> OutletDeliveryTypes = {0};
constexpr std::array<int, 4> PostDeliveryTypes = {3, 1, 2, 12};

// The values an "input_source" or "delivery_type" attribute stands for: all of them when
// it is empty, the class of "0" or "1", and none for any other text.
template <std::size_t All, std::size_t Zero, std::size_t One>
std::span<const int> attributeValues(QStringView text, const std::array<int, All> &all,
                                     const std::array<int, Zero> &zero, const std::array<int, One> &one)
{
    if (text.isEmpty())
        return all;
    if (text == u"0")
        return zero;
    if (text == u"1")
        return one;
    return {};
}

// Tells the payment configuration which kinds of prices exist at all.
void notePriceSources(QStringView inputText, QStringView deliveryText)
{
    ETTransferConfig *config = ETTransferConfig::instance();
    if (inputText.isEmpty() || inputText == u"0")
        config->setOnlinePricesRead();
    if (inputText.isEmpty() || inputText == u"1")
        config->setCdPricesRead();
    if (deliveryText.isEmpty() || deliveryText == u"0")
        config->setDeliveryClass0Read();
    if (deliveryText.isEmpty() || deliveryText == u"1")
        config->setDeliveryClass1Read();
}

// Decimal number of an attribute; 0 when absent or not a number.
int numberAttribute(const ETXmlElement &element, QAnyStringView name)
{
    return element.attributeView(name).toInt();
}

} // namespace

qint32 ETPriceList::key(int deliveryType, int inputSource, int discountLevel)
{
    return deliveryType * 1000000 + inputSource * 1000 + discountLevel;
}

ETPriceList::ETPriceList()
    : d(new Data)
{
}

void ETPriceList::clear()
{
    if (isEmpty())
        return;
    d->exact.clear();
    d->allLevels.clear();
}

bool ETPriceList::isEmpty() const
{
    return d->exact.isEmpty() && d->allLevels.isEmpty();
}

void ETPriceList::readPriceList(const ETXmlElement &pricesElement)
{
    // Only elements are entries: a comment in a list must not price everything at 0.
    for (ETXmlElement child = pricesElement.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QStringView levelText = child.attributeView(u"discount_level");
        const QStringView inputText = child.attributeView(u"input_source");
        const QStringView deliveryText = child.attributeView(u"delivery_type");

        const std::span<const int> inputSources =
            attributeValues(inputText, AllInputSources, OnlineInputSources, CdInputSources);
        const std::span<const int> deliveryTypes =
            attributeValues(deliveryText, AllDeliveryTypes, OutletDeliveryTypes, PostDeliveryTypes);

        notePriceSources(inputText, deliveryText);

        Entry value;
        value.price = numberAttribute(child, u"price");
        value.artId = numberAttribute(child, u"art_id");
        value.makerArtId = numberAttribute(child, u"lumo_art_id");

        const bool allLevels = levelText.isEmpty();
        // Outside 0..999 the key would reach into another input source or delivery type;
        // the entry keeps its own and takes the nearest level there.
        const int level = qBound(0, levelText.toInt(), LevelWalkLimit);
        for (int inputSource : inputSources) {
            for (int deliveryType : deliveryTypes) {
                if (allLevels)
                    setAllLevels(inputSource, deliveryType, value);
                else
                    d->exact.insert(key(deliveryType, inputSource, level), value);
            }
        }
    }
}

void ETPriceList::setEntry(int inputSource, int deliveryType, int level, int price, int artId, int makerArtId)
{
    d->exact.insert(key(deliveryType, inputSource, level), Entry{artId, makerArtId, price});
}

void ETPriceList::setAllLevels(int inputSource, int deliveryType, const Entry &value)
{
    const qint32 base = key(deliveryType, inputSource, 0);
    auto it = d->exact.lowerBound(base);
    while (it != d->exact.end() && it.key() <= base + LastLevel)
        it = d->exact.erase(it);
    d->allLevels.insert(base, value);
}

const ETPriceList::Entry *ETPriceList::find(qint32 key) const
{
    const auto exact = d->exact.constFind(key);
    if (exact != d->exact.constEnd())
        return &exact.value();
    auto range = d->allLevels.upperBound(key);
    if (range == d->allLevels.constBegin())
        return nullptr;
    --range;
    const qint64 offset = qint64(key) - range.key();
    return offset <= LastLevel ? &range.value() : nullptr;
}

const ETPriceList::Entry *ETPriceList::findWithFallback(int inputSource, int deliveryType, int level) const
{
    const qint32 base = key(deliveryType, inputSource, 0);
    if (level < 0)
        return find(base + level);
    level = qMin(level, LevelWalkLimit);

    // Walking down from the level, the first key met is the highest exact key in
    // [base, base + level] or, once the walk reaches the levels a range entry covers,
    // that range entry unless an exact entry sits exactly there.
    const Entry *exactHit = nullptr;
    qint32 exactKey = 0;
    auto it = d->exact.upperBound(base + level);
    if (it != d->exact.constBegin()) {
        --it;
        if (it.key() >= base) {
            exactHit = &it.value();
            exactKey = it.key();
        }
    }
    const auto range = d->allLevels.constFind(base);
    if (range == d->allLevels.constEnd())
        return exactHit;
    if (exactHit && exactKey - base >= qMin(level, LastLevel))
        return exactHit;
    return &range.value();
}

bool ETPriceList::contains(qint32 key) const
{
    return find(key) != nullptr;
}

ETPriceList::Entry ETPriceList::entry(qint32 key) const
{
    const Entry *found = find(key);
    return found ? *found : Entry{};
}

int ETPriceList::artId(int inputSource, int deliveryType, int level) const
{
    const Entry *found = findWithFallback(inputSource, deliveryType, level);
    return found ? found->artId : 0;
}

int ETPriceList::makerArtId(int inputSource, int deliveryType, int level) const
{
    const Entry *found = findWithFallback(inputSource, deliveryType, level);
    return found ? found->makerArtId : -1;
}

int ETPriceList::price(int inputSource, int deliveryType, int level) const
{
    const Entry *found = findWithFallback(inputSource, deliveryType, level);
    return found ? found->price : -1;
}

int ETPriceList::priceForDelivery(int inputSource, int deliveryType, int level) const
{
    if (deliveryType == 0)
        return price(inputSource, 0, level);
    if (deliveryType == -1)
        return qMax(price(inputSource, 0, level), price(inputSource, 3, level));
    return price(inputSource, 3, level);
}

int ETPriceList::maxDiscountLevel() const
{
    int maxLevel = 0;
    for (int level = 0; level < LevelCount; ++level) {
        if (price(0, 0, level) <= 0 && price(0, 3, level) <= 0 && price(1, 0, level) <= 0)
            break;
        maxLevel = level;
    }
    return maxLevel;
}

bool ETPriceList::checkPricesMonotonic(int inputSource, int deliveryType, int levelCount) const
{
    int previous = 10000000;
    for (int level = 0; level <= levelCount; ++level) {
        const int current = price(inputSource, deliveryType, level);
        if (current == -1) {
            qWarning("Rabattstufe %d fehlt", level);
            return false;
        }
        if (current > previous) {
            qWarning("Preis nicht monoton fallend");
            return false;
        }
        previous = current;
    }
    return true;
}
