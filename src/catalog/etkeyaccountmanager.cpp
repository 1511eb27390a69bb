/*
 * Keeps the key accounts as separately allocated records in one list and answers queries by
 * walking it in order. The first instance() call creates the manager and reads the records; later
 * calls attach sessions, sign-ons, order ids and timestamps to them by id. keyAccount() is the
 * lookup those setters share, and setSession() is the one that warns about an unknown id where the
 * others leave the list unchanged. Display names come from ETHumanReadable, which in turn asks
 * this manager for an account while it is built. Replacing the list discards the state held in the
 * old records.
 */
#include "catalog/etkeyaccountmanager.h"

#include "catalog/etcatalogerror.h"
#include "catalog/etdiscountinfo.h"
#include "catalog/ethumanreadable.h"
#include "catalog/etkeyaccount.h"
#include "catalog/etproductgroupbuilder.h"
#include "core/etlogging.h"

namespace {

ETKeyAccountManager *s_keyAccountManager = nullptr;

struct KeyAccountType {
    const char *word;
    quint32 typeBit;
    int groupNumber;
};

// Type bits are unique, group numbers are not: foto and budgetfoto share 1, book and card share 4.
// A group number therefore does not identify a type.
constexpr KeyAccountType keyAccountTypes[] = {
    {"foto", 1, 1},   {"fun", 2, 3},  {"printfun", 4, 5},   {"book", 8, 4},
    {"poster", 32, 2}, {"card", 64, 4}, {"budgetfoto", 128, 1},
};

const KeyAccountType *typeOfWord(const QString &word)
{
    for (const KeyAccountType &type : keyAccountTypes) {
        if (word == QLatin1String(type.word))
            return &type;
    }
    return nullptr;
}

} // namespace

ETKeyAccount::ETKeyAccount(int id, quint32 typeBit, int groupNumber)
    : id(id)
    , discountInfo(std::make_unique<ETDiscountInfo>(id))
    , typeBit(typeBit)
    , groupNumber(groupNumber)
{
}

// Defined here, where ETDiscountInfo is a complete type; the unique_ptr member could not delete it
// from the header, which only declares the class.
ETKeyAccount::~ETKeyAccount() = default;

bool ETKeyAccount::hasValidSession() const
{
    // An invalid timeout sorts before any valid time, so such a session counts as expired even
    // with an id set.
    return !sessionId.isEmpty() && sessionTimeout > QDateTime::currentDateTime();
}

ETKeyAccountManager *ETKeyAccountManager::instance()
{
    if (!s_keyAccountManager) {
        s_keyAccountManager = new ETKeyAccountManager;
        // The pointer is set before the reading, so a call to instance() from within it gets this
        // object instead of creating another.
        s_keyAccountManager->readKeyAccounts();
    }
    return s_keyAccountManager;
}

void ETKeyAccountManager::resetForTests()
{
    delete s_keyAccountManager;
    s_keyAccountManager = nullptr;
}

ETKeyAccountManager::ETKeyAccountManager()
    : ETXMLConfig(QStringLiteral("default.xml"), true)
{
}

ETKeyAccountManager::~ETKeyAccountManager() = default;

void ETKeyAccountManager::readKeyAccounts()
{
    // Without this a second read would append the accounts again.
    clearKeyAccounts();
    const QDomElement root = documentElement();
    for (QDomElement child = root.firstChildElement(QStringLiteral("keyaccount")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("keyaccount"))) {
        // Text that is no number becomes id 0; with a known type word the record is still added,
        // but keyAccountIds() passes over it.
        const int id = child.text().toInt();
        const QString word = child.attribute(QStringLiteral("type"));
        const KeyAccountType *type = typeOfWord(word);
        if (type)
            addKeyAccount(id, type->typeBit, type->groupNumber);
        else
            qWarning("unknown keyaccount type %s", qUtf8Printable(word));
        // Runs for an unknown type word too, then with group 0, although no record was added.
        ETProductGroupBuilder::setGroupKeyAccount(type ? int(type->typeBit) : 0, id);
    }
}

void ETKeyAccountManager::clearKeyAccounts()
{
    // Destroys the records with their sessions, order ids and discount models, so pointers from
    // keyAccount(), keyAccounts() or discountInfo() must not be used afterwards.
    m_keyAccounts.clear();
}

void ETKeyAccountManager::addKeyAccount(int id, quint32 typeBit, int groupNumber)
{
    // Duplicate ids are not rejected; the later record stays in the list, but keyAccount() stops
    // at the earlier one. Each record has its own allocation, so pointers to it survive growth of
    // the vector.
    m_keyAccounts.push_back(std::make_unique<ETKeyAccount>(id, typeBit, groupNumber));
}

void ETKeyAccountManager::setCommandLineKeyAccounts(const QList<int> &ids)
{
    clearKeyAccounts();
    int groupNumber = 0;
    for (int id : ids) {
        // The counter moves only for ids that are kept: 5, 0, 7 gives id 5 group 1 and id 7 group
        // 2.
        if (id != 0)
            addKeyAccount(id, 1, ++groupNumber);
    }
}

QList<ETKeyAccount *> ETKeyAccountManager::keyAccounts() const
{
    QList<ETKeyAccount *> records;
    for (const auto &record : m_keyAccounts)
        records.append(record.get());
    return records;
}

ETKeyAccount *ETKeyAccountManager::keyAccount(int id) const
{
    for (const auto &record : m_keyAccounts) {
        if (record->id == id)
            return record.get();
    }
    return nullptr;
}

QList<int> ETKeyAccountManager::keyAccountIds() const
{
    QList<int> ids;
    for (const auto &record : m_keyAccounts) {
        if (record->id != 0)
            ids.append(record->id);
    }
    return ids;
}

int ETKeyAccountManager::defaultKeyAccount() const
{
    if (m_keyAccounts.empty()) {
        // Coupons and the placeholder product belong to the default key account.
        ETCatalogError::fatal(QStringLiteral("no keyaccounts?"));
        return 0;
    }
    // With the ids 0, 12, 30 in the list the result is 12.
    const QList<int> ids = keyAccountIds();
    return ids.isEmpty() ? 0 : ids.first();
}

quint32 ETKeyAccountManager::keyAccountType(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    return record ? record->typeBit : 0;
}

int ETKeyAccountManager::lookupKeyAccount(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    return record ? record->groupNumber : -1;
}

// A 0 can mean that no record has this type or that the first one with it has id 0.
int ETKeyAccountManager::keyAccountForType(quint32 typeBit) const
{
    for (const auto &record : m_keyAccounts) {
        if (record->typeBit == typeBit)
            return record->id;
    }
    return 0;
}

QString ETKeyAccountManager::typeName(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    // The constructor of ETHumanReadable calls back into instance(), which returns at once because
    // this manager already exists.
    return record ? ETHumanReadable::instance()->productGroupName(int(record->typeBit)) : QString();
}

QStringList ETKeyAccountManager::typeNames() const
{
    QStringList names;
    for (const auto &record : m_keyAccounts)
        names.append(ETHumanReadable::instance()->productGroupName(int(record->typeBit)));
    return names;
}

int ETKeyAccountManager::keyAccountForTypeName(const QString &name) const
{
    for (const auto &record : m_keyAccounts) {
        // Compares display texts, so the name must come from the same tables, as typeNames()
        // supplies them. Untranslated, "Kalender" belongs to bit 4 and finds the first printfun
        // account.
        if (ETHumanReadable::instance()->productGroupName(int(record->typeBit)) == name)
            return record->id;
    }
    return 0;
}

ETDiscountInfo *ETKeyAccountManager::discountInfo(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    if (!record) {
        qWarning("no transfer/discount info for keyaccount %d\n", id);
        return nullptr;
    }
    return record->discountInfo.get();
}

int ETKeyAccountManager::transferPriceForType(quint32 typeBit, int inputSource, int deliveryType, int level) const
{
    const ETDiscountInfo *info = discountInfo(keyAccountForType(typeBit));
    return info ? info->transferPrice(inputSource, deliveryType, level) : -1;
}

void ETKeyAccountManager::setSession(int id, const QString &sessionId, const QDateTime &timeout)
{
    ETKeyAccount *record = keyAccount(id);
    if (!record) {
        qWarning("There is no keyaccount data for keyaccount %d", id);
        return;
    }
    // Only warns: the session is still stored and its state becomes 1, but sessionId() returns an
    // empty string for it.
    if (!timeout.isValid())
        qWarning("Session timeout time invalid for keyaccount %d", id);
    record->sessionId = sessionId;
    record->sessionTimeout = timeout;
    record->sessionState = 1;
}

QString ETKeyAccountManager::sessionId(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    // hasSession() and hasLiveSession() come through here, so an account they find without a valid
    // session logs a line too.
    if (record && record->hasValidSession())
        return record->sessionId;
    qCDebug(lumoCatalog, "Warning: No valid Session for keyaccount %d", id);
    return QString();
}

bool ETKeyAccountManager::hasSession(int id) const
{
    return !sessionId(id).isEmpty();
}

bool ETKeyAccountManager::hasLiveSession() const
{
    for (const auto &record : m_keyAccounts) {
        if (!sessionId(record->id).isEmpty())
            return true;
    }
    return false;
}

QList<int> ETKeyAccountManager::keyAccountsWithSession() const
{
    QList<int> ids;
    for (const auto &record : m_keyAccounts) {
        // Tests the record itself rather than calling sessionId(), so expired accounts cause no
        // log lines.
        if (record->hasValidSession())
            ids.append(record->id);
    }
    return ids;
}

void ETKeyAccountManager::setSessionState(int id, int state)
{
    if (ETKeyAccount *record = keyAccount(id))
        record->sessionState = state;
}

int ETKeyAccountManager::sessionState(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    // The state is stored on its own and does not follow the timeout, so it can still be 1 after
    // the session has expired.
    return record ? record->sessionState : 0;
}

void ETKeyAccountManager::clearSessionId(int id)
{
    qCDebug(lumoCatalog, "Clear Session ID %d", id);
    ETKeyAccount *record = keyAccount(id);
    if (!record)
        return;
    // An empty id alone makes hasValidSession() false, so the old timeout may stay. The sign-on
    // flag is left as well, for the session that replaces this one.
    record->sessionId.clear();
    record->sessionState = 0;
}

void ETKeyAccountManager::setSignedOn(int id, bool signedOn)
{
    if (ETKeyAccount *record = keyAccount(id))
        record->signedOn = signedOn;
}

bool ETKeyAccountManager::isSignedOn(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    return record && record->signedOn;
}

void ETKeyAccountManager::clearSignOns()
{
    for (const auto &record : m_keyAccounts)
        record->signedOn = false;
}

void ETKeyAccountManager::setOrderId(int id, int orderId)
{
    if (ETKeyAccount *record = keyAccount(id))
        record->orderId = orderId;
}

QString ETKeyAccountManager::orderIdText(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    return record ? QString::number(record->orderId) : QString();
}

QStringList ETKeyAccountManager::orderIds() const
{
    QStringList ids;
    for (const auto &record : m_keyAccounts) {
        // Order ids 0, 71, 0 give just "71"; 0 is the value before any order and after
        // clearOrderIds().
        if (record->orderId > 0)
            ids.append(QString::number(record->orderId));
    }
    return ids;
}

void ETKeyAccountManager::clearOrderIds()
{
    for (const auto &record : m_keyAccounts)
        record->orderId = 0;
}

void ETKeyAccountManager::setSecondOrderId(int id, int number)
{
    if (ETKeyAccount *record = keyAccount(id))
        record->secondOrderId = number;
}

QList<int> ETKeyAccountManager::secondOrderIds() const
{
    QList<int> numbers;
    for (const auto &record : m_keyAccounts) {
        if (record->secondOrderId > 0)
            numbers.append(record->secondOrderId);
    }
    return numbers;
}

void ETKeyAccountManager::clearSecondOrderIds()
{
    for (const auto &record : m_keyAccounts)
        record->secondOrderId = 0;
}

void ETKeyAccountManager::setProductListTimestamp(int id, const QString &timestamp)
{
    if (ETKeyAccount *record = keyAccount(id))
        record->productListTimestamp = timestamp;
}

QString ETKeyAccountManager::productListTimestamp(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    return record ? record->productListTimestamp : QString();
}

QString ETKeyAccountManager::transferListTimestamp(int id) const
{
    const ETKeyAccount *record = keyAccount(id);
    // Read from the discount model, so setProductListTimestamp() has no effect on it.
    return record && record->discountInfo ? record->discountInfo->timestamp() : QString();
}
