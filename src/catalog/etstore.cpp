/*
 * Formats stores as text and finds them again by that text or by id. The one-line text ties the
 * parts together: the customer's choice is kept as such a text, and selectedStoreHtml() compares
 * it with the text of each store in the program-wide list.
 */
#include "catalog/etstore.h"

namespace {

QList<ETStore *> &storeProgramList()
{
    // Made at the first call, so the list is ready whatever the order in which the program's
    // static objects are set up.
    static QList<ETStore *> list;
    return list;
}

QString &storeSelectedText()
{
    static QString text;
    return text;
}

} // namespace

ETStore::ETStore(int id, const QString &name, const QString &street, const QString &zip, const QString &city)
    : m_id(id)
    , m_name(name)
    , m_street(street)
    , m_zip(zip)
    , m_city(city)
{
}

QString ETStore::oneLineText() const
{
    // The commas stay when a field is empty: zip "1234", city "Town", name "Shop" and no street
    // give "1234 Town, Shop,".
    return (m_zip + QLatin1Char(' ') + m_city + QStringLiteral(", ") + m_name + QStringLiteral(", ") + m_street)
        .simplified();
}

QString ETStore::htmlText() const
{
    const QString lineBreak = QStringLiteral("<br>");
    return m_name.toHtmlEscaped() + lineBreak + m_street.toHtmlEscaped() + lineBreak + m_zip.toHtmlEscaped()
        + QLatin1Char(' ') + m_city.toHtmlEscaped() + lineBreak;
}

bool ETStore::matchesText(const QString &text) const
{
    // The comparison is exact, including case, so a text with a double blank matches no store.
    return oneLineText() == text;
}

const QList<ETStore *> &ETStore::stores()
{
    return storeProgramList();
}

void ETStore::clearStores()
{
    qDeleteAll(storeProgramList());
    storeProgramList().clear();
}

void ETStore::appendStore(ETStore *store)
{
    // Null is dropped, so loops over this list can use each pointer without a test.
    if (store)
        storeProgramList().append(store);
}

QStringList ETStore::oneLineTexts(const QList<ETStore *> &list)
{
    QStringList texts;
    for (const ETStore *store : list)
        texts.append(store->oneLineText());
    return texts;
}

ETStore *ETStore::findByText(const QList<ETStore *> &list, const QString &text)
{
    for (ETStore *store : list) {
        if (store->matchesText(text))
            return store;
    }
    return nullptr;
}

ETStore *ETStore::findById(const QList<ETStore *> &list, int id)
{
    for (ETStore *store : list) {
        if (store->id() == id)
            return store;
    }
    return nullptr;
}

int ETStore::idForText(const QList<ETStore *> &list, const QString &text)
{
    const ETStore *store = findByText(list, text);
    return store ? store->id() : 0;
}

QString ETStore::selectedStoreName()
{
    return storeSelectedText();
}

void ETStore::setSelectedStoreName(const QString &text)
{
    // The text is not checked against the list and outlives clearStores(), so the choice is found
    // again when a new list holds a store with the same text.
    storeSelectedText() = text;
}

QString ETStore::selectedStoreHtml()
{
    const ETStore *store = findByText(stores(), selectedStoreName());
    return store ? store->htmlText() : QString();
}
